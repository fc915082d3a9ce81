#include "core/spi_flash.h"

#include <cstring>

#include "core/eeprom.h"
#include "core/state_reset.h"

uint8_t g_flashPageBuffer[kFlashPageBufferSize];

CAtmelFlash g_atmelFlash;
CWinbondFlash g_winbondFlash;
// Points at the Winbond chips from the start, so no caller ever meets a null
// device before the hardware bring-up has run.
CSPIFlash* g_dataFlash = &g_winbondFlash;

namespace {
const StateReset kStateReset([] {
    Renew(g_flashPageBuffer);
    Renew(g_atmelFlash);
    Renew(g_winbondFlash);
    g_dataFlash = &g_winbondFlash;
});
}  // namespace

bool SelectDataFlash() {
    g_dataFlash = &g_winbondFlash;
    return true;
}

bool CSPIFlash::AttachStore(uint8_t* store, size_t size) {
    if (!store || size < GetStoreSize()) {
        m_store = nullptr;
        return false;
    }
    m_store = store;
    return true;
}

void CSPIFlash::DetachStore() { m_store = nullptr; }

// The chip number of a page beyond the last one can still look valid (the
// chip bits wrap), so the page range is checked on its own.
bool CSPIFlash::IsPageUsable(uint16_t page) const {
    return page < GetPageCount() && IsChipPresent(GetChipOfPage(page));
}

uint8_t* CSPIFlash::PageAddress(uint16_t page) const {
    return m_store + kFlashStoreHeader + size_t{page} * GetPageSize();
}

namespace {

// Whether [offset, offset + length) lies within one page.
bool IsInsidePage(uint32_t offset, uint32_t length, uint32_t pageSize) {
    return offset <= pageSize && length <= pageSize - offset;
}

// The page buffer covers one page of the device: the bytes of a copy at
// offset that lie before the page end. False when the chip is absent or the
// offset is at or past the end.
bool BufferSpan(const CSPIFlash& flash, uint16_t offset, uint16_t length, uint8_t chip, uint32_t& n) {
    const uint32_t pageSize = flash.GetPageSize();
    if (!flash.IsChipPresent(chip) || offset >= pageSize) return false;
    n = length < pageSize - offset ? length : pageSize - offset;
    return true;
}

}  // namespace

bool CSPIFlash::IsChipPresent(uint8_t chip) const { return m_store != nullptr && chip < GetChipCount(); }

bool CSPIFlash::ErasePage(uint16_t page) {
    if (!IsPageUsable(page)) return false;
    std::memset(PageAddress(page), 0xFF, GetPageSize());
    return true;
}

bool CSPIFlash::WriteBuffer(uint16_t offset, uint8_t, const void* source, uint16_t length, uint8_t chip) {
    uint32_t n = 0;
    if (!BufferSpan(*this, offset, length, chip, n)) return false;
    if (n != 0 && !source) return false;
    if (n != 0) std::memcpy(g_flashPageBuffer + offset, source, n);
    return true;
}

bool CSPIFlash::ReadBuffer(uint16_t offset, uint8_t, void* destination, uint16_t length, uint8_t chip) {
    uint32_t n = 0;
    if (!BufferSpan(*this, offset, length, chip, n)) return false;
    if (n != 0 && !destination) return false;
    if (n != 0) std::memcpy(destination, g_flashPageBuffer + offset, n);
    return true;
}

bool CSPIFlash::ReadBytes(uint16_t page, uint16_t offset, void* destination, uint16_t length) {
    if (!IsPageUsable(page) || !IsInsidePage(offset, length, GetPageSize())) return false;
    if (length == 0) return true;
    if (!destination) return false;
    std::memcpy(destination, PageAddress(page) + offset, length);
    return true;
}

// --- Atmel: 4 chips of 8192 pages of 1056 bytes -----------------------------

bool CAtmelFlash::WritePage(uint32_t, uint16_t page, const void* source) {
    if (!source || !IsPageUsable(page)) return false;
    std::memcpy(PageAddress(page), source, GetPageSize());
    return true;
}

bool CAtmelFlash::ReadPage(uint16_t page, void* destination) {
    if (!destination || !IsPageUsable(page)) return false;
    std::memcpy(destination, PageAddress(page), GetPageSize());
    return true;
}

bool CAtmelFlash::ProgramBuffer(uint16_t page, uint8_t) {
    if (!IsPageUsable(page)) return false;
    std::memcpy(PageAddress(page), g_flashPageBuffer, GetPageSize());
    return true;
}

bool CAtmelFlash::LoadBuffer(uint16_t page, uint8_t) {
    if (!IsPageUsable(page)) return false;
    std::memcpy(g_flashPageBuffer, PageAddress(page), GetPageSize());
    return true;
}

// The chip writes through its page buffer: load, patch, program back.
bool CAtmelFlash::WriteBytes(uint16_t page, uint16_t offset, const void* source, uint16_t length) {
    if (!IsPageUsable(page) || !IsInsidePage(offset, length, GetPageSize())) return false;
    if (length != 0 && !source) return false;
    const uint8_t chip = GetChipOfPage(page);
    return LoadBuffer(page, 1) && WriteBuffer(offset, 1, source, length, chip) && ProgramBuffer(page, 1);
}

// --- Winbond: 3 chips of 4096 pages of 4096 bytes ---------------------------

// Without a store the page calls fail rather than pretend to have copied.
bool CWinbondFlash::WritePage(uint32_t, uint16_t page, const void* source) {
    return WriteBytes(page, 0, source, static_cast<uint16_t>(GetPageSize()));
}

bool CWinbondFlash::ReadPage(uint16_t page, void* destination) {
    return ReadBytes(page, 0, destination, static_cast<uint16_t>(GetPageSize()));
}

bool CWinbondFlash::ProgramBuffer(uint16_t page, uint8_t) {
    return WriteBytes(page, 0, g_flashPageBuffer, static_cast<uint16_t>(GetPageSize()));
}

bool CWinbondFlash::LoadBuffer(uint16_t page, uint8_t) { return ReadPage(page, g_flashPageBuffer); }

bool CWinbondFlash::WriteBytes(uint16_t page, uint16_t offset, const void* source, uint16_t length) {
    if (!IsPageUsable(page) || !IsInsidePage(offset, length, GetPageSize())) return false;
    if (length == 0) return true;
    if (!source) return false;
    uint8_t* const base = PageAddress(page);
    const auto* in = static_cast<const uint8_t*>(source);
    ForEachPagePiece(offset, length, kProgramPieceSize, [&](uint32_t at, uint32_t piece) {
        std::memcpy(base + at, in + (at - offset), piece);
    });
    return true;
}
