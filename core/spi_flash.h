#pragma once
// The serial data flash: one driver per chip family over a backing block that
// the host allocates (capacity + 512 bytes, page p from byte 512 on).
#include <cstddef>
#include <cstdint>

#include "core/shared_resource.h"

// The one RAM page buffer shared by all flash objects (the buffer number
// arguments are ignored).
constexpr uint32_t kFlashPageBufferSize = 4096;
extern uint8_t g_flashPageBuffer[kFlashPageBufferSize];

// Bytes before page 0 in the backing store.
constexpr uint32_t kFlashStoreHeader = 512;

class CSPIFlash : public shared_resource {
public:
    CSPIFlash() = default;
    virtual ~CSPIFlash() = default;

    virtual uint8_t GetChipType() const = 0;
    virtual uint16_t GetPagesPerChip() const = 0;
    virtual uint32_t GetPageSize() const = 0;
    virtual uint8_t GetChipCount() const = 0;
    virtual uint32_t GetCapacity() const = 0;
    // Fills the page with 0xFF. The same for both chip families, as are the
    // page-buffer copies, ReadBytes and IsChipPresent.
    virtual bool ErasePage(uint16_t page);
    virtual bool WritePage(uint32_t ignored, uint16_t page, const void* source) = 0;
    virtual bool ReadPage(uint16_t page, void* destination) = 0;
    // Copies into or out of the RAM page buffer at offset, cut at the page end.
    virtual bool WriteBuffer(uint16_t offset, uint8_t bufferNo, const void* source, uint16_t length, uint8_t chip);
    virtual bool ReadBuffer(uint16_t offset, uint8_t bufferNo, void* destination, uint16_t length, uint8_t chip);
    virtual bool ProgramBuffer(uint16_t page, uint8_t bufferNo) = 0;
    virtual bool LoadBuffer(uint16_t page, uint8_t bufferNo) = 0;
    // Bytes from within one page.
    virtual bool ReadBytes(uint16_t page, uint16_t offset, void* destination, uint16_t length);
    virtual bool WriteBytes(uint16_t page, uint16_t offset, const void* source, uint16_t length) = 0;
    virtual uint8_t GetChipOfPage(uint16_t page) const = 0;
    // True when the backing store is there and the chip is one of the device's.
    virtual bool IsChipPresent(uint8_t chip) const;

    // The host hands over its backing store (and keeps owning it). A block
    // smaller than GetCapacity() + 512 bytes is refused and leaves the flash
    // absent. Detach before the block is freed.
    bool AttachStore(uint8_t* store, size_t size);
    void DetachStore();
    uint8_t* GetStore() const { return m_store; }
    size_t GetStoreSize() const { return GetCapacity() + size_t{kFlashStoreHeader}; }

    uint32_t GetPageCount() const { return uint32_t{GetChipCount()} * GetPagesPerChip(); }

protected:
    // A page number that names a page of this device while its store exists.
    bool IsPageUsable(uint16_t page) const;
    uint8_t* PageAddress(uint16_t page) const;

    uint8_t* m_store = nullptr;
    uint8_t m_flags = 0;
};

class CAtmelFlash : public CSPIFlash {
public:
    uint8_t GetChipType() const override { return 1; }
    uint16_t GetPagesPerChip() const override { return 8192; }
    uint32_t GetPageSize() const override { return 1056; }
    uint8_t GetChipCount() const override { return 4; }
    uint32_t GetCapacity() const override { return 0x2100000; }
    bool WritePage(uint32_t ignored, uint16_t page, const void* source) override;
    bool ReadPage(uint16_t page, void* destination) override;
    bool ProgramBuffer(uint16_t page, uint8_t bufferNo) override;
    bool LoadBuffer(uint16_t page, uint8_t bufferNo) override;
    bool WriteBytes(uint16_t page, uint16_t offset, const void* source, uint16_t length) override;
    uint8_t GetChipOfPage(uint16_t page) const override { return (page >> 13) & 7; }
};

class CWinbondFlash : public CSPIFlash {
public:
    uint8_t GetChipType() const override { return 2; }
    uint16_t GetPagesPerChip() const override { return 4096; }
    uint32_t GetPageSize() const override { return 4096; }
    uint8_t GetChipCount() const override { return 3; }
    uint32_t GetCapacity() const override { return 0x3000000; }
    bool WritePage(uint32_t ignored, uint16_t page, const void* source) override;
    bool ReadPage(uint16_t page, void* destination) override;
    bool ProgramBuffer(uint16_t page, uint8_t bufferNo) override;
    bool LoadBuffer(uint16_t page, uint8_t bufferNo) override;
    // Programmed in pieces that never cross a 256-byte boundary of the page.
    bool WriteBytes(uint16_t page, uint16_t offset, const void* source, uint16_t length) override;
    uint8_t GetChipOfPage(uint16_t page) const override { return (page >> 12) & 15; }

    static constexpr uint32_t kProgramPieceSize = 256;
};

extern CAtmelFlash g_atmelFlash;
extern CWinbondFlash g_winbondFlash;
// The data flash in use; SelectDataFlash sets it.
extern CSPIFlash* g_dataFlash;

// Chooses the data flash: always the Winbond chips. Runs at hardware bring-up
// and before the host sizes the backing store.
bool SelectDataFlash();
