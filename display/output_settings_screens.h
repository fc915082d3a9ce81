#pragma once
// The settings screens of the outputs, the event timers and the current
// outputs.
//
// The output screen shows one output: its head (rows 0-39, a constant
// table) and its switching conditions, one section for the on-condition
// and, on a discrete output, one for the off-condition. A section is built
// at run time from one of two templates by the form of its condition: two
// event masks of which one channel's bits are shown at a time, or a logic
// table of which one entry is shown at a time (the page words of
// display/settings_modes.h say which).
#include <cstdint>

#include "core/config_records.h"
#include "core/outputs.h"
#include "display/settings_screen.h"

// The one writable row: the condition row (or cycle-program step menu) most
// recently asked for. A caller uses a returned row before it asks for
// another.
extern DialogItemDesc g_scratchItemDesc;
// The largest logic entry index of the output shown: 49 on a discrete
// output (two tables of 50), 99 on the others (one of 100).
extern uint8_t g_outputEntryMaximum;

inline bool IsLogicEntryEmpty(const LogicEntry& entry) { return entry.IsEmpty(); }

class CProgOutScr final : public CProgScrRoll {
public:
    using CProgScrRoll::CProgScrRoll;

    // The constant head rows, then the sections.
    static constexpr int kHeadRows = 40;
    static constexpr int kMaskSectionRows = 26;
    static constexpr int kLogicSectionRows = 32;
    // The off-condition section lies this far below the on-condition one.
    static constexpr int kSecondSectionShift = 58;

    void Draw(bool full) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    bool IsItemVisible(int row) override;
    const DialogItemDesc* GetItem(int row) override;
    // 7 rows on a pulse-width output; the head and the on-condition section,
    // and on a discrete output the off-condition section after it.
    int GetItemCount() override;
    void* GetItemData(int row) override;
    unsigned GetItemDataSize(int row) override;

    // The first row of the off-condition section: 66 after an on-condition
    // in mask form, 72 after one in logic form.
    int GetSecondSectionRow();
    // Condition row r (from 40) built into g_scratchItemDesc; null past the
    // sections.
    const DialogItemDesc* BuildConditionRow(int row);
    // The template row k of a section (0 on, 1 off) whose first row is
    // first, in g_scratchItemDesc, made that section's own.
    void PatchMaskRow(int k, int section, int first);
    void PatchLogicRow(int k, int section, int first);

    OutputConfig* GetConfig() const { return GetOutputConfig(objectIndex_); }

private:
    struct Section {
        int index;  // 0 on, 1 off
        int first;  // its first row
        bool logic;
    };
    // The section of a condition row (row from 40).
    Section SectionOf(int row);
};

// All ten event timers, one line each.
class CProgTimerScr final : public CProgScreen {
public:
    using CProgScreen::CProgScreen;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return 102; }
    bool IsItemEditable(int) override { return true; }
    int CommitItem(int row) override;
    void* GetItemData(int) override { return g_eventTimerConfigs; }
    unsigned GetItemDataSize(int) override { return sizeof g_eventTimerConfigs; }
};

// The source channel of each of the 16 current outputs.
class CProgAnalogOutScr final : public CProgScreen {
public:
    using CProgScreen::CProgScreen;
    void DrawItem(int row, bool selected, bool underline, bool force) override;
    // The rows of an output that is not fitted are grey.
    bool IsItemVisible(int row) override;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return 40; }
    bool IsItemEditable(int) override { return true; }
    int CommitItem(int row) override;
    void* GetItemData(int) override { return g_analogOutputSources; }
    unsigned GetItemDataSize(int) override { return sizeof g_analogOutputSources; }
};

// The tables, for the tests that check them against the records.
const DialogItemDesc* GetOutputHeadRow(int row);
// Template row k of a condition section in mask or logic form.
const DialogItemDesc* GetConditionTemplateRow(bool logic, int k);
