/*
 * Builds the row tables of a control loop's settings screen at compile time, then decides for a
 * given row which record it edits and whether it can be seen or selected. The tables share a
 * 107-row block (the auxiliary one swaps a single menu); a cascade main loop appends 41 rows and a
 * plain main loop 32. CProgControl asks GetLoopKind afresh whenever it needs a table, so a changed
 * loop switches tables at once. Row numbers tie everything together: tables, controlling rows,
 * visibility and access rules use the same ones. NormaliseRecord fits the flags to the available
 * outputs on construction and after each commit.
 */
#include "display/loop_settings_screens.h"

#include <array>

#include "core/control_loops.h"
#include "core/general_settings.h"
#include "core/pulse_outputs.h"
#include "core/status_bytes.h"
#include "display/channel_settings_rows.h"
#include "display/char_table.h"
#include "display/graphics.h"
#include "display/placed_rows.h"

namespace {

// Three columns: labels of up to 12 characters.
constexpr RowLayout kLoopLayout = {{28, 232, 436}, 3, 200, 40, 14, 13, 478};
// Must equal the third entry of kLoopLayout.columnX: ThirdColumnBottom finds the column's rows by
// it and the tails are placed from it.
constexpr int kThirdColumn = 436;

// ---------------------------------------------------------------------------
// Texts

constexpr const char* kHeading = "Регулятор"_st;
constexpr const char* kOn = "Контур вкл."_st;
constexpr const char* kCascade = "Каскад"_st;
constexpr const char* kInputSetpoint = "Зад. с входа"_st;
constexpr const char* kRetain = "Сохранение"_st;
constexpr const char* kRemoteFromManual = "Дист.из ручн"_st;
constexpr const char* kKeepSetpoint = "Держать зад."_st;
constexpr const char* kOutputHeading = "Выход"_st;
constexpr const char* kDiscrete = "Дискретный"_st;
constexpr const char* kDerivative = "Д-составл."_st;
constexpr const char* kOutputKind = "Вид выхода"_st;
constexpr const char* kPv = "Вход PV"_st;
constexpr const char* kFilter = "Фильтр, с"_st;
constexpr const char* kSetpointHeading = "Задание"_st;
constexpr const char* kEditStep = "Шаг задания"_st;
constexpr const char* kRemoteLoop = "Удал. контур"_st;
constexpr const char* kSource = "Источник"_st;
constexpr const char* kSourceChannel = "Канал зад."_st;
constexpr const char* kOutputLow = "Выход мин %"_st;
constexpr const char* kOutputHigh = "Выход макс %"_st;
constexpr const char* kOwnLimits = "Свои пределы"_st;
constexpr const char* kSetpointLow = "Задание мин"_st;
constexpr const char* kSetpointHigh = "Задание макс"_st;
constexpr const char* kCurrentOutput = "Токовый вых."_st;
constexpr const char* kSpan = "Корр.наклона"_st;  // byte 40: the current output's span
constexpr const char* kZero = "Корр. нуля"_st;    // byte 41: its zero
constexpr const char* kTrendPeriod = "Период тренд"_st;
constexpr const char* kPulseOutput = "Выход больше"_st;
constexpr const char* kLessOutput = "Выход меньше"_st;
constexpr const char* kPosition = "Датчик полож"_st;
constexpr const char* kMinPulse = "Мин.импульс%"_st;
constexpr const char* kMaxPulse = "Макс.имп. %"_st;
constexpr const char* kThirdHeading = "Третий выход"_st;
constexpr const char* kThirdOutput = "Выход"_st;
constexpr const char* kThirdPulse = "Импульс, с"_st;
constexpr const char* kSwitchesHeading = "Концевики"_st;
constexpr const char* kUpper = "Открыт"_st;
constexpr const char* kLower = "Закрыт"_st;
constexpr const char* kPeriods = "Периодов/час"_st;
constexpr const char* kDriveHeading = "Привод"_st;
constexpr const char* kTravelUnit = "Время в 5 с"_st;
constexpr const char* kTravel = "Время хода"_st;
constexpr const char* kTuningHeading = "Настройка"_st;
constexpr const char* kA1 = "A1"_st;
constexpr const char* kB1 = "B1"_st;
constexpr const char* kC1 = "C1"_st;
constexpr const char* kD1 = "D1"_st;
constexpr const char* kA2 = "A2"_st;
constexpr const char* kB2 = "B2"_st;
constexpr const char* kC2 = "C2"_st;
constexpr const char* kD2 = "D2"_st;
constexpr const char* kParameterSet = "Набор"_st;
constexpr const char* kSet1 = "Набор 1"_st;
constexpr const char* kSet2 = "Набор 2"_st;
constexpr const char* kOuterHeading = "Внешний контур"_st;
constexpr const char* kNonlinear = "Нелинейность"_st;
constexpr const char* kThreshold1 = "Порог 1"_st;
constexpr const char* kThreshold2 = "Порог 2"_st;
constexpr const char* kNegativeGain = "Усил. ош<0"_st;
constexpr const char* kModes12 = "Режимы 1, 2"_st;
constexpr const char* kAltB = "B нелин."_st;
constexpr const char* kAltC = "C нелин."_st;
constexpr const char* kRemoteHeading = "Удал. задание"_st;
constexpr const char* kRatio = "Отношение"_st;
constexpr const char* kAuxPv = "Вход PV доп."_st;
constexpr const char* kAuxEditStep = "Шаг доп."_st;
constexpr const char* kAuxLimits = "Пределы доп."_st;
constexpr const char* kAuxLow = "Мин. доп."_st;
constexpr const char* kAuxHigh = "Макс. доп."_st;

// Nine characters, the same as the PutSpaces(9) in CProgControl::Draw that wipes the notice once
// the loop is configured; the two widths must change together.
constexpr auto kNotConfigured = PadDisplayText<9>("не готов!"_dt);

constexpr const char* kNoYesTexts[] = {"нет"_st, "да"_st};
constexpr MenuOptions kNoYesMenu{kNoYesTexts};
constexpr const char* kEditStepTexts[] = {"авто"_st, "0,01"_st, "0,1"_st, "1"_st, "10"_st, "100"_st};
constexpr MenuOptions kEditStepMenu{kEditStepTexts};
constexpr const char* kSourceTexts[] = {"своё"_st, "канал"_st, "программа"_st, "вычисл."_st};
constexpr MenuOptions kSourceMenu{kSourceTexts};
// An auxiliary loop has no evaluated-channel source.
constexpr const char* kAuxSourceTexts[] = {"своё"_st, "канал"_st, "программа"_st};
// The first three texts stand in the same order as in kSourceTexts, so a given position means the
// same source on the auxiliary and the main screens.
constexpr MenuOptions kAuxSourceMenu{kAuxSourceTexts};
constexpr const char* kTrendPeriodTexts[] = {"0,5 с"_st, "1 с"_st,  "2 с"_st,   "5 с"_st,
                                             "10 с"_st,  "30 с"_st, "1 мин"_st, "5 мин"_st};
constexpr MenuOptions kTrendPeriodMenu{kTrendPeriodTexts};
constexpr const char* kSetTexts[] = {"набор 1"_st, "набор 2"_st};
constexpr MenuOptions kSetMenu{kSetTexts};
constexpr const char* kNonlinearTexts[] = {"нет"_st, "зона"_st, "прогноз"_st, "асимметр."_st};
constexpr MenuOptions kNonlinearMenu{kNonlinearTexts};
constexpr const char* kRatioTexts[] = {"деление"_st, "умножение"_st};
constexpr MenuOptions kRatioMenu{kRatioTexts};

// Padded to the longest name, so that a shorter one drawn in its place leaves no letters of the
// longer one behind.
constexpr auto kOutputKindTexts = std::array{
    PadDisplayText<8>("шаговый"_dt),
    PadDisplayText<8>("прямой"_dt),
    PadDisplayText<8>("обратный"_dt),
};

// ---------------------------------------------------------------------------
// Display forms

// The output kind; a loop without discrete outputs (byte 0, the row's own
// byte) cannot be a step controller.
bool ShowOutputKind(uint8_t* value, const uint8_t* recordByte) {
    // Reports whether *value was replaced, so the caller can tell that the form corrected it.
    // NormaliseRecord applies the same rule to the stored flags.
    bool changed = false;
    // Without a record byte the discrete-output bit cannot be read, so the value is left as it is.
    if (*value == LoopConfig::kStep && recordByte != nullptr && (*recordByte & 0x04) == 0) {
        *value = LoopConfig::kDirect;
        changed = true;
    }
    // The kind is a two-bit field and can hold 3, for which there is no text; the first text is
    // shown then instead of reading past the array.
    g_graphics.PutString(kOutputKindTexts[*value < 3 ? *value : 0].c_str(), kFontMedium, false);
    return changed;
}

// 0-3 as one digit, one based.
bool ShowDigitPlusOne(uint8_t* value, const uint8_t*) {
    // A stored 0 shows as 1 and a stored 3 as 4. The mask keeps the result between '1' and '8', a
    // single digit even when the byte holds something larger.
    g_graphics.PutChar(static_cast<uint8_t>('1' + (*value & 7)), kFontMedium, false);
    return false;
}

bool ShowThreeDigits(uint8_t* value, const uint8_t*) {
    g_graphics.PutNumber3(*value, kFontMedium);
    return false;
}

bool ShowTenthsOfSecond(uint8_t* value, const uint8_t*) {
    g_graphics.PutTimeOrTenths(*value, false, false, kFontMedium);
    return false;
}

// The travel time as minutes:seconds; five seconds a unit while byte 51
// bit 2 is set (seven bytes after the row's byte 44).
bool ShowTravelTime(uint8_t* value, const uint8_t* recordByte) {
    // Reading seven bytes on is only right for a row bound to byte 44 (44 + 7 = 51); this form
    // cannot be reused for a row at another offset.
    const bool x5 = recordByte != nullptr && (recordByte[7] & 0x04) != 0;
    // A byte of 30 gives 00:30 in single seconds and 150 s, or 02:30, in five-second units. The
    // largest, 255 * 5 = 1275 s, is 21:15, so two digits of minutes are enough.
    const int seconds = *value * (x5 ? 5 : 1);
    g_graphics.PutNumber2(seconds / 60, kFontMedium, false);
    g_graphics.PutChar(':', kFontMedium, false);
    g_graphics.PutNumber2(seconds % 60, kFontMedium, false);
    return false;
}

// ---------------------------------------------------------------------------
// Rows 0-106

constexpr RowDraft Filter() { return Roller(1, kWholeByte, 25, ShowAveraging, kAveragingChars); }
// This and the builders below serve the common rows and the tails alike. The byte offset is the
// same in both; which loop's record it lands in is decided later by GetItemData from the row
// number.
constexpr RowDraft EditStep() { return Menu(51, Bits(3, 5), kEditStepMenu); }
constexpr RowDraft OwnLimits() { return Check(76, 1).Act(kCommitRedraw); }
// Byte 45 has two uses: the remote loop's number here and the minimum pulse in row 60.
// IsItemVisible keeps them apart: with an external PV it hides rows 53-106, otherwise rows 29 and
// 30, so the two editors are not on display together.
constexpr RowDraft RemoteLoopIndex() { return Roller(45, kWholeByte, 3, ShowDigitPlusOne, 1); }
constexpr RowDraft ParameterSetMenu() { return Menu(50, Bit(0), kSetMenu).Act(kCommitRedraw); }
constexpr RowDraft Correction(unsigned offset) {
    return Roller(offset, kWholeByte, 198, ShowCorrection, kCorrectionChars);
}

// The entries are in row-number order, and the numbers in the margin are the ones that On(),
// Off(), the tails and the methods below refer to. Gap() and Col() only steer the layout and take
// no number. Rows 14 and 15 are placed at 0, 0 for now, because their frame depends on where the
// rows after them end up.
constexpr auto kCommonDrafts = [] {
    // Rows 46 and 54 both edit byte 47, as the current output's channel or as the pulse output's.
    // Row 17 separates them: the first belongs to its "no", the second to its "yes", so their
    // Off(17) and On(17) conditions must stay opposite.
    auto rows = LayOutRows<107>(
        std::to_array<RowDraft>({
            Hdr(51, kHeading, 15),                                                        // 0
            Lbl(kOn), Check(0, 4).Act(kCommitRedraw),                                     // 1, 2
            Lbl(kCascade), Check(0, 0).Act(kCommitRebuild),                               // 3, 4
            Lbl(kInputSetpoint), Check(76, 2).Act(kCommitRebuild),                        // 5, 6
            Lbl(kRetain), Check(0, 7),                                                    // 7, 8
            Lbl(kRemoteFromManual), Check(76, 0).Act(kCommitRedraw),                      // 9, 10
            Lbl(kKeepSetpoint), Check(76, 4),                                             // 11, 12
            Head(kOutputHeading), Box().At(0, 0), Box().At(0, 0), Gap(),                  // 13-15
            Lbl(kDiscrete), Menu(0, Bit(2), kNoYesMenu).Act(kCommitRedraw),               // 16, 17
            Lbl(kDerivative), Menu(0, Bit(3), kNoYesMenu).Act(kCommitRedraw),             // 18, 19
            Lbl(kOutputKind), Roller(0, Bits(5, 6), 2, ShowOutputKind, 8).Act(kCommitRedraw),  // 20, 21
            Lbl(kPv), Channel(38, 3, true).Act(kCommitRedraw),                            // 22, 23
            Lbl(kFilter), Filter(), Gap(),                                                // 24, 25
            Head(kSetpointHeading), Lbl(kEditStep), EditStep(),                           // 26-28
            Lbl(kRemoteLoop), RemoteLoopIndex().On(23).Act(kCommitRedraw),                // 29, 30
            Lbl(kSource), Menu(51, Bits(0, 1), kSourceMenu).Act(kCommitRedraw),           // 31, 32
            Lbl(kSourceChannel), Channel(2, 3, false).On(32).Act(kCommitRedraw),          // 33, 34
            Lbl(kOutputLow), Float(20, 4, false),                                         // 35, 36
            Lbl(kOutputHigh), Float(24, 4, false),                                        // 37, 38
            Lbl(kOwnLimits), OwnLimits(),                                                 // 39, 40
            Lbl(kSetpointLow), Float(68, 7, false).On(40),                                // 41, 42
            Lbl(kSetpointHigh), Float(72, 7, false).On(40),                               // 43, 44
            Col(),
            Lbl(kCurrentOutput), Channel(47, 11, true).Off(17).Act(kCommitRedraw),       // 45, 46
            Lbl(kSpan), Correction(40).Off(17),                                           // 47, 48
            Lbl(kZero), Correction(41).Off(17),                                           // 49, 50
            Lbl(kTrendPeriod), Menu(42, kWholeByte, kTrendPeriodMenu),                    // 51, 52
            Lbl(kPulseOutput), Channel(47, 14, true).On(17).Act(kCommitRedraw),          // 53, 54
            Lbl(kLessOutput), Channel(48, 14, true).Off(21).Act(kCommitRedraw),          // 55, 56
            Lbl(kPosition), Channel(36, 3, true).Off(21),                                 // 57, 58
            Lbl(kMinPulse), Roller(45, kWholeByte, 100, ShowThreeDigits, 3).On(17),       // 59, 60
            Empty(), Lbl(kMaxPulse), Roller(46, kWholeByte, 100, ShowThreeDigits, 3).On(17),  // 61-63
            Head(kThirdHeading), Lbl(kThirdOutput), Channel(49, 14, true).Off(21).Act(kCommitRedraw),  // 64-66
            Lbl(kThirdPulse), Roller(43, kWholeByte, 255, ShowTenthsOfSecond, 5).On(66),  // 67, 68
            Head(kSwitchesHeading), Lbl(kUpper), Channel(32, 12, true).Off(21),           // 69-71
            Lbl(kLower), Channel(34, 12, true).Off(21),                                   // 72, 73
            Lbl(kPeriods), Float(28, 4, false).On(17),                                    // 74, 75
            Head(kDriveHeading), Empty(), Lbl(kTravelUnit),
            Menu(51, Bit(2), kNoYesMenu).Off(21).Act(kCommitRedraw),                      // 76-79
            Lbl(kTravel), Roller(44, kWholeByte, 255, ShowTravelTime, 5).Off(21),         // 80, 81
            Col(),
            Head(kTuningHeading), Empty(), Empty(), Lbl(kA1), Float(60, 6, true),         // 82-86
            Lbl(kB1), Float(4, 5, false),                                                 // 87, 88
            Lbl(kC1), Float(12, 5, false),                                                // 89, 90
            Empty(), Lbl(kD1), Float(52, 5, true).On(19),                                 // 91-93
            Lbl(kParameterSet), ParameterSetMenu(),                                       // 94, 95
            Empty(), Lbl(kA2), Float(64, 6, true),                                        // 96-98
            Lbl(kB2), Float(8, 5, false),                                                 // 99, 100
            Lbl(kC2), Float(16, 5, false),                                                // 101, 102
            Empty(), Lbl(kD2), Float(56, 5, true).On(19),                                 // 103-105
            Empty(),                                                                      // 106
        }),
        kLoopLayout, 2);
    // The output group's frame: rows 16-25.
    int top = 1000, bottom = 0;
    // Finds the highest and lowest line of the group from the finished layout, so the frame
    // follows if rows above it are added or moved. Rows 14 and 15 must stay out of the range:
    // still at y 0, they would pull the top to 0.
    for (int r = 16; r <= 25; ++r) {
        top = rows[r].row.y < top ? rows[r].row.y : top;
        bottom = rows[r].row.y > bottom ? rows[r].row.y : bottom;
    }
    // The frame starts 3 above the first line and is bottom + 18 - top high, so it ends 15 below
    // the top of the last line, leaving room for that line's text.
    PlaceDoubleFrame(rows[14].row, rows[15].row, kLoopLayout.columnX[0], top - 3, kLoopLayout.columnWidth,
                     bottom + 18 - top);
    return rows;
}();
// Pins which row numbers are plain text. An entry slipped into the list that shifts this pattern
// stops the build, instead of silently moving the numbers that IsItemVisible, CanSelectCurrent and
// the controlling rows depend on.
static_assert(RowTypesAre(kCommonDrafts, kRowStatic,
                          "0-1, 3, 5, 7, 9, 11, 13, 16, 18, 20, 22, 24, 26-27, 29, 31, 33, 35, 37, 39, 41, 43, 45,"
                          "47, 49, 51, 53, 55, 57, 59, 61-62, 64-65, 67, 69-70, 72, 74, 76-78, 80, 82-85, 87, 89,"
                          "91-92, 94, 96-97, 99, 101, 103-104, 106"));
static_assert(RowTypesAre(kCommonDrafts, kRowBox, "14-15"));

// The lowest line the common rows use in the third column.
constexpr int ThirdColumnBottom() {
    int bottom = 0;
    // The x position is only the low 12 bits of xField; the bits above carry flags such as the
    // 0x8000 set in Tail, and would make a row of the first column pass for the third. Rows of no
    // width and frames are skipped, since they occupy no text line.
    for (const RowDraft& d : kCommonDrafts)
        if ((d.row.xField & 0x0FFF) >= kThirdColumn && d.row.width > 0 && d.row.type != kRowBox && d.row.y > bottom)
            bottom = d.row.y;
    return bottom;
}
// One line below the last common row of the column, plus a gap of 8. It is derived from the table,
// so both tails move down by themselves when that column grows.
constexpr int kTailTop = ThirdColumnBottom() + kLoopLayout.pitch + 8;

// The auxiliary loop's setpoint source has three options.
constexpr auto kAuxDrafts = [] {
    // Starts from a full copy of the common rows and exchanges only row 32, so the row numbers
    // stay valid for the auxiliary loop too.
    auto rows = kCommonDrafts;
    RowDraft source = Menu(51, Bits(0, 1), kAuxSourceMenu).Act(kCommitRedraw);
    // The new menu has not been through LayOutRows and has no place yet. It keeps its own flag
    // bits and takes the x position, line and label link of the row it replaces.
    source.row.xField = static_cast<uint16_t>((source.row.xField & 0xF000) | (rows[32].row.xField & 0x0FFF));
    source.row.y = rows[32].row.y;
    source.row.labelRow = rows[32].row.labelRow;
    // One-based, so 3 means row 2, the switched-on box; the same value as kOnRow, which is
    // declared further down.
    source.row.controllingRow = 3;
    rows[32] = source;
    return rows;
}();

// ---------------------------------------------------------------------------
// Rows from 107: fields first, their labels after them. Each line of the
// tail's column is a field with its label, or a heading.

struct TailLine {
    int field;  // row, -1 none
    int label;  // row of its label, or of the heading
};

// Walks the lines from kTailTop downwards, one pitch each, and gives a label and its field the
// same y. The arrays begin at screen row 107, hence the subtraction: row 135 is element 28. The
// order on screen thus comes from the list of lines alone, independent of the row numbers.
template <std::size_t N, std::size_t L>
constexpr void PlaceTail(std::array<RowDraft, N>& rows, const TailLine (&lines)[L]) {
    int y = kTailTop;
    for (const TailLine& line : lines) {
        if (line.label >= 0) {
            RowDraft& label = rows[static_cast<std::size_t>(line.label - 107)];
            label = label.At(kThirdColumn + 4, y);
        }
        if (line.field >= 0) {
            RowDraft& field = rows[static_cast<std::size_t>(line.field - 107)];
            // The field begins after room for labelChars characters of 8 each, so the fields line
            // up whatever the length of their labels.
            const RowDraft placed = field.At(kThirdColumn + 4 + 8 * kLoopLayout.labelChars, y);
            field = placed;
            // Label links are one-based: the line {107, 135} stores 136 in row 107. A line with a
            // field therefore needs a label as well; with -1 the link would become 0.
            field.row.labelRow = static_cast<uint8_t>(line.label + 1);
        }
        y += kLoopLayout.pitch;
    }
    // y already stands one pitch below the last line, so the test requires that line to fit in its
    // full height. The tails are constants, so an overlong list shows up in the build and not on
    // the display.
    if (y > kLoopLayout.bottom) row_detail::TableError("the loop's rows run past the screen");
    // Rows that show nothing stand at the column's top.
    for (RowDraft& d : rows)
        if ((d.row.xField & 0x0FFF) == 0) d = d.At(kThirdColumn + 4, kTailTop);
}

// A row of the tail with its 1-based controlling row (0 none).
constexpr RowDraft Tail(RowDraft d, int control, bool whenOff = false) {
    // Takes the one-based number directly, unlike On() and Off() in the common rows, which are
    // given the row's own number: On(40) there, but 113 here for row 112. With whenOff the row
    // depends on its controlling row being clear.
    d.row.controllingRow = static_cast<uint8_t>(control);
    if (whenOff) d.row.xField = static_cast<uint16_t>(d.row.xField | 0x8000);
    return d;
}

// Row numbers below are the screen's; controlling rows 1-based (3: the
// loop's switched-on box).
constexpr int kOnRow = 3;

// Element i is screen row 107 + i. All of these rows edit the other loop of the pair, at the same
// offsets as the common rows: on the screen of loop 2, row 36 edits byte 20 of loop 2 and row 107
// byte 20 of loop 3. The kOnRow condition still looks at this screen's own loop.
constexpr auto kCascadeTail = [] {
    std::array<RowDraft, 41> r{};
    r[0] = Tail(Float(20, 4, false), kOnRow);                         // 107
    r[1] = Tail(Float(24, 4, false), kOnRow);                         // 108
    r[2] = Tail(Channel(38, 3, true).Act(kCommitRedraw), kOnRow);     // 109
    r[3] = Tail(Filter(), kOnRow);                                    // 110
    r[4] = Tail(EditStep(), kOnRow);                                  // 111
    r[5] = Tail(OwnLimits(), kOnRow);                                 // 112
    // 113 is row 112 counted from one, the partner's own-limits box just above; row 40 plays this
    // part for the screen's own loop.
    r[6] = Tail(Float(68, 7, false), 113);                            // 113
    r[7] = Tail(Float(72, 7, false), 113);                            // 114
    r[8] = Tail(RemoteLoopIndex().Act(kCommitRedraw), kOnRow);        // 115
    r[9] = Tail(ParameterSetMenu(), kOnRow);                          // 116
    r[10] = Tail(Float(60, 6, true), kOnRow);                         // 117
    r[11] = Tail(Float(4, 5, false), kOnRow);                         // 118
    r[12] = Tail(Float(12, 5, false), kOnRow);                        // 119
    r[13] = Tail(Float(64, 6, true), kOnRow);                         // 120
    r[14] = Tail(Float(8, 5, false), kOnRow);                         // 121
    r[15] = Tail(Float(16, 5, false), kOnRow);                        // 122
    // Rows 123 and 124 are the two outlines of the frame round the whole tail; they get their
    // place after PlaceTail, at the end.
    r[16] = Box();                                                    // 123
    r[17] = Box();                                                    // 124
    r[18] = Head(kOuterHeading);                                      // 125
    r[19] = Lbl(kFilter);                                             // 126
    r[20] = Lbl(kParameterSet);                                       // 127
    r[21] = Empty();                                                  // 128
    r[22] = Lbl(kA1);                                                 // 129
    r[23] = Lbl(kB1);                                                 // 130
    r[24] = Lbl(kC1);                                                 // 131
    r[25] = Lbl(kA2);                                                 // 132
    r[26] = Lbl(kB2);                                                 // 133
    r[27] = Lbl(kC2);                                                 // 134
    r[28] = Lbl(kOutputLow);                                          // 135
    r[29] = Lbl(kOutputHigh);                                         // 136
    r[30] = Lbl(kPv);                                                 // 137
    r[31] = Head(kSet1);                                              // 138
    r[32] = Head(kSet2);                                              // 139
    // Rows 140-142, like 128, show nothing and only hold their numbers, so that the labels from
    // 143 on keep the ones used in kLines and IsItemVisible.
    r[33] = Empty();                                                  // 140
    r[34] = Empty();                                                  // 141
    r[35] = Empty();                                                  // 142
    r[36] = Lbl(kRemoteLoop);                                         // 143
    r[37] = Lbl(kEditStep);                                           // 144
    r[38] = Lbl(kOwnLimits);                                          // 145
    r[39] = Lbl(kSetpointLow);                                        // 146
    r[40] = Lbl(kSetpointHigh);                                       // 147
    // Top to bottom as displayed; -1 marks a heading without a field. There are 19 lines, and the
    // frame height below is written as 19 pitches, so adding or removing a line means changing
    // that number too.
    constexpr TailLine kLines[] = {
        {-1, 125},  {107, 135}, {108, 136}, {109, 137}, {110, 126}, {111, 144}, {112, 145},
        {113, 146}, {114, 147}, {115, 143}, {116, 127}, {-1, 138},  {117, 129}, {118, 130},
        {119, 131}, {-1, 139},  {120, 132}, {121, 133}, {122, 134},
    };
    // Rows not named in kLines, the two boxes among them, are still at x 0 and are put at the top
    // of the column here; the boxes then get their real place and size from PlaceDoubleFrame.
    PlaceTail(r, kLines);
    // A double frame round the partner's rows.
    PlaceDoubleFrame(r[16].row, r[17].row, kThirdColumn, kTailTop - 3, kLoopLayout.columnWidth,
                     19 * kLoopLayout.pitch + 3);
    return r;
}();

// Element i is screen row 107 + i again, but here the tail is split: IsPartnerRow gives rows up to
// 127 to this loop and those from 128 to the other loop of the pair. Moving a field across that
// border changes whose record it edits.
constexpr auto kMainTail = [] {
    std::array<RowDraft, 32> r{};
    r[0] = Tail(Menu(100, kWholeByte, kNonlinearMenu).Act(kCommitRedraw), 20, true);  // 107: with row 19 clear
    r[1] = Box();                                                                  // 108
    r[2] = Box();                                                                  // 109
    // 108 is row 107 counted from one: the parameters hang on the mode menu. IsItemVisible narrows
    // them further, to row 112 in mode 3 and to the others in the remaining modes.
    r[3] = Tail(Float(92, 5, false), 108);                                         // 110
    r[4] = Tail(Float(96, 5, false), 108);                                         // 111
    r[5] = Tail(Float(88, 6, true), 108);                                          // 112
    r[6] = Tail(Float(80, 5, false), 108);                                         // 113
    r[7] = Tail(Float(84, 5, false), 108);                                         // 114
    r[8] = Lbl(kNonlinear);                                                        // 115
    r[9] = Lbl(kThreshold1);                                                       // 116
    r[10] = Lbl(kThreshold2);                                                      // 117
    r[11] = Lbl(kNegativeGain);                                                    // 118
    r[12] = Lbl(kAltB);                                                            // 119
    r[13] = Lbl(kAltC);                                                            // 120
    r[14] = Head(kModes12);                                                        // 121
    r[15] = Box();                                                                 // 122
    r[16] = Head(kRemoteHeading);                                                  // 123
    r[17] = Box();                                                                 // 124
    r[18] = Lbl(kSourceChannel);                                                   // 125
    // Edits byte 2 of this loop's own record, the same setting as row 34 among the common rows; 7
    // is the input-setpoint box in row 6.
    r[19] = Tail(Channel(2, 3, false), 7);                                         // 126: with row 6 set
    r[20] = Lbl(kRatio);                                                           // 127
    // The first row that goes to the other loop's record, although the box that controls it, row
    // 6, belongs to this one.
    r[21] = Tail(Menu(76, Bit(3), kRatioMenu), 7);                                 // 128
    r[22] = Lbl(kAuxPv);                                                           // 129
    r[23] = Tail(Channel(38, 3, true), kOnRow);                                    // 130
    // From here the limits follow the partner's own box: 135 is row 134 counted from one.
    r[24] = Lbl(kAuxEditStep);                                                     // 131
    r[25] = Tail(EditStep(), kOnRow);                                              // 132
    r[26] = Lbl(kAuxLimits);                                                       // 133
    r[27] = Tail(OwnLimits(), kOnRow);                                             // 134
    r[28] = Lbl(kAuxLow);                                                          // 135
    r[29] = Tail(Float(68, 7, false), 135);                                        // 136
    r[30] = Lbl(kAuxHigh);                                                         // 137
    r[31] = Tail(Float(72, 7, false), 135);                                        // 138
    constexpr TailLine kLines[] = {
        {107, 115}, {110, 116}, {111, 117}, {112, 118}, {-1, 121},  {113, 119}, {114, 120}, {-1, 123},
        {126, 125}, {128, 127}, {130, 129}, {132, 131}, {134, 133}, {136, 135}, {138, 137},
    };
    PlaceTail(r, kLines);
    // The non-linear rows framed; lines over and under the remote rows.
    PlaceDoubleFrame(r[1].row, r[2].row, kThirdColumn, kTailTop + kLoopLayout.pitch - 3, kLoopLayout.columnWidth,
                     6 * kLoopLayout.pitch + 3);
    for (int i : {15, 17}) {
        DialogItemDesc& line = r[static_cast<std::size_t>(i)].row;
        line.xField = static_cast<uint16_t>(kThirdColumn);
        line.y = static_cast<uint16_t>(kTailTop + (i == 15 ? 7 : 15) * kLoopLayout.pitch - 1);
        line.width = static_cast<uint16_t>(kLoopLayout.columnWidth);
        line.height = 0;
    }
    return r;
}();

// 107 + 41 = 148 rows here and 107 + 32 = 139 for the main loop, the sizes given to the RowTable
// objects below.
constexpr auto kCascadeDrafts = JoinRows(kCommonDrafts, kCascadeTail);
constexpr auto kMainDrafts = JoinRows(kCommonDrafts, kMainTail);
static_assert(RowTypesAre(kCascadeDrafts, kRowStatic,
                          "0-1, 3, 5, 7, 9, 11, 13, 16, 18, 20, 22, 24, 26-27, 29, 31, 33, 35, 37, 39, 41, 43, 45,"
                          "47, 49, 51, 53, 55, 57, 59, 61-62, 64-65, 67, 69-70, 72, 74, 76-78, 80, 82-85, 87, 89,"
                          "91-92, 94, 96-97, 99, 101, 103-104, 106, 125-147"));
static_assert(RowTypesAre(kCascadeDrafts, kRowBox, "14-15, 123-124"));
// In the main tail labels and fields alternate from row 125 on, so this list also catches a label
// and its field being swapped.
static_assert(RowTypesAre(kMainDrafts, kRowStatic,
                          "0-1, 3, 5, 7, 9, 11, 13, 16, 18, 20, 22, 24, 26-27, 29, 31, 33, 35, 37, 39, 41, 43, 45,"
                          "47, 49, 51, 53, 55, 57, 59, 61-62, 64-65, 67, 69-70, 72, 74, 76-78, 80, 82-85, 87, 89,"
                          "91-92, 94, 96-97, 99, 101, 103-104, 106, 115-121, 123, 125, 127, 129, 131, 133, 135, 137"));
static_assert(RowTypesAre(kMainDrafts, kRowBox, "14-15, 108-109, 122, 124"));

// The three sizes are repeated as plain numbers in GetItemCount; a table that grows or shrinks
// needs both places changed.
const RowTable<107> kAuxRows(kAuxDrafts);
const RowTable<148> kCascadeRows(kCascadeDrafts);
const RowTable<139> kMainRows(kMainDrafts);

bool Listed(const char* list, int row) { return row_detail::Listed(list, row); }

}  // namespace

// Takes the kind as a parameter and looks at no loop, so a table can be read without a screen or a
// configured loop. An unknown kind gives null.
const DialogItemDesc* GetLoopRow(int kind, int row) {
    switch (kind) {
    case CProgControl::kAuxiliary: return kAuxRows.Row(row);
    case CProgControl::kCascadeMain: return kCascadeRows.Row(row);
    case CProgControl::kMain: return kMainRows.Row(row);
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// CProgControl

CProgControl::CProgControl(uint8_t objectIndex, CProgMode* owner) : CProgScrRoll(objectIndex, owner) {
    // Done here, in the key step that builds the screen, and not while
    // drawing: the loop step reads the record between passes only.
    NormaliseRecord();
}

// A missing loop counts as auxiliary, which selects the shortest table, the one without rows of a
// partner. The later test for a cascade is thus only reached with an existing main loop.
int CProgControl::GetLoopKind() const {
    const CBaseControl* loop = GetLoop(objectIndex_);
    if (loop == nullptr || loop->IsAuxiliary()) return kAuxiliary;
    return loop->HasCascadeLoop() ? kCascadeMain : kMain;
}

// With no analog outputs the loop is forced to discrete ones, also when there are no PWM outputs
// either, because that test comes first. With analog but no PWM outputs it is forced off them, and
// with both the user's choice stands. The result tells whether the flags changed.
bool CProgControl::NormaliseRecord() {
    LoopConfig* c = GetLoopConfig(objectIndex_);
    if (c == nullptr) return false;
    const uint8_t before = c->flags;
    if (CountAnalogOutputs() == 0) c->SetDiscreteOutputs(true);
    else if (CountPwmOutputs() == 0) c->SetDiscreteOutputs(false);
    // Comes after the output choice because it reads its result: a loop just taken off discrete
    // outputs must also lose the step kind. Only bits 5 and 6, the field of row 21, are rewritten;
    // the other flags stay.
    if (!c->HasDiscreteOutputs() && c->GetOutputKind() == LoopConfig::kStep)
        c->flags = static_cast<uint8_t>((c->flags & ~0x60u) | (LoopConfig::kDirect << 5));
    return c->flags != before;
}

int CProgControl::GetItemCount() {
    switch (GetLoopKind()) {
    case kAuxiliary: return 107;
    case kCascadeMain: return 148;
    default: return 139;
    }
}

const DialogItemDesc* CProgControl::GetItem(int row) { return GetLoopRow(GetLoopKind(), row); }

// Common rows belong to the screen's own loop. Above them, a cascade main loop's rows all go to
// the partner, while a plain main loop keeps its rows up to 127. The auxiliary table ends before
// this question arises.
bool CProgControl::IsPartnerRow(int row) const {
    if (row < kCommonRows) return false;
    return !(GetLoopKind() == kMain && row <= 127);
}

void* CProgControl::GetItemData(int row) {
    // XOR 1 swaps the loops of a pair in both directions: 2 gives 3 and 3 gives 2.
    return GetLoopConfig(IsPartnerRow(row) ? objectIndex_ ^ 1u : objectIndex_);
}

unsigned CProgControl::GetItemDataSize(int row) {
    // Must choose the same loop as GetItemData, since the size describes the record returned
    // there. A loop that does not exist gives 0.
    const CBaseControl* loop = GetLoop(IsPartnerRow(row) ? objectIndex_ ^ 1u : objectIndex_);
    return loop != nullptr ? loop->GetConfigSize() : 0u;
}

// The base class commits first and the record is checked afterwards, so a choice such as the step
// kind without discrete outputs is replaced after it has been stored. The base's result is
// returned unchanged. Checking this loop alone is enough, as no row of the tails edits byte 0,
// where these flags are.
int CProgControl::CommitItem(int row) {
    const int result = CProgScreen::CommitItem(row);
    // A choice the hardware does not allow is put right at once.
    if (NormaliseRecord()) Draw(false);
    return result;
}

// The two access levels only add rows to what the base rule permits; a row they do not cover falls
// through to that rule. The row is checked against the current table first, and labels never
// qualify here.
bool CProgControl::CanSelectCurrent() {
    const int row = currentRow_;
    if (row < GetItemCount()) {
        const DialogItemDesc* desc = GetItem(row);
        const bool field = desc != nullptr && desc->type != kRowStatic;
        // Level 2 opens the limit switches, drive and tuning rows, and the non-linear parameters
        // 110-114. The cascade table is excluded from the second range because the same numbers
        // there are the partner's filter and setpoint rows.
        if (field && IsStatusSet(g_configStatus, kConfigAccessLevel2) &&
            ((row >= 71 && row <= 106) || (GetLoopKind() != kCascadeMain && row >= 110 && row <= 114)))
            return true;
        // Rows 35-38 are the low and high output limits with their labels.
        if (field && IsStatusSet(g_configStatus, kConfigAccessLevel3) && row >= 35 && row <= 38) return true;
    }
    return CProgScreen::CanSelectCurrent();
}

// A chain of tests that hide rows: this screen's rules, then the base rule, then two more for the
// main tail. A row is shown if none objects. The one shortcut is rows 33 and 34 with an external
// PV. Without a loop or a record, the base rule decides alone.
bool CProgControl::IsItemVisible(int row) {
    const CBaseControl* loop = GetLoop(objectIndex_);
    const LoopConfig* c = GetLoopConfig(objectIndex_);
    if (loop == nullptr || c == nullptr) return CProgScreen::IsItemVisible(row);
    const int kind = GetLoopKind();
    const bool cascade = kind == kCascadeMain;
    const bool auxiliary = kind == kAuxiliary;
    const bool inputSource = loop->HasInputSetpointSource();
    if ((row == 3 || row == 4) && (auxiliary || inputSource)) return false;
    if (c->IsPvExternal()) {
        // The loop mirrors a loop of another device: nothing to regulate here.
        if (Listed("5-12, 16-17, 20-21, 24-26, 31-32, 45-50, 53-106", row)) return false;
        if (!cascade) {
            // Answered here without the base rule, because the source menu in row 32, which
            // controls these rows, has just been hidden for an external PV. The loop being
            // switched on is then the only condition.
            if (row == 33 || row == 34) return c->IsEnabled();
            if (row >= kCommonRows) return false;
        } else if (Listed("110, 116-122, 126-134, 138-142", row)) {
            return false;
        }
    } else {
        // The number of a remote loop matters only with an external PV. In the cascade table the
        // partner's copy, rows 115 and 143, goes with it.
        if (row == 29 || row == 30) return false;
        if (cascade && (row == 115 || row == 143)) return false;
    }
    if ((row == 5 || row == 6) && (cascade || auxiliary)) return false;
    // A cascade or an input setpoint leaves no source to choose, so the menu disappears with its
    // label.
    if ((row == 31 || row == 32) && (cascade || inputSource)) return false;
    if ((row == 33 || row == 34) && loop->IsCycleControlled()) return false;
    // Left visible only when the setpoint can come from somewhere other than the loop itself: a
    // cascade, an input, a channel or the evaluator.
    if ((row == 9 || row == 10) &&
        !(cascade || inputSource || c->IsChannelSource() || c->IsEvaluatorSource()))
        return false;
    if ((row == 7 || row == 8) && loop->CanEnterRemote()) return false;
    // Rows hidden by the base rule end here, so the tests below can only take away more rows of
    // the main tail, not bring any back.
    if (!CProgScreen::IsItemVisible(row)) return false;
    if (kind == kMain && row >= 110 && row <= 121 && row != 115) {
        // The cast relies on GetLoopKind: kMain means the loop exists and is not auxiliary.
        const bool mode3 = static_cast<const CMainControl*>(loop)->GetNonlinearMode() == 3;
        // Shows either the negative-error gain or the thresholds and alternative terms. In mode 3,
        // row 112 passes (true against true) and row 110 is hidden; in mode 1 it is the other way
        // round. Row 115 is left out above because it labels the mode menu itself.
        if ((row == 112 || row == 118) != mode3) return false;
    }
    if (kind == kMain && row >= 122 && row <= 138) {
        // The remote rows need the evaluator or the input as setpoint source. The auxiliary PV in
        // rows 129 and 130 is for the evaluator only.
        const bool evaluator = loop->HasEvaluatorSetpointSource();
        if (!evaluator && !inputSource) return false;
        if ((row == 129 || row == 130) && !evaluator) return false;
    }
    return true;
}

void CProgControl::Draw(bool full) {
    const CBaseControl* loop = GetLoop(objectIndex_);
    const LoopConfig* c = GetLoopConfig(objectIndex_);
    g_graphics.SetColours(kColourScrollTrack, kColourNearBlack);
    g_graphics.PutCharAt(static_cast<uint8_t>('1' + objectIndex_ % 10), 131, 15, kFontMedium, false);
    // The heading number above keeps its bright colour, while the configuration notice is dimmed
    // for a loop that is switched off or has no record.
    g_graphics.SetColours(c != nullptr && c->IsEnabled() ? kColourScrollTrack : kColourDimText, kColourNearBlack);
    g_graphics.SetCursor(464, 15);
    // The spaces overwrite a notice left from an earlier pass, since a partial redraw may not
    // clear the heading. A missing loop counts as not configured.
    if (loop != nullptr && loop->IsConfigured()) g_graphics.PutSpaces(9, kFontMedium);
    else g_graphics.PutString(kNotConfigured.c_str(), kFontMedium, false);
    CProgScreen::Draw(full);
}
