/*
 * Describes three settings screens, for trend groups, bar groups and grid screens, as tables of
 * rows whose positions and links are worked out at compile time. GetItem hands out the rows of the
 * screen's own table, and the shared base class CProgGroupScreen tells where a row's data lies.
 * Rows 0 and 1 reach the group count in g_commonConfig, while later rows work on the record picked
 * by objectIndex_, with offsets counted from its start. Row numbers tie the tables together:
 * controlling rows, frames, labels and the visibility rule of the bar screen all refer to them, so
 * inserting or moving a row means adjusting these numbers too.
 */
#include "display/group_settings_screens.h"

#include <array>
#include <utility>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "display/char_table.h"
#include "display/graphics.h"
#include "display/settings_places.h"

namespace {

constexpr int kLabelX = 35;
constexpr int kValueX = 195;
constexpr int kRightLabelX = 341;
constexpr int kRightValueX = 501;
constexpr int kHeaderY = 34;
constexpr int kCountX = 163;
constexpr int kNameY = 62;
constexpr int kOptionY = 76;
constexpr int kListHeadY = 100;
constexpr int ListY(int i) { return 118 + 14 * i; }

// The header line: the count, its label and the group caption before the
// group number at (235, 34).
constexpr RowDraft CountRoller(int max) {
    // Offset 0 is the count itself, because GetItemData starts rows 0 and 1 at the count byte and
    // not at the group record. The row must therefore stay at index 0 or 1 of its table.
    return Roller(0, kWholeByte, max, ShowValue2, 2).Act(kCommitEnterAgain).At(kCountX, kHeaderY);
}
// Spans x 30 to 266 and y 30 to 50, so it also encloses the three 8-pixel digits that Draw puts at
// x 235, ending at 259.
constexpr RowDraft HeaderFrame() { return FixedBox(30, kHeaderY - 4, 236, 20); }

constexpr const char* kName = "Название"_st;

// ---------------------------------------------------------------------------
// Trend groups

constexpr const char* kPenCountTexts[] = {"8"_st, "12"_st};
// The position of a text is the value stored in bit 0 of record byte 21: 0 is 8 pens, 1 is 12.
constexpr MenuOptions kPenCountMenu{kPenCountTexts};
constexpr std::array<const char*, 12> kPenLabels = {"Перо 1"_st, "Перо 2"_st,  "Перо 3"_st,  "Перо 4"_st,
                                                    "Перо 5"_st, "Перо 6"_st,  "Перо 7"_st,  "Перо 8"_st,
                                                    "Перо 9"_st, "Перо 10"_st, "Перо 11"_st, "Перо 12"_st};
// Index of the pen count menu in kTrendWritten; pens 9-12 name it as their controlling row.
constexpr int kPensOptionRow = 10;

// Pen p (0-11): its label and its archive channel, one byte each from 22.
constexpr auto PenRows(int p) {
    const bool right = p >= 8;
    const RowDraft channel = Channel(22u + static_cast<unsigned>(p), 4, true);
    return std::to_array<RowDraft>({
        Hdr(right ? kRightLabelX : kLabelX, kPenLabels[static_cast<std::size_t>(p)], ListY(right ? p - 8 : p)),
        (right ? channel.On(kPensOptionRow) : channel).At(right ? kRightValueX : kValueX, ListY(right ? p - 8 : p)),
    });
}

// The order here fixes the row numbers. Each PenRows call adds a label and then its channel, so
// pen p has its channel in row 17 + 2p up to p = 7; the box in row 32 shifts the later ones to 34
// + 2(p - 8).
constexpr auto kTrendWritten = JoinRows(
    std::to_array<RowDraft>({
        CountRoller(16),                                                         // 0
        Hdr(kLabelX, "Групп трендов"_st, kHeaderY),                              // 1
        Hdr(203, "Гр."_st, kHeaderY),                                            // 2
        HeaderFrame(),                                                           // 3
        FixedBox(0, 0, 0, 0), FixedBox(0, 0, 0, 0), FixedBox(0, 0, 0, 0),                 // 4-6: framed below
        Hdr(kLabelX, kName, kNameY), Text(0, 19).At(kValueX, kNameY),            // 7, 8
        Hdr(kLabelX, "Перьев"_st, kOptionY),                                     // 9
        Menu(21, Bit(0), kPenCountMenu).Act(kCommitRedraw).At(kValueX, kOptionY),  // 10
        HRuleAt(30, 636, kOptionY + 16),                                         // 11
        Hdr(kLabelX, "Перья 1-8: каналы архива"_st, kListHeadY),                 // 12
        Hdr(kRightLabelX, "Перья 9-12"_st, kListHeadY),                          // 13
        FixedBox(0, 0, 0, 0),                                                       // 14: framed below
        NothingAt(kLabelX, ListY(0)),                                            // 15
    }),
    PenRows(0), PenRows(1), PenRows(2), PenRows(3), PenRows(4), PenRows(5), PenRows(6), PenRows(7),  // 16-31
    std::to_array<RowDraft>({FixedBox(0, 0, 0, 0)}),                                // 32: framed below
    PenRows(8), PenRows(9), PenRows(10), PenRows(11));                           // 33-40
// Layout comes first because the frames are drawn around rows that already have their places.
// Boxes 5 and 6 go round the same rows 12-40 at distances 4 and 6, which gives a double outline.
// LabelRows names row 1 as the label of row 0, since in this table the count stands before its
// caption.
constexpr auto kTrendDrafts = [] {
    auto rows = LayOutRows<CProgInterTrendScr::kRowCount>(kTrendWritten, kSettingsLayout, -1);
    FrameRows(rows, 4, 7, 10, 3);
    FrameRows(rows, 5, 12, 40, 4);
    FrameRows(rows, 6, 12, 40, 6);
    FrameRows(rows, 14, 16, 31, 2);
    FrameRows(rows, 32, 33, 40, 2);
    LabelRows(rows, 0, 0, 1);
    return rows;
}();
// Pins the row numbers used above at compile time: a row inserted or moved so that a listed row
// changes its type stops the build.
static_assert(RowTypesAre(kTrendDrafts, kRowStatic,
                          "1-2, 7, 9, 12-13, 15-16, 18, 20, 22, 24, 26, 28, 30, 33, 35, 37, 39"));
static_assert(RowTypesAre(kTrendDrafts, kRowBox, "3-6, 11, 14, 32"));
const RowTable<CProgInterTrendScr::kRowCount> kTrendRows(kTrendDrafts);

// ---------------------------------------------------------------------------
// Bar groups

constexpr const char* kLayoutTexts[] = {"6 верт."_st, "8 верт."_st, "12 гориз."_st};
// The position of a text is the layout number that IsItemVisible tests: 0 for six bars, 1 for
// eight, 2 for twelve.
constexpr MenuOptions kLayoutMenu{kLayoutTexts};
constexpr std::array<const char*, 12> kBarLabels = {"Столбец 1"_st, "Столбец 2"_st,  "Столбец 3"_st,  "Столбец 4"_st,
                                                    "Столбец 5"_st, "Столбец 6"_st,  "Столбец 7"_st,  "Столбец 8"_st,
                                                    "Столбец 9"_st, "Столбец 10"_st, "Столбец 11"_st, "Столбец 12"_st};
constexpr int kBarCountRow = 1;
constexpr int kBarLayoutRow = 10;
// Row of the first bar's source. Labels and sources alternate, so bar b has its source in row 17 +
// 2b, which holds up to b = 11 in row 39.
constexpr int kFirstBarRow = 17;

// Bar b (0-11): its label and its source, a 12-bit word each from 20. Bars
// 1-8 take channels and loops, each after the first controlled by the bar
// before it; bars 9-12 channels only, for the twelve-bar layout.
constexpr auto BarRows(int b) {
    const bool right = b >= 8;
    const unsigned offset = 20u + 2u * static_cast<unsigned>(b);
    // Two bytes per bar: b = 0 is at offset 20, b = 11 at 42. The second argument selects what may
    // be picked, 13 for channels and loops, 3 for channels only.
    RowDraft source = Channel(offset, right ? 3 : 13, true);
    // Bars 2-8 name the source row of the bar before them, so b = 3 is controlled by row 17 + 2 *
    // 2 = 21. Bars 1-7 redraw on commit because their new source can hide or show the next bar;
    // bar 8 has no follower in this chain and needs no redraw.
    if (right) source = source.On(kBarLayoutRow);
    else if (b == 0) source = source.On(kBarCountRow).Act(kCommitRedraw);
    else if (b < 7) source = source.On(kFirstBarRow + 2 * (b - 1)).Act(kCommitRedraw);
    else source = source.On(kFirstBarRow + 2 * (b - 1));
    const int line = right ? b - 8 : b;
    return std::to_array<RowDraft>({
        Hdr(right ? kRightLabelX : kLabelX, kBarLabels[static_cast<std::size_t>(b)], ListY(line)),
        source.At(right ? kRightValueX : kValueX, ListY(line)),
    });
}

// IsItemVisible relies on this order by number: rows 28-31 must stay bars 7 and 8, and rows 32-39
// bars 9-12.
constexpr auto kBarWritten = JoinRows(
    std::to_array<RowDraft>({
        Hdr(kLabelX, "Групп барграфов"_st, kHeaderY),                            // 0
        CountRoller(16),                                                         // 1
        Hdr(203, "Гр."_st, kHeaderY),                                            // 2
        HeaderFrame(),                                                           // 3
        FixedBox(0, 0, 0, 0), FixedBox(0, 0, 0, 0), FixedBox(0, 0, 0, 0),                 // 4-6: framed below
        Hdr(kLabelX, kName, kNameY), Text(0, 19).On(kBarCountRow).At(kValueX, kNameY),  // 7, 8
        Hdr(kLabelX, "Вид"_st, kOptionY),                                        // 9
        Menu(19, Bits(0, 1), kLayoutMenu).On(kBarCountRow).Act(kCommitRedraw).At(kValueX, kOptionY),  // 10
        HRuleAt(30, 636, kOptionY + 16),                                         // 11
        Hdr(kLabelX, "Столбцы 1-8: канал, регулятор"_st, kListHeadY),            // 12
        Hdr(kRightLabelX, "Столбцы 9-12"_st, kListHeadY),                        // 13
        FixedBox(0, 0, 0, 0),                                                       // 14: framed below
        NothingAt(kLabelX, ListY(0)),                                            // 15
    }),
    BarRows(0), BarRows(1), BarRows(2), BarRows(3), BarRows(4), BarRows(5), BarRows(6), BarRows(7),  // 16-31
    BarRows(8), BarRows(9), BarRows(10), BarRows(11),                            // 32-39
    std::to_array<RowDraft>({FixedBox(0, 0, 0, 0)}));                               // 40: framed below
// Unlike in the trend table, the box round bars 9-12 comes after them, in row 40. The pairs of
// label and source thus run without a gap from row 16 to row 39.
constexpr auto kBarDrafts = [] {
    auto rows = LayOutRows<CProgInterBarScr::kRowCount>(kBarWritten, kSettingsLayout, -1);
    FrameRows(rows, 4, 7, 10, 3);
    FrameRows(rows, 5, 12, 39, 4);
    FrameRows(rows, 6, 12, 39, 6);
    FrameRows(rows, 14, 16, 31, 2);
    FrameRows(rows, 40, 32, 39, 2);
    return rows;
}();
static_assert(RowTypesAre(kBarDrafts, kRowStatic,
                          "0, 2, 7, 9, 12-13, 15-16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38"));
static_assert(RowTypesAre(kBarDrafts, kRowBox, "3-6, 11, 14, 40"));
const RowTable<CProgInterBarScr::kRowCount> kBarRows(kBarDrafts);

// ---------------------------------------------------------------------------
// Grid screens

constexpr const char* kCellSizeTexts[] = {"мелкие"_st, "крупные"_st};
constexpr MenuOptions kCellSizeMenu{kCellSizeTexts};
constexpr int kGridCountRow = 1;
// Index of the cell size menu. Cells that exist only in the small layout refer to it through Off.
constexpr int kLargeCellsRow = 10;
constexpr int kCellColumn = 120;
constexpr int CellX(int k) { return 36 + kCellColumn * (k / 10); }
constexpr int CellY(int k) { return 136 + 18 * (k % 10); }
constexpr int kGridTop = 114;
constexpr int kGridBottom = 316;

// The static rows that label cells 0-49, in cell order.
constexpr int CellLabelRow(int k) { return k == 0 ? 27 : k <= 2 ? 37 + k : 77 + k; }

constexpr std::array<const char*, 50> kCellLabels = {
    "01"_st, "02"_st, "03"_st, "04"_st, "05"_st, "06"_st, "07"_st, "08"_st, "09"_st, "10"_st,
    "11"_st, "12"_st, "13"_st, "14"_st, "15"_st, "16"_st, "17"_st, "18"_st, "19"_st, "20"_st,
    "21"_st, "22"_st, "23"_st, "24"_st, "25"_st, "26"_st, "27"_st, "28"_st, "29"_st, "30"_st,
    "31"_st, "32"_st, "33"_st, "34"_st, "35"_st, "36"_st, "37"_st, "38"_st, "39"_st, "40"_st,
    "41"_st, "42"_st, "43"_st, "44"_st, "45"_st, "46"_st, "47"_st, "48"_st, "49"_st, "50"_st};

// Cells of the large layout: the first six rows of the first three columns.
constexpr bool IsLargeCell(int k) { return k < 30 && k % 10 < 6; }

// Rows are placed by number instead of being listed in order, because the labels and channels of
// the cells lie in separate ranges: channels in 28-37 and 40-79, labels in 27, 38-39 and 80-126.
constexpr auto kGridDrafts = [] {
    std::array<RowDraft, CProgInterAnalogScr::kRowCount> written{};
    const auto put = [&written](int r, const RowDraft& d) { written[static_cast<std::size_t>(r)] = d; };
    put(0, Hdr(kLabelX, "Экранов"_st, kHeaderY));
    put(1, Roller(0, kWholeByte, 8, ShowValue2, 2).Act(kCommitEnterAgain).At(kCountX, kHeaderY));
    put(2, Hdr(203, "Экр."_st, kHeaderY));
    put(3, HeaderFrame());
    put(4, FixedBox(0, 0, 0, 0));  // framed below
    put(5, FixedBox(32, kGridTop - 4, 5 * kCellColumn + 4, kGridBottom - kGridTop + 8));
    // Runs 2 pixels outside the box of row 5 on every side, which makes the grid's border double.
    put(6, FixedBox(30, kGridTop - 6, 5 * kCellColumn + 8, kGridBottom - kGridTop + 12));
    put(7, Hdr(kLabelX, kName, kNameY));
    put(8, Text(0, 19).On(kGridCountRow).At(kValueX, kNameY));
    put(9, Hdr(kLabelX, "Ячейки"_st, kOptionY));
    put(10, Menu(19, Bit(0), kCellSizeMenu).On(kGridCountRow).Act(kCommitRedraw).At(kValueX, kOptionY));
    put(11, HRuleAt(30, 636, kOptionY + 16));
    put(12, HRuleAt(34, 32 + 5 * kCellColumn, CellY(0) - 4));
    // Column separators, 4 pixels left of the cells they precede: c = 1 gives x 152, where the
    // cells start at 156.
    for (int c = 1; c < 5; ++c) put(12 + c, VRuleAt(32 + kCellColumn * c, kGridTop - 4, kGridBottom + 4));
    // Encloses the 18 cells for which IsLargeCell holds: three columns wide and six lines of 18
    // pixels high.
    put(17, FixedBox(34, CellY(0) - 2, 3 * kCellColumn - 4, 6 * 18 + 1));  // the large cells
    put(18, Hdr(kLabelX, "Ячейки: столбцы 1-5, строки 1-10"_st, 95));
    constexpr const char* kColumnTexts[5] = {"столбец 1"_st, "столбец 2"_st, "столбец 3"_st, "столбец 4"_st,
                                             "столбец 5"_st};
    // Cell 10 * c is the top cell of column c, so the heading follows the column's x position.
    for (int c = 0; c < 5; ++c) put(19 + c, Hdr(CellX(10 * c) + 4, kColumnTexts[c], kGridTop + 3));
    put(24, HRuleAt(30, 636, 110));
    put(25, FixedBox(0, 0, 0, 0));  // framed below
    put(26, FixedBox(0, 0, 0, 0));  // framed below
    put(127, FixedBox(0, 0, 0, 0));  // framed below
    for (int k = 0; k < 50; ++k) {
        put(CellLabelRow(k), Hdr(CellX(k), kCellLabels[static_cast<std::size_t>(k)], CellY(k)));
        // Two bytes per cell from offset 20, so the last cell, k = 49, is at 118.
        const RowDraft cell = Channel(20u + 2u * static_cast<unsigned>(k), 10, true);
        // Cells of the large layout depend only on the screen count, as both layouts use them. The
        // other 32 also hang on the cell size menu and drop out when large cells are chosen.
        // GetCellRow and CellLabelRow must never yield the same row, or the later put would
        // overwrite the earlier one.
        put(CProgInterAnalogScr::GetCellRow(k),
            (IsLargeCell(k) ? cell.On(kGridCountRow) : cell.Off(kLargeCellsRow)).At(CellX(k) + 20, CellY(k)));
    }
    auto rows = LayOutRows<CProgInterAnalogScr::kRowCount>(written, kSettingsLayout, -1);
    FrameRows(rows, 4, 7, 10, 3);
    FrameRows(rows, 25, 18, 18, 2);
    FrameRows(rows, 26, 7, 10, 5);
    FrameRows(rows, 127, 27, 126, 1);
    // A cell's label is not in the row next to it, so each pair is linked explicitly.
    for (int k = 0; k < 50; ++k) {
        const int cellRow = CProgInterAnalogScr::GetCellRow(k);
        LabelRows(rows, cellRow, cellRow, CellLabelRow(k));
    }
    return rows;
}();
static_assert(RowTypesAre(kGridDrafts, kRowStatic, "0, 2, 7, 9, 18-23, 27, 38-39, 80-126"));
static_assert(RowTypesAre(kGridDrafts, kRowBox, "3-6, 11-17, 24-26, 127"));
static_assert(RowTypesAre(kGridDrafts, kRowChannel, "28-37, 40-79"));
const RowTable<CProgInterAnalogScr::kRowCount> kGridRows(kGridDrafts);

}  // namespace

// ---------------------------------------------------------------------------
// CProgGroupScreen

int CProgGroupScreen::GetGroupCount() const {
    // GetCountByte is the byte offset of this screen's count within g_commonConfig, which lets one
    // base class serve three different counts.
    return reinterpret_cast<const uint8_t*>(&g_commonConfig)[GetCountByte()];
}

void* CProgGroupScreen::GetItemData(int row) {
    // The count is row 0 in the trend table and row 1 in the other two, so both rows are sent to
    // the common configuration; the one that is not the count is just its caption.
    if (row < 2) return reinterpret_cast<uint8_t*>(&g_commonConfig) + GetCountByte();
    return GetRecord();
}

unsigned CProgGroupScreen::GetItemDataSize(int row) {
    // The bytes left from the count to the end of the structure, matching the shifted pointer of
    // GetItemData. Without a record the size is 0, in step with the null pointer returned there.
    if (row < 2) return sizeof g_commonConfig - GetCountByte();
    return GetRecord() != nullptr ? GetRecordSize() : 0u;
}

void CProgGroupScreen::Draw(bool full) {
    // With a count of 0 there is no group to number. Otherwise the index, which starts at 0, is
    // shown from 1 on.
    if (GetGroupCount() != 0) {
        g_graphics.SetColours(9, 0);
        g_graphics.PutNumber3At(objectIndex_ + 1, 235, 34, kFontMedium);
    }
    CProgScrRoll::Draw(full);
}

// ---------------------------------------------------------------------------
// The three screens

const DialogItemDesc* CProgInterTrendScr::GetItem(int row) { return kTrendRows.Row(row); }
void* CProgInterTrendScr::GetRecord() const {
    // The limit is the size of the stored array, not the count set by the user. An index past it
    // gives null, which GetItemDataSize and IsItemVisible check for.
    return objectIndex_ < kTrendGroupCount ? &g_trendGroups[objectIndex_] : nullptr;
}
unsigned CProgInterTrendScr::GetRecordSize() const { return sizeof(TrendGroupConfig); }

const DialogItemDesc* CProgInterBarScr::GetItem(int row) { return kBarRows.Row(row); }
void* CProgInterBarScr::GetRecord() const {
    return objectIndex_ < kBarGroupCount ? &g_barGroups[objectIndex_] : nullptr;
}
unsigned CProgInterBarScr::GetRecordSize() const { return sizeof(BarGroupConfig); }

bool CProgInterBarScr::IsItemVisible(int row) {
    if (row < 0 || row >= GetItemCount()) return false;
    // The layout decides before any controlling row is looked at. Six bars hide rows 28-39 (bars
    // 7-12), eight bars hide rows 32-39 (bars 9-12), and both the label and the source of a bar
    // disappear.
    if (const auto* group = static_cast<const BarGroupConfig*>(GetRecord()); group != nullptr && row >= 2) {
        const unsigned layout = group->GetLayout();
        if (layout == 0 && row >= 28 && row <= 39) return false;
        if (layout == 1 && row >= 32 && row <= 39) return false;
    }
    const DialogItemDesc* desc = GetItem(row);
    // controllingRow holds the row number plus one, so that 0 can mean no controlling row.
    const int control = desc != nullptr ? desc->controllingRow : 0;
    const DialogItemDesc* controlling = control != 0 ? GetItem(control - 1) : nullptr;
    // Only rows that follow a bar source take the rule below; bar 1 and bars 9-12 hang on the
    // count or the layout menu and are left to the base class.
    if (controlling == nullptr || controlling->type != kRowChannel) return CProgScrRoll::IsItemVisible(row);
    // After a bar source: active unless that source is a loop shown as a
    // cascade pair, which takes this bar as well.
    const uint32_t value = GetItemChannel(controlling, GetRowRecord(control - 1));
    // 0 means that no source is chosen. It has to be caught before the subtraction, which would
    // wrap round in the unsigned type.
    if (value == 0) return true;
    const uint32_t object = value - 1;
    // Loops take the eight numbers from kFlatFirstOutput on; any other source is a single channel
    // and leaves the next bar free.
    if (object < kFlatFirstOutput || object >= kFlatFirstOutput + 8u) return true;
    const CBaseControl* loop = GetLoop(object - kFlatFirstOutput);
    return loop == nullptr || !loop->HasCascadeLoop();
}

const DialogItemDesc* CProgInterAnalogScr::GetItem(int row) { return kGridRows.Row(row); }
void* CProgInterAnalogScr::GetRecord() const {
    return objectIndex_ < kGridScreenCount ? &g_gridScreens[objectIndex_] : nullptr;
}
unsigned CProgInterAnalogScr::GetRecordSize() const { return sizeof(GridScreenConfig); }
