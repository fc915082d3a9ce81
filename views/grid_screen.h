#pragma once
// The indicator grid: one grid screen of the configuration shown as up to
// 50 cells (analog values in large digits, two-state channels and outputs
// as pictograms, event timers with their count-down, the program clocks).
// The operator pages through the grid screens, selects the operable cells,
// switches discrete outputs by hand (ENTER held) and steps or types the
// value of settable calculated channels. Full screen or half a screen.
#include <cstdint>

#include "display/dialog_items.h"
#include "display/show_mode.h"

class CAbstractInput;
struct GridScreenConfig;

class CAnalogMode final : public CCloneableMode<CAnalogMode> {
public:
    // Edit states.
    static constexpr int kBrowsing = 0;
    static constexpr int kAdjusting = 1;
    static constexpr int kTyping = 2;
    static constexpr int kNoSelection = 255;
    static constexpr int kMaxCells = 50;

    CAnalogMode() = default;

    void Draw(bool full, bool clear) override;
    void Refresh(bool full) override;
    void DrawStep(bool full) override;
    int OnKey(int key) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    void Reset(bool full) override;
    int GetModeId() const override;
    int GetNumber() const override { return index_ + 1; }
    void Validate() override;
    const char* GetTitle() const override;
    void SetSelection(int n) override { selection_ = n; }

    // State, for the display and the tests.
    int GetEditState() const { return editState_; }
    int GetSelection() const { return selection_; }
    int GetOperableCount() const { return operableCount_; }
    // Cell index of operable entry k, -1 outside the list.
    int GetOperableCell(int k) const { return k >= 0 && k < operableCount_ ? operable_[k] : -1; }
    bool HasLargeCells() const { return large_; }
    int GetCellWidth() const { return cellWidth_; }
    int GetCellHeight() const { return cellHeight_; }
    int GetColumnCount() const { return columnCount_; }
    int GetRowCount() const { return rowCount_; }
    // Top-left corner of cell i.
    int GetCellX(int i) const;
    int GetCellY(int i) const;
    // Object + 1 of cell i's source, 0 when empty.
    int GetCellSource(int i) const;
    // Palette index of cell i's face.
    unsigned GetCellColour(int i) const;

    // Grid screens in use: the stored count, at most the 16 records.
    static int GetScreenCount();

private:
    const GridScreenConfig& Record() const;
    int CellCount() const { return columnCount_ * rowCount_; }
    bool HasSelection() const { return selection_ >= 0 && selection_ < operableCount_; }
    int SelectedCell() const { return HasSelection() ? operable_[selection_] : -1; }
    bool IsSelected(int i) const { return HasSelection() && operable_[selection_] == i; }
    // Object number of the selected cell, -1 without a selection.
    int SelectedObject() const;

    void SetupCellGeometry();
    void CollectOperableCells();
    void DrawCell(int i, bool full);
    void DrawCellCaption(const uint8_t* tag, int unit, int x, int y, unsigned background) const;
    void DrawChannelCell(int i, int x, int y, unsigned colour, bool full, int channel);
    void DrawAnalogCell(int i, int x, int y, unsigned colour, bool full, int channel, const CAbstractInput& input);
    void DrawTwoStateCell(int i, int x, int y, bool full, int channel, const CAbstractInput& input);
    void DrawStateCell(int i, int x, int y, unsigned colour, bool full, int object);
    void DrawTimerCell(int i, int x, int y, bool full, int timer);
    void DrawProgramCell(int i, int x, int y, bool full);

    void ToggleSelectedOutput();
    void BeginAdjust();
    void StepSelectedValue(int direction, bool fast);
    void OpenValueEditor();
    int FinishValueEditor(int result);
    // Keys 10 and 11: step: -1 previous, +1 next screen.
    void PageScreens(int step);

    DialogItemDesc itemDesc_{};
    float editValue_ = 0.0f;
    int32_t cellWidth_ = 122;
    int32_t cellHeight_ = 47;
    int32_t columnCount_ = 5;
    int32_t rowCount_ = 10;
    bool large_ = false;
    uint8_t operableCount_ = 0;
    uint8_t operable_[kMaxCells] = {};
    int32_t editState_ = kBrowsing;
    int32_t selection_ = kNoSelection;
};

static_assert(sizeof(CAnalogMode) <= 240, "a mode fits the 240-byte mode storage");
