#pragma once
// A settings screen on the running display of the built-in device: opened
// from configuration mode, its rows opened, typed into and chosen as an
// operator does it, and the configuration left so that the changes are
// applied. With readers of the table rows for the checks against the
// records.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "display/settings_modes.h"
#include "display/settings_rows.h"
#include "tests/support/display_fixture.h"

class SettingsScreenFixture : public DisplayFixture {
protected:
    // The records changed before are applied, then configuration mode with
    // an access level on the mode's screen of an object.
    void OpenMode(int mode, int index, int level = 1);
    static CProgMode& Current();
    static CProgScreen& Screen();
    template <class T>
    static bool ScreenIs() {
        return dynamic_cast<T*>(Current().GetScreen()) != nullptr;
    }
    // ENTER on a row.
    void Open(int row, bool);
    // Types a real number into the open editor from its first cell: digits,
    // point, blank and minus by table column; then done.
    void TypeNumber(const char* text);
    void SetFloatRow(int row, const char* text);
    // The drop-down of a menu row, option k chosen.
    void ChooseOption(int row, int option);
    // A roller or selector stepped (2 up, 1 down: LEFT and DOWN) and ENTER.
    void StepRow(int row, int steps, bool up = true);
    // The configuration menu's last entry: the changes are applied.
    void LeaveConfiguration();
    std::set<int> SelectableRows();
    // Every row opened, stepped both ways, taken and closed; the mode stays
    // and the screen is drawn in full again.
    void OpenEveryRow();
    // The built-in image again, and the device started on it.
    void ResetBetweenCases();
};

// Bytes of records from elsewhere (an image of another device): one
// pseudo-random sequence from a seed.
class RecordNoise {
public:
    explicit RecordNoise(uint32_t seed) : seed_(seed) {}
    uint8_t Next();
    // size bytes of a record: all 0xFF for pattern 0, else from the sequence.
    void Fill(void* record, std::size_t size, int pattern);

private:
    uint32_t seed_;
};

// What a row of a table edits, as the checks against the records write it:
// count is the roller's largest value, the menu's options + 1, the
// channel's category, the text's or the number's cells (0 for a check box).
// Where given, also its post-commit action and its controlling row (-1
// none; whenOff: active while that row is false).
struct ExpectedField {
    static constexpr int kUnchecked = -2;
    int row;
    uint32_t type;
    unsigned offset;
    uint8_t mask;
    int count;
    int action = kUnchecked;
    int control = kUnchecked;
    bool whenOff = false;
};

// Whether every value a row can store fits its bit field.
bool ValuesFitField(const DialogItemDesc& row);

// Checks every row of a table: the listed fields are exactly its editable
// rows and carry their type, offset, bit field and count; every field lies
// inside the record its row edits (recordSize of the row) and every value
// it can store fits its bit field; controlling rows are not static and lie
// inside the table, labels are static; every row lies inside the work area.
void CheckRowTable(const char* name, int rows, const std::function<const DialogItemDesc*(int)>& rowOf,
                   const std::function<unsigned(int)>& recordSizeOf, const std::vector<ExpectedField>& expected);
// The same for a screen's rows and the records it gives them.
void CheckRowTable(const char* name, CProgScreen& screen, const std::vector<ExpectedField>& expected);
