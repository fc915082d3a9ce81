#pragma once
// The network settings screens: the device's network number, its two
// serial ports, its IP addresses and the I/O module configuration (network
// settings mode); the 64 channels the device offers on the network
// (network parameter mode); the network channels, 16 to a page (network
// channel mode, whose object is the page 0-7).
#include <cstdint>

#include "display/settings_screen.h"

class CProgNetScr final : public CProgScreen {
public:
    using CProgScreen::CProgScreen;

    // The IP rows only while the network interface is present.
    bool IsItemVisible(int row) override;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return kRowCount; }
    void* GetItemData(int row) override;
    unsigned GetItemDataSize(int row) override;

    static constexpr int kRowCount = 184;
    static constexpr int kFirstIpRow = 17;
    static constexpr int kLastIpRow = 107;
};

class CProgNetParScr final : public CProgScreen {
public:
    using CProgScreen::CProgScreen;

    // The column captions and entry numbers over the base drawing.
    void Draw(bool full) override;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return kRowCount; }
    void* GetItemData(int row) override;
    unsigned GetItemDataSize(int row) override;

    static constexpr int kRowCount = 141;
    // The row of entry e (0-63).
    static int GetEntryRow(int entry);
};

class CProgOuterChannelScr final : public CProgScrRoll {
public:
    using CProgScrRoll::CProgScrRoll;

    // The channel numbers of the page over the base drawing.
    void Draw(bool full) override;
    // Context keys 2 and 3 name the previous and next page.
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    // A status channel has no unit.
    bool IsItemVisible(int row) override;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return kRowCount; }
    void* GetItemData(int row) override;
    unsigned GetItemDataSize(int row) override;

    // The frame of the last channel, row 222, lies outside the table.
    static constexpr int kRowCount = 222;
    static constexpr int kChannelsPerPage = 16;
    static constexpr int kPageCount = 8;
    static constexpr int kFirstChannelRow = 31;
    static constexpr int kRowsPerChannel = 12;
    int GetPage() const { return objectIndex_; }
};

// The caption of page p (0-7) on the context keys.
SoftKeyLabel GetNetworkPageLabel(int page);
// The module-type menu's conversion: stored code <-> option index.
uint32_t ConvertModuleType(uint32_t value, int direction);
