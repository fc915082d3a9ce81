#pragma once
// The evaluated-channel settings screens: one evaluated channel (the
// object, 0-23) on the screen of its evaluator kind, a formula, a setpoint
// profile of up to 32 points or a table of up to 41 values. The kind menu,
// the last row of each, enters the channel again on the screen of the new
// kind.
#include "display/settings_screen.h"

struct EvalConfig;

class CCntScreen : public CProgScrRoll {
public:
    using CProgScrRoll::CProgScrRoll;

    // The channel's name, P and its number, on the header line.
    void Draw(bool full) override;
    bool IsItemEditable(int) override { return true; }
    void* GetItemData(int row) override;
    unsigned GetItemDataSize(int row) override;

    EvalConfig* GetConfig() const;

protected:
    ~CCntScreen() = default;
};

// Formula evaluators (kinds 0 and 3).
class CCntFScreen final : public CCntScreen {
public:
    using CCntScreen::CCntScreen;

    // Restricted access: only the alarm limits.
    bool CanSelectCurrent() override;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return kRowCount; }

    static constexpr int kRowCount = 58;
    static constexpr int kFormulaRow = 56;
    static constexpr int kKindRow = 57;
};

// Setpoint profiles (kind 1): 32 groups of five rows, one a point.
class CCntTScreen final : public CCntScreen {
public:
    using CCntScreen::CCntScreen;

    // The colons of the point times, grey beyond the last point.
    void Draw(bool full) override;
    bool IsItemVisible(int row) override;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return kRowCount; }
    // The point rows count from the points (record byte 47).
    void* GetItemData(int row) override;
    unsigned GetItemDataSize(int row) override;

    static constexpr int kRowCount = 202;
    static constexpr int kLastPointRow = 25;
    static constexpr int kFirstPointRow = 41;
    static constexpr int kKindRow = 201;
    static constexpr unsigned kPointsOffset = 47;
};

// Tables (kind 2): pairs of a label and a value.
class CCntTblScreen final : public CCntScreen {
public:
    using CCntScreen::CCntScreen;

    bool IsItemVisible(int row) override;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return kRowCount; }

    static constexpr int kRowCount = 123;
    static constexpr int kSizeRow = 20;
    static constexpr int kKindRow = 122;
};
