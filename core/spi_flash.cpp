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

// The page buffer covers one page of the device; a copy is cut at the page
// end, and an offset at or past it copies nothing.
bool CopyToPageBuffer(const CSPIFlash& flash, uint16_t offset, const void* source, uint16_t length,
                      uint8_t chip) {
    const uint32_t pageSize = flash.GetPageSize();
    if (!flash.IsChipPresent(chip) || offset >= pageSize) return false;
    uint32_t n = length;
    if (n > pageSize - offset) n = pageSize - offset;
    if (n == 0) return true;
    if (!source) return false;
    std::memcpy(g_flashPageBuffer + offset, source, n);
    return true;
}

bool CopyFromPageBuffer(const CSPIFlash& flash, uint16_t offset, void* destination, uint16_t length,
                        uint8_t chip) {
    const uint32_t pageSize = flash.GetPageSize();
    if (!flash.IsChipPresent(chip) || offset >= pageSize) return false;
    uint32_t n = length;
    if (n > pageSize - offset) n = pageSize - offset;
    if (n == 0) return true;
    if (!destination) return false;
    std::memcpy(destination, g_flashPageBuffer + offset, n);
    return true;
}

}  // namespace

// --- Atmel: 4 chips of 8192 pages of 1056 bytes -----------------------------

bool CAtmelFlash::IsChipPresent(uint8_t chip) const { return m_store != nullptr && chip < GetChipCount(); }

bool CAtmelFlash::ErasePage(uint16_t page) {
    if (!IsPageUsable(page)) return false;
    std::memset(PageAddress(page), 0xFF, GetPageSize());
    return true;
}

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

bool CAtmelFlash::WriteBuffer(uint16_t offset, uint8_t, const void* source, uint16_t length, uint8_t chip) {
    return CopyToPageBuffer(*this, offset, source, length, chip);
}

bool CAtmelFlash::ReadBuffer(uint16_t offset, uint8_t, void* destination, uint16_t length, uint8_t chip) {
    return CopyFromPageBuffer(*this, offset, destination, length, chip);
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

bool CAtmelFlash::ReadBytes(uint16_t page, uint16_t offset, void* destination, uint16_t length) {
    if (!IsPageUsable(page) || !IsInsidePage(offset, length, GetPageSize())) return false;
    if (length == 0) return true;
    if (!destination) return false;
    std::memcpy(destination, PageAddress(page) + offset, length);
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

bool CWinbondFlash::IsChipPresent(uint8_t chip) const { return m_store != nullptr && chip < GetChipCount(); }

bool CWinbondFlash::ErasePage(uint16_t page) {
    if (!IsPageUsable(page)) return false;
    std::memset(PageAddress(page), 0xFF, GetPageSize());
    return true;
}

// Without a store the page calls fail rather than pretend to have copied.
bool CWinbondFlash::WritePage(uint32_t, uint16_t page, const void* source) {
    return WriteBytes(page, 0, source, static_cast<uint16_t>(GetPageSize()));
}

bool CWinbondFlash::ReadPage(uint16_t page, void* destination) {
    return ReadBytes(page, 0, destination, static_cast<uint16_t>(GetPageSize()));
}

bool CWinbondFlash::WriteBuffer(uint16_t offset, uint8_t, const void* source, uint16_t length, uint8_t chip) {
    return CopyToPageBuffer(*this, offset, source, length, chip);
}

bool CWinbondFlash::ReadBuffer(uint16_t offset, uint8_t, void* destination, uint16_t length, uint8_t chip) {
    return CopyFromPageBuffer(*this, offset, destination, length, chip);
}

bool CWinbondFlash::ProgramBuffer(uint16_t page, uint8_t) {
    return WriteBytes(page, 0, g_flashPageBuffer, static_cast<uint16_t>(GetPageSize()));
}

bool CWinbondFlash::LoadBuffer(uint16_t page, uint8_t) { return ReadPage(page, g_flashPageBuffer); }

bool CWinbondFlash::ReadBytes(uint16_t page, uint16_t offset, void* destination, uint16_t length) {
    if (!IsPageUsable(page) || !IsInsidePage(offset, length, GetPageSize())) return false;
    if (length == 0) return true;
    if (!destination) return false;
    std::memcpy(destination, PageAddress(page) + offset, length);
    return true;
}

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
