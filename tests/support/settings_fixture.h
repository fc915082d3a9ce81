#pragma once
// Settings screens on the running display: a settings mode opened in
// configuration mode, rows opened, edited and chosen by keys as the
// operator does, the configuration left so that the changes are applied;
// and the checks every row table of a screen must pass.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "display/settings_modes.h"
#include "display/settings_rows.h"
#include "tests/support/display_fixture.h"

class SettingsScreenFixture : public DisplayFixture {
protected:
    // Applied (records changed before take effect), then configuration
    // mode at an access level, on a mode's object.
    void OpenMode(int mode, int index, int level = 1);
    static CProgMode& Current();
    static CProgScreen& Screen();
    template <class T>
    static bool ScreenIs() {
        return dynamic_cast<T*>(Current().GetScreen()) != nullptr;
    }
    // ENTER on a row.
    void OpenRow(int row);
    // Types a real number into the open editor from its first cell: digits,
    // point, blank and minus by table column; then done.
    void TypeNumber(const char* text);
    void SetFloatRow(int row, const char* text);
    // The drop-down of a menu row, option k (1-based) chosen.
    void ChooseOption(int row, int option);
    // A roller row stepped n times up (LEFT) and closed with ENTER.
    void StepRoller(int row, int steps);
    // The configuration menu's last entry: the changes are applied.
    void LeaveConfiguration();
    // Rows the selection can reach from the first one.
    std::set<int> SelectableRows();
    // The built-in image again, and the device started on it.
    void ResetBetweenCases();
    // Every row of the mode's screen on object index opened, stepped and
    // closed (the records are what the test left in them), the screen
    // drawn again and the configuration left.
    void ExerciseEveryRow(int mode, int index);
};

// Whether every value a roller, menu or check box row can store fits its
// bit field.
bool ValuesFitField(const DialogItemDesc& row);
// The checks of a screen's rows: every field inside the record the screen
// gives for its row (GetItemDataSize) and inside its bit field, label rows
// static, controlling rows inside the table and not static, every row
// inside the work area. Failures name the screen and the row.
void CheckRowTable(const std::string& name, CProgScreen& screen);

// A row as the screen's table must give it: its type, the record and the
// byte of that record its field lies at (through GetItemData), mask,
// count, post-commit action and controlling row (0-based, -1 none; whenOff
// for a row active while that row is false).
struct RowExpectation {
    int row;
    uint32_t type;
    const void* record;
    unsigned offset;
    unsigned mask;
    unsigned count;
    int action = 0;
    int control = -1;
    bool whenOff = false;
};
// Each listed row is as expected.
void ExpectRows(const std::string& name, CProgScreen& screen, const RowExpectation* rows, std::size_t n);
// A screen of count rows that passes CheckRowTable and has the rows listed.
void ExpectScreenRows(const std::string& name, CProgScreen& screen, int count, const std::vector<RowExpectation>& rows);
