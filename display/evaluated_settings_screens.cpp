/*
 * Lays out and runs the settings forms of an evaluated channel, one for each kind of evaluator:
 * formula, setpoint profile and table. The forms are built at compile time: row drafts are joined
 * in order, given their places, checked against lists of row types and stored in row tables that
 * GetItem reads. The row number ties everything together, since data addresses, visibility,
 * selection and frames are worked out from it. CCntScreen supplies the configuration record and
 * draws the channel number; the derived screens add their own row table and their own rules. The
 * record's bytes from 42 on mean different things for different kinds.
 */
#include "display/evaluated_settings_screens.h"

#include <array>
#include <utility>

#include "core/config_records.h"
#include "core/status_bytes.h"
#include "display/channel_settings_rows.h"
#include "display/char_table.h"
#include "display/graphics.h"
#include "display/settings_places.h"

namespace {

using namespace channel_rows;

// ---------------------------------------------------------------------------
// Texts, menus and display forms

constexpr const char* kHeading = "Вычисл. канал"_st;
constexpr const char* kKindCaption = "Вид:"_st;
constexpr const char* kInitial = "Начальное значение"_st;

// The position in this list goes with the kind stored in bits 0-1 of byte 42, so changing the
// order would put the wrong text on kinds that are already stored.
constexpr const char* kKindTexts[] = {"формула"_st, "профиль"_st, "таблица"_st};
constexpr MenuOptions kKindMenu{kKindTexts};

// The table size code: the number of values, code + 2.
bool ShowTableSize(uint8_t* value, const uint8_t*) {
    // Sizes start at two values, so code 0 shows as 2. The roller's highest code, 39, shows as 41,
    // which is also the number of entries in kValueLabels; the three limits must change together.
    g_graphics.PutNumber2(*value + 2, kFontMedium, false);
    return false;
}

// Row index of the "on" check box, handed to LayOutRows. It depends on how many rows come before
// it: two header rows and the label make it 3 here, and the extra heading in the profile form
// makes it 4.
constexpr int kSwitchedOnRow = 3;          // formula and table screens
constexpr int kProfileSwitchedOnRow = 4;   // profile screen

// The kind menu sits on the header line after its caption.
constexpr RowDraft KindMenu() { return Menu(42, Bits(0, 1), kKindMenu).Act(kCommitEnterAgain).At(291, 24); }

// These are rows 0 and 1 of each form. The kind menu belongs to the same line on the screen but is
// joined as the last row (57, 201 or 122), so it needs a fixed position instead of a flowed one.
constexpr auto HeaderRows() {
    return std::to_array<RowDraft>({Hdr(35, kHeading), Hdr(251, kKindCaption)});
}
constexpr auto SwitchedOnRows() { return std::to_array<RowDraft>({Lbl(kOn), Check(10, 5).Act(kCommitRedraw)}); }

// ---------------------------------------------------------------------------
// Formula evaluators

constexpr int kFormulaX = 36;
constexpr int kFormulaY = 330;

// The trailing numbers are final row indexes. Col() only directs the layout and takes no index:
// the alarm rows end at 27 and the heading after Col() is 28. The formula text starts at byte 43
// and takes up to 51 characters, inside two nested frames (rows 54 and 55) that lie 4 and 6 pixels
// outside its origin.
constexpr auto kFormulaWritten = JoinRows(
    HeaderRows(), SwitchedOnRows(),                                              // 0-3
    TagAndUnitRows(),                                                            // 4-7
    DelayRows(),                                                                 // 8-11
    ArchiveToSignallingRows(),                                                   // 12-17
    AlarmRows(17, 16),                                                           // 18-27
    std::to_array<RowDraft>({
        Col(),
        Head(kRangeHeading), Box(), Box(),                                       // 28-30
        Lbl(kLow), RangeLow(),                                                   // 31, 32
        Lbl(kHigh), RangeHigh(),                                                 // 33, 34
        Lbl(kInitial), Float(38, 7, true),                                       // 35, 36
    }),
    LimitRows(37),                                                               // 37-51
    std::to_array<RowDraft>({
        Hdr(kFormulaX - 4, "Формула"_st, kFormulaY - 23),                        // 52
        Hdr(kFormulaX - 4, "до 51 знака: функции, каналы, числа"_st, kFormulaY + 20),  // 53
        FixedBox(kFormulaX - 4, kFormulaY - 4, 600, 20),                            // 54
        FixedBox(kFormulaX - 6, kFormulaY - 6, 604, 24),                            // 55
        Formula(43, 51, 592).At(kFormulaX, kFormulaY),                           // 56
        KindMenu(),                                                              // 57
    }));
constexpr auto kFormulaDrafts = LayOutRows<CCntFScreen::kRowCount>(kFormulaWritten, kSettingsLayout, kSwitchedOnRow);
// Row numbers are written as bare figures elsewhere, in the restricted list, the visibility limits
// and the frame calls. These checks stop the build when an inserted or removed row shifts the
// types, so such figures cannot go stale unnoticed. After changing the rows, correct those figures
// as well as the lists here.
static_assert(RowTypesAre(kFormulaDrafts, kRowStatic,
                          "0-2, 4, 6, 8, 10, 12, 14, 16, 20, 22, 24, 26, 28, 31, 33, 35, 37, 40, 43, 46, 49, 52-53"));
static_assert(RowTypesAre(kFormulaDrafts, kRowBox, "18-19, 29-30, 38-39, 54-55"));
const RowTable<CCntFScreen::kRowCount> kFormulaRows(kFormulaDrafts);

// The rows of the limits block (37-51) that are neither headings, captions nor boxes.
// CCntFScreen::CanSelectCurrent opens them at access level 2; the list has to follow the block if
// it moves.
constexpr const char* kRestrictedFormulaRows = "41-42, 44-45, 47-48, 50-51";

// ---------------------------------------------------------------------------
// Setpoint profiles

// Point k: two columns of 16 lines from y 184, 18 pixels apart; the colons
// of its time at x 101 and 135 (left column) or 311 and 345 (right).
constexpr int kPointColumn = 210;
constexpr int PointX(int k) { return k < 16 ? 0 : kPointColumn; }
// The remainder starts the right column at the top again: k = 15 lies at y 454 in the left column,
// k = 16 at y 184 in the right one.
constexpr int PointY(int k) { return 184 + 18 * (k % 16); }
constexpr int kPointLabelX = 45;
constexpr int kHoursX = 77;
constexpr int kMinutesX = 111;
constexpr int kSecondsX = 145;
constexpr int kTargetX = 177;
constexpr int kColonX[2] = {101, 135};

constexpr std::array<const char*, 32> kPointLabels = {
    "01"_st, "02"_st, "03"_st, "04"_st, "05"_st, "06"_st, "07"_st, "08"_st, "09"_st, "10"_st, "11"_st,
    "12"_st, "13"_st, "14"_st, "15"_st, "16"_st, "17"_st, "18"_st, "19"_st, "20"_st, "21"_st, "22"_st,
    "23"_st, "24"_st, "25"_st, "26"_st, "27"_st, "28"_st, "29"_st, "30"_st, "31"_st, "32"_st};

// The five rows of point k, offsets from the first point (7 bytes a point:
// the target value, then hours, minutes and seconds).
constexpr auto PointRows(int k) {
    // For k = 17, dx is 210, y is 202 and o is 119, so the target value is at 119-122 and the time
    // at 123, 124 and 125. These offsets work only with the shifted address that
    // CCntTScreen::GetItemData returns for point rows.
    const int dx = PointX(k);
    const int y = PointY(k);
    const unsigned o = 7u * static_cast<unsigned>(k);
    return std::to_array<RowDraft>({
        Hdr(kPointLabelX + dx, kPointLabels[static_cast<std::size_t>(k)], y),
        Roller(o + 4, kWholeByte, 11, ShowValue2, 2).At(kHoursX + dx, y),
        Roller(o + 5, kWholeByte, 59, ShowValue2, 2).At(kMinutesX + dx, y),
        Roller(o + 6, kWholeByte, 59, ShowValue2, 2).At(kSecondsX + dx, y),
        Float(o, 7, true).At(kTargetX + dx, y),
    });
}

// Expands to PointRows(0), PointRows(1) and so on in order, giving 160 rows. Point k therefore
// owns rows 41 + 5k to 45 + 5k, which IsItemVisible relies on.
template <std::size_t... K>
constexpr auto AllPointRows(std::index_sequence<K...>) {
    return JoinRows(PointRows(static_cast<int>(K))...);
}

// The captions stand at 167, the rule below them at 181 and the first point at 184. The last line
// starts at 454, and one more step of 18 gives the bottom, 472.
constexpr int kPointsTop = 164;
constexpr int kPointsBottom = 472;

// Byte 42 is shared by three rows: the kind in bits 0-1, the last point's index in bits 2-6 (hence
// the maximum of 31) and the repeat flag in bit 7. The last-point roller redraws on commit because
// it decides which point rows are visible.
constexpr auto kProfileWritten = JoinRows(
    HeaderRows(), std::to_array<RowDraft>({Head("Профиль уставки"_st)}),          // 0-2
    SwitchedOnRows(),                                                            // 3, 4
    std::to_array<RowDraft>({
        Lbl("Пуск по"_st), Channel(43, 15, true),                                // 5, 6
        Lbl("Останов по"_st), Channel(45, 15, true),                             // 7, 8
        Lbl("Повторять"_st), Check(42, 7),                                       // 9, 10
    }),
    TagAndUnitRows(),                                                            // 11-14
    std::to_array<RowDraft>({
        Col(),
        Head(kRangeHeading), Box(), Box(),                                       // 15-17
        Lbl(kLow), RangeLow(),                                                   // 18, 19
        Lbl(kHigh), RangeHigh(),                                                 // 20, 21
        Lbl(kInitial), Float(38, 7, true),                                       // 22, 23
        Lbl("Последняя точка"_st), Roller(42, Bits(2, 6), 31).Act(kCommitRedraw),  // 24, 25
        // The points table: frames, rules between its columns, captions.
        FixedBox(38, kPointsTop, 2 * kPointColumn - 2, kPointsBottom - kPointsTop),  // 26
        VRuleAt(38 + kPointColumn - 6, kPointsTop, kPointsBottom),               // 27
        HRuleAt(38, 36 + 2 * kPointColumn, kPointsTop + 17),                     // 28
        VRuleAt(kHoursX - 5, kPointsTop, kPointsBottom),                         // 29
        VRuleAt(kHoursX - 5 + kPointColumn, kPointsTop, kPointsBottom),          // 30
        VRuleAt(kTargetX - 5, kPointsTop, kPointsBottom),                        // 31
        VRuleAt(kTargetX - 5 + kPointColumn, kPointsTop, kPointsBottom),         // 32
        FixedBox(36, kPointsTop - 2, 2 * kPointColumn + 2, kPointsBottom - kPointsTop + 4),  // 33
        FixedBox(0, 0, 0, 0),                                                       // 34: framed below
        Hdr(40, "Точки профиля: время ч:м:с и значение"_st, 144),                // 35
        Hdr(kHoursX, "время"_st, kPointsTop + 3),                                // 36
        Hdr(kTargetX, "значение"_st, kPointsTop + 3),                            // 37
        Hdr(kHoursX + kPointColumn, "время"_st, kPointsTop + 3),                 // 38
        Hdr(kTargetX + kPointColumn, "значение"_st, kPointsTop + 3),             // 39
        FixedBox(0, 0, 0, 0),                                                       // 40: framed below
    }),
    AllPointRows(std::make_index_sequence<32>()),                                // 41-200
    std::to_array<RowDraft>({KindMenu()}));                                      // 201
constexpr auto kProfileDrafts = [] {
    // Rows 34 and 40 are written as empty boxes because the rows they surround get their places
    // only in LayOutRows. Once those are known, box 34 is fitted round row 35 and box 40 round
    // rows 3-14, so this order must stay.
    auto rows = LayOutRows<CCntTScreen::kRowCount>(kProfileWritten, kSettingsLayout, kProfileSwitchedOnRow);
    FrameRows(rows, 34, 35, 35, 2);
    FrameRows(rows, 40, 3, 14, 3);
    return rows;
}();
static_assert(RowTypesAre(kProfileDrafts, kRowStatic,
                          "0-3, 5, 7, 9, 11, 13, 15, 18, 20, 22, 24, 35-39, 41, 46, 51, 56, 61, 66, 71, 76, 81, 86,"
                          "91, 96, 101, 106, 111, 116, 121, 126, 131, 136, 141, 146, 151, 156, 161, 166, 171, 176,"
                          "181, 186, 191, 196"));
static_assert(RowTypesAre(kProfileDrafts, kRowBox, "16-17, 26-34, 40"));
const RowTable<CCntTScreen::kRowCount> kProfileRows(kProfileDrafts);

// ---------------------------------------------------------------------------
// Tables

// Value k: four columns of 11 lines from y 196.
constexpr int kValueColumn = 150;
// The integer division picks the column and the remainder in ValueY the line. The last value, k =
// 40, falls in the fourth column at x 490, y 322; the final three of the 44 places stay empty.
constexpr int ValueX(int k) { return 40 + kValueColumn * (k / 11); }
constexpr int ValueY(int k) { return 196 + 18 * (k % 11); }
constexpr int kValuesTop = 174;
constexpr int kValuesBottom = 396;

constexpr std::array<const char*, 41> kValueLabels = {
    "01"_st, "02"_st, "03"_st, "04"_st, "05"_st, "06"_st, "07"_st, "08"_st, "09"_st, "10"_st, "11"_st,
    "12"_st, "13"_st, "14"_st, "15"_st, "16"_st, "17"_st, "18"_st, "19"_st, "20"_st, "21"_st, "22"_st,
    "23"_st, "24"_st, "25"_st, "26"_st, "27"_st, "28"_st, "29"_st, "30"_st, "31"_st, "32"_st, "33"_st,
    "34"_st, "35"_st, "36"_st, "37"_st, "38"_st, "39"_st, "40"_st, "41"_st};

// Values are four-byte floats from byte 44 of the record, so the last one, k = 40, is at 204.
// Unlike the profile's points, they are addressed from the start of the record and need no shifted
// base.
constexpr auto ValueRows(int k) {
    return std::to_array<RowDraft>({
        Hdr(ValueX(k), kValueLabels[static_cast<std::size_t>(k)], ValueY(k)),
        Float(44u + 4u * static_cast<unsigned>(k), 7, true).At(ValueX(k) + 28, ValueY(k)),
    });
}

template <std::size_t... K>
constexpr auto AllValueRows(std::index_sequence<K...>) {
    return JoinRows(ValueRows(static_cast<int>(K))...);
}

// The size code takes bits 2-7 of byte 42, including the bit that the profile uses for repeating.
// Row 18, the substitute value for an argument out of range, depends on the check box in row 17
// through Off(17), a row index that must follow the check box if rows are added before it.
constexpr auto kTableWritten = JoinRows(
    HeaderRows(), SwitchedOnRows(),                                              // 0-3
    TagAndUnitRows(),                                                            // 4-7
    std::to_array<RowDraft>({
        Head(kRangeHeading), Box(), Box(),                                       // 8-10
        Lbl(kLow), RangeLow(),                                                   // 11, 12
        Lbl(kHigh), RangeHigh(),                                                 // 13, 14
        Col(),
        Head("Аргумент вне диапазона"_st),                                       // 15
        Lbl("ошибка / значение"_st), Check(43, 0).Act(kCommitRedraw),            // 16, 17
        Float(38, 7, true).Off(17),                                              // 18
        Lbl("Число значений"_st), Roller(42, Bits(2, 7), 39, ShowTableSize, 2).Act(kCommitRedraw),  // 19, 20
        // The values table: frames, rules, captions.
        FixedBox(36, kValuesTop, 4 * kValueColumn - 8, kValuesBottom - kValuesTop),  // 21
        FixedBox(34, kValuesTop - 2, 4 * kValueColumn - 4, kValuesBottom - kValuesTop + 4),  // 22
        HRuleAt(36, 28 + 4 * kValueColumn, kValuesTop + 17),                     // 23
        VRuleAt(34 + kValueColumn, kValuesTop, kValuesBottom),                   // 24-26: between columns
        VRuleAt(34 + 2 * kValueColumn, kValuesTop, kValuesBottom),
        VRuleAt(34 + 3 * kValueColumn, kValuesTop, kValuesBottom),
        VRuleAt(64, kValuesTop, kValuesBottom),                                  // 27-30: number | value
        VRuleAt(64 + kValueColumn, kValuesTop, kValuesBottom),
        VRuleAt(64 + 2 * kValueColumn, kValuesTop, kValuesBottom),
        VRuleAt(64 + 3 * kValueColumn, kValuesTop, kValuesBottom),
        Hdr(40, "№"_st, kValuesTop + 3), Hdr(68, "значение"_st, kValuesTop + 3),  // 31-38
        Hdr(40 + kValueColumn, "№"_st, kValuesTop + 3), Hdr(68 + kValueColumn, "значение"_st, kValuesTop + 3),
        Hdr(40 + 2 * kValueColumn, "№"_st, kValuesTop + 3),
        Hdr(68 + 2 * kValueColumn, "значение"_st, kValuesTop + 3),
        Hdr(40 + 3 * kValueColumn, "№"_st, kValuesTop + 3),
        Hdr(68 + 3 * kValueColumn, "значение"_st, kValuesTop + 3),
        FixedBox(0, 0, 0, 0),                                                       // 39: framed below
    }),
    AllValueRows(std::make_index_sequence<41>()),                                // 40-121
    std::to_array<RowDraft>({KindMenu()}));                                      // 122
constexpr auto kTableDrafts = [] {
    auto rows = LayOutRows<CCntTblScreen::kRowCount>(kTableWritten, kSettingsLayout, kSwitchedOnRow);
    // Box 39 can be fitted only after the layout has placed rows 15-20, the out-of-range and table
    // size settings it surrounds.
    FrameRows(rows, 39, 15, 20, 3);
    return rows;
}();
static_assert(RowTypesAre(kTableDrafts, kRowStatic,
                          "0-2, 4, 6, 8, 11, 13, 15-16, 19, 31-38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62,"
                          "64, 66, 68, 70, 72, 74, 76, 78, 80, 82, 84, 86, 88, 90, 92, 94, 96, 98, 100, 102, 104,"
                          "106, 108, 110, 112, 114, 116, 118, 120"));
// Rules count as boxes in this check, so rows 23-30 are listed together with the real frames.
static_assert(RowTypesAre(kTableDrafts, kRowBox, "9-10, 21-30, 39"));
const RowTable<CCntTblScreen::kRowCount> kTableRows(kTableDrafts);

}  // namespace

// ---------------------------------------------------------------------------
// CCntScreen

EvalConfig* CCntScreen::GetConfig() const {
    // An index past the last record gives null, and each caller here has to allow for that.
    return objectIndex_ < kEvalConfigCount ? &g_evalConfigs[objectIndex_] : nullptr;
}

void* CCntScreen::GetItemData(int) { return GetConfig(); }

// Goes with GetItemData: when there is no record the address is null and the size 0, so the two
// never disagree.
unsigned CCntScreen::GetItemDataSize(int) { return GetConfig() != nullptr ? sizeof(EvalConfig) : 0u; }

void CCntScreen::Draw(bool full) {
    // The number is drawn by hand in the gap between the heading at x 35 and the kind caption at x
    // 251, because it depends on the object and the row tables are constant. It counts from one:
    // object 0 shows 01. It is drawn on incremental passes too.
    g_graphics.SetColours(9, 0);
    g_graphics.SetCursor(155, 24);
    g_graphics.PutChar('P', kFontMedium, false);
    g_graphics.PutChar('.', kFontMedium, false);
    g_graphics.PutNumber2(objectIndex_ + 1, kFontMedium, false);
    CProgScrRoll::Draw(full);
}

// ---------------------------------------------------------------------------
// CCntFScreen

const DialogItemDesc* CCntFScreen::GetItem(int row) { return kFormulaRows.Row(row); }

bool CCntFScreen::CanSelectCurrent() {
    // The access level only adds rows: it can make the limit fields selectable, and in all other
    // cases the base class decides. The row is compared with the item count before it is looked up
    // in the list.
    if (IsStatusSet(g_configStatus, kConfigAccessLevel2) && currentRow_ < GetItemCount() &&
        row_detail::Listed(kRestrictedFormulaRows, currentRow_))
        return true;
    return CProgScreen::CanSelectCurrent();
}

// ---------------------------------------------------------------------------
// CCntTScreen

const DialogItemDesc* CCntTScreen::GetItem(int row) { return kProfileRows.Row(row); }

void* CCntTScreen::GetItemData(int row) {
    EvalConfig* config = GetConfig();
    if (config == nullptr) return nullptr;
    // Point rows carry offsets from the first point, so their base is moved forward by
    // kPointsOffset. The upper bound keeps the kind menu on the whole record, since its offset 42
    // counts from the record's start.
    if (row >= kFirstPointRow - 1 && row < kKindRow) return reinterpret_cast<uint8_t*>(config) + kPointsOffset;
    return config;
}

unsigned CCntTScreen::GetItemDataSize(int row) {
    if (GetConfig() == nullptr) return 0;
    // Must test the same rows as GetItemData. The size shrinks by as much as the address moved, so
    // the range still ends at the end of the record.
    if (row >= kFirstPointRow - 1 && row < kKindRow) return sizeof(EvalConfig) - kPointsOffset;
    return sizeof(EvalConfig);
}

bool CCntTScreen::IsItemVisible(int row) {
    const EvalConfig* config = GetConfig();
    // Row 5 * last + 45 is the final row of the last point: index 0 keeps rows up to 45, index 31
    // up to 200. The kind menu, row 201, is past even the largest limit and would vanish without
    // the upper bound. Rows within the limit still go through the base class's own test.
    if (config != nullptr && row >= kFirstPointRow && row < kKindRow && row > 5 * config->GetLastPointIndex() + 45)
        return false;
    return CProgScreen::IsItemVisible(row);
}

void CCntTScreen::Draw(bool full) {
    const EvalConfig* config = GetConfig();
    // Without a record, -1 makes every point count as unused.
    const int last = config != nullptr ? config->GetLastPointIndex() : -1;
    // The colons are not rows, so hiding a point's rows does not affect them. All 32 pairs are
    // drawn on each call, in colour 9 up to the last point and colour 8 after it, so they follow a
    // change of the last point in either direction.
    for (int k = 0; k < 32; ++k) {
        g_graphics.SetColours(k <= last ? 9u : 8u, 0u);
        for (int x : kColonX) g_graphics.PutCharAt(':', x + PointX(k), PointY(k), kFontMedium, false);
    }
    CCntScreen::Draw(full);
}

// ---------------------------------------------------------------------------
// CCntTblScreen

const DialogItemDesc* CCntTblScreen::GetItem(int row) { return kTableRows.Row(row); }

bool CCntTblScreen::IsItemVisible(int row) {
    const EvalConfig* config = GetConfig();
    // Value k has rows 40 + 2k and 41 + 2k, so a step count of 0 keeps rows up to 43, the first
    // two values, and 39 keeps them up to 121, value 41. No lower bound is needed, because the
    // rows before the values are below even the smallest limit. The kind menu, row 122, has to be
    // excluded because it lies past the largest.
    if (config != nullptr && row < kKindRow && row > 2 * config->GetTableStepCount() + 43) return false;
    return CProgScreen::IsItemVisible(row);
}
