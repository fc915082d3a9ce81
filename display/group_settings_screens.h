#pragma once
// The display-group settings screens: trend groups, bar-graph groups and
// indicator-grid screens, one group (the object) at a time, each with the
// number of configured groups of its kind. Without groups only the count
// row and its label are there; the count row enters the mode again, so the
// mode's objects follow the new count.
#include <cstdint>

#include "display/settings_screen.h"

// What the three screens share: the count row on its CommonConfig byte
// (rows 0 and 1 edit from that byte), the group's own record for the rest.
class CProgGroupScreen : public CProgScrRoll {
public:
    using CProgScrRoll::CProgScrRoll;

    // The group number over the base drawing while there are groups.
    void Draw(bool full) override;
    int GetItemCount() override { return GetGroupCount() != 0 ? GetTableRowCount() : 2; }
    bool IsItemEditable(int) override { return true; }
    void* GetItemData(int row) override;
    unsigned GetItemDataSize(int row) override;

    int GetGroupCount() const;

protected:
    ~CProgGroupScreen() = default;

    // CommonConfig byte of the count (6, 7 or 8).
    virtual unsigned GetCountByte() const = 0;
    virtual int GetTableRowCount() const = 0;
    // The record of the shown group and its size; null beyond the records.
    virtual void* GetRecord() const = 0;
    virtual unsigned GetRecordSize() const = 0;
};

class CProgInterTrendScr final : public CProgGroupScreen {
public:
    using CProgGroupScreen::CProgGroupScreen;
    const DialogItemDesc* GetItem(int row) override;

    static constexpr int kRowCount = 41;

protected:
    unsigned GetCountByte() const override { return 6; }
    int GetTableRowCount() const override { return kRowCount; }
    void* GetRecord() const override;
    unsigned GetRecordSize() const override;
};

class CProgInterBarScr final : public CProgGroupScreen {
public:
    using CProgGroupScreen::CProgGroupScreen;
    // The layout greys the bars it has no room for; a bar after a loop
    // with a cascade partner (which takes two bars) is grey.
    bool IsItemVisible(int row) override;
    const DialogItemDesc* GetItem(int row) override;

    static constexpr int kRowCount = 41;

protected:
    unsigned GetCountByte() const override { return 7; }
    int GetTableRowCount() const override { return kRowCount; }
    void* GetRecord() const override;
    unsigned GetRecordSize() const override;
};

class CProgInterAnalogScr final : public CProgGroupScreen {
public:
    using CProgGroupScreen::CProgGroupScreen;
    const DialogItemDesc* GetItem(int row) override;

    static constexpr int kRowCount = 128;
    // The row of grid cell k (0-49).
    static constexpr int GetCellRow(int k) { return k < 10 ? 28 + k : 30 + k; }

protected:
    unsigned GetCountByte() const override { return 8; }
    int GetTableRowCount() const override { return kRowCount; }
    void* GetRecord() const override;
    unsigned GetRecordSize() const override;
};
