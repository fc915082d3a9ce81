#pragma once
// The settings screen of a cycle program: the program-control settings of
// the general record (rows 0-6), the program (rows 7-109: successor,
// schedule, output triggers) and one of its twelve participants (rows
// 110-223: object, task and twelve steps), the one g_cycleParticipantIndex
// names.
#include <cstdint>

#include "core/config_records.h"
#include "display/settings_screen.h"

class CProgCycleScr final : public CProgScreen {
public:
    using CProgScreen::CProgScreen;

    static constexpr int kFirstProgramRow = 7;
    static constexpr int kFirstParticipantRow = 110;

    void Draw(bool full) override;
    // Not editing: previous and next program, previous and next participant.
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    bool CanSelectCurrent() override;
    bool IsItemVisible(int row) override;
    // The step action menus get the options of the participant's kind.
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return 224; }
    // Marks the program settings changed first.
    int CommitItem(int row) override;
    void* GetItemData(int row) override;
    unsigned GetItemDataSize(int row) override;

    CycleProgram* GetProgram() const;
    CycleParticipant* GetParticipant() const;
};

// The table, for the tests that check it against the records.
const DialogItemDesc* GetCycleRow(int row);
