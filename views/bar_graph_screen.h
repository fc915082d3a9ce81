#pragma once
// The bar graphs: one bar group as 6 or 8 vertical bars or 12 horizontal
// ones, each an analog channel on its scale with its alarm limits; in the
// vertical layouts a bar may show a control loop (process value with the
// setpoint marker, the output beside it), a main loop in cascade as a pair
// of bars. The operator pages through the groups and opens the regulator
// trend of a selected loop bar. Full screen or half a screen.
#include <cstdint>

#include "core/channel_ref.h"
#include "display/show_mode.h"

struct BarGroupConfig;
class CAbstractInput;
class CBaseControl;

class CBarsMode final : public CCloneableMode<CBarsMode> {
public:
    static constexpr int32_t kNoLoop = 0x7F7F7F7F;
    static constexpr int32_t kNoSelection = 255;
    static constexpr int kVerticalBars = 8;

    CBarsMode() { ClearLoops(); }

    void Draw(bool full, bool clear) override;
    void Refresh(bool) override { Draw(false, false); }
    // The refresh is the partial draw: one draw a step.
    void DrawStep(bool full) override { Draw(full, full); }
    int OnKey(int key) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    void Reset(bool) override { selection_ = kNoSelection; }
    int GetModeId() const override { return kModeBars; }
    int GetNumber() const override { return index_ + 1; }
    void Validate() override;
    const char* GetTitle() const override;
    void SetSelection(int n) override { selection_ = n; }

    // The next bar from start that shows a loop other than the outer loop
    // of a cascade: direction 0 tests start first, 1 steps back, 2 on; 255
    // when there is none (always in the twelve-bar layout).
    int FindLoopBar(int start, int direction) const;

    int GetSelection() const { return selection_; }
    // The loop shown in vertical bar i, kNoLoop for none.
    int32_t GetBarLoop(int i) const { return i >= 0 && i < kVerticalBars ? loopPerBar_[i] : kNoLoop; }
    int GetLayout() const;
    int GetBarCount() const;

    // Bar groups in use: the stored count, at most the 24 records.
    static int GetGroupCount();

private:
    // What a vertical bar shows.
    enum BarKind : uint8_t { kChannelBar, kLoopBar, kOuterBar };
    struct VerticalBar {
        int index;
        int x, y, w, h;
        BarKind kind;
        bool cascade;  // a loop bar of a cascade pair
        const CBaseControl* loop;
    };

    const BarGroupConfig& Record() const;
    void ClearLoops();
    void PageGroups(int step);
    void DrawVertical(bool full, bool clear);
    void DrawHorizontal(bool full, bool clear);
    void DrawVBar(const VerticalBar& bar, CChannelRef channel, bool full);
    void DrawHBar(int row, CChannelRef channel, bool full, int y);
    bool IsSelectedBar(const VerticalBar& bar) const;
    // A channel's alarm mark in a font, at the cursor.
    static void DrawAlarmMark(const CAbstractInput& input, unsigned colour, int font);

    int32_t loopPerBar_[kVerticalBars];
    int32_t selection_ = kNoSelection;
};
