#pragma once
// The general settings screen of the general settings mode: the display,
// the delay codes, the user unit names, display options, the front keys
// 13-15 and their labels, the accounting day, shifts, summer time and
// blocking, and four buttons that act at once: sounder mute, take the
// detected boards, clear the journal, clear the accounting archive. Every
// row edits CommonConfig.
#include <cstdint>

#include "display/settings_screen.h"

class CProgCommonScr final : public CProgScreen {
public:
    using CProgScreen::CProgScreen;

    // Row 148 (the heading of the buttons) reads otherwise while the sounder
    // is muted.
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return kRowCount; }
    void* GetItemData(int row) override;
    unsigned GetItemDataSize(int row) override;
    bool IsItemEditable(int) override { return true; }
    // Steps of the brightness roller show on the display at once.
    int OnKey(int key) override;
    // The mute button's heading follows it at once.
    int CommitItem(int row) override;

    static constexpr int kRowCount = 157;
    static constexpr int kBrightnessRow = 5;
    static constexpr int kMuteHeadingRow = 148;
    static constexpr int kMuteRow = 150;

private:
    static constexpr uint8_t kNoPreview = 0xFF;
    // The brightness tried last on the roller and not stored.
    uint8_t previewLevel_ = kNoPreview;
};

// The rows of the table as written (row 148 unmuted), for the tests.
const DialogItemDesc* GetCommonScreenRow(int row);
