/*
 * Lets the user edit the settings held in g_commonConfig on one screen and run a few actions by
 * button. The rows are written as compile-time drafts, laid out and framed into kCommonDrafts, and
 * turned into kCommonRows, from which GetItem serves CProgScreen. The overrides add a live preview
 * of the brightness and a heading that follows the mute state. The preview runs through
 * g_brightnessPreview, which OnKey sets around the base call and ShowBrightness reads while
 * drawing. Rows refer to one another by index, so their order matters.
 */
#include "display/common_settings_screen.h"

#include "core/accounting_archive.h"
#include "core/config_records.h"
#include "core/event_journal.h"
#include "core/startup.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/graphics.h"
#include "display/settings_places.h"

namespace {

// Set while a step of the brightness roller is drawn: only then does the
// roller's display show its value on the screen (a redraw after MENU shows
// the stored value, and the brightness tried last stays).
bool g_brightnessPreview = false;

// Left set, the flag would let an ordinary redraw of the roller change the screen's brightness, so
// a state reset clears it too.
const StateReset kStateReset([] { g_brightnessPreview = false; });

// ---------------------------------------------------------------------------
// Display forms

bool ShowBrightness(uint8_t* value, const uint8_t*) {
    g_graphics.PutNumber3(*value, kFontMedium);
    if (g_brightnessPreview) g_graphics.SetBrightness(*value);
    return false;
}

bool ShowBacklightTime(uint8_t* value, const uint8_t*) {
    g_graphics.PutTimeOrTenths(*value, true, true, kFontMedium);
    return false;
}

// The delay value of a code, in the form its step bit gives.
template <unsigned Code, bool On>
bool ShowDelayValue(uint8_t* value, const uint8_t*) {
    // The form is looked up in the configuration at each draw, so a new step setting changes how
    // the same byte reads. By the texts of kStepMenu, a stored 12 means 1.2 s with the short step
    // and 60 s with the long one.
    const bool longForm = On ? g_commonConfig.IsOnDelayLong(Code) : g_commonConfig.IsOffDelayLong(Code);
    g_graphics.PutTimeOrTenths(*value, longForm, false, kFontMedium);
    return false;
}

// The accounting day's start: 72 is midnight, each step 10 minutes.
bool ShowReportOffset(uint8_t* value, const uint8_t*) {
    const bool later = *value > 71;
    // Splitting off the sign keeps the divisions below on a non-negative number. A value of 75
    // gives plus 30 minutes, 60 gives minus 2 hours; the ends of the row's range, 0 and 144, give
    // minus and plus 12 hours. Midnight itself takes the plus.
    const int minutes = (later ? *value - 72 : 72 - *value) * 10;
    g_graphics.PutChar(later ? '+' : '-', kFontMedium, false);
    g_graphics.PutNumber2(minutes / 60, kFontMedium, false);
    g_graphics.PutChar(':', kFontMedium, false);
    g_graphics.PutNumber2(minutes % 60, kFontMedium, false);
    return false;
}

// Widths for the longest readings: 255 steps of 5 s are 1275 s, or 21:15, five characters; the
// report offset takes a sign, two digits, a colon and two digits, six characters.
constexpr int kDelayChars = 5;
constexpr int kOffsetChars = 6;

// ---------------------------------------------------------------------------
// Buttons

void ToggleMute(void*) { g_runStatus = static_cast<uint8_t>(g_runStatus ^ kRunQuiet); }
void TakeDetectedBoards(void*) { CommitHardwareConfig(); }
void ClearJournal(void*) { CEventJournal::Clear(); }
void ClearAccounting(void*) { ClearAccountingArchive(); }

// ---------------------------------------------------------------------------
// Texts and menus

constexpr const char* kStepTexts[] = {"0,1 с"_st, "5 с"_st};
constexpr MenuOptions kStepMenu{kStepTexts};
constexpr const char* kKey15Texts[] = {"экр."_st, "вход"_st};
constexpr MenuOptions kKey15Menu{kKey15Texts};
constexpr const char* kShiftTexts[] = {"6 ч"_st, "8 ч"_st, "12 ч"_st};
constexpr MenuOptions kShiftMenu{kShiftTexts};

constexpr const char* kOnKind = "вкл."_st;
constexpr const char* kOffKind = "откл."_st;
// The button heading, the same width in both states.
constexpr const char* kActions = "Действия            "_st;
// Twenty characters, as in kActions with its eight letters and twelve blanks, so either heading
// covers the other when CommitItem redraws the row.
constexpr const char* kActionsMuted = "Действия: звук выкл."_st;

// ---------------------------------------------------------------------------
// Places: two columns of lines; labels from x + 4, values from x + 164.

constexpr int kLeft = 32;
// The columns start at x = 28 and x = 334: 28 + 164 = 192 here, 334 + 164 = 498 for the right one.
// The check boxes keep the same distance of 306, 300 + 306 = 606, so a shifted column needs all
// three of its places changed.
constexpr int kLeftValue = 192;
constexpr int kRight = 338;
constexpr int kRightValue = 498;
constexpr int kCheckX = 300;         // check boxes of the left column
constexpr int kRightCheckX = 606;    // and of the right
// The delay table: code, kind, step, time.
constexpr int kCodeX = 36;
// The table's vertical rules are derived from these places, 4 pixels to the left of the step and
// time columns, at 96 and 152, so they move along with the fields. kTableRight also ends the rule
// under the heading of the display group.
constexpr int kStepX = 100;
constexpr int kTimeX = 156;
constexpr int kTableRight = 208;
// The key matrix: columns of keys 15, 14, 13 (soft-key cells 1-3).
constexpr int kKeyX[3] = {500, 550, 600};

constexpr int Y(int line) { return PlaceY(line); }

// One line of the delay table: on- or off-delay of a code.
constexpr RowDraft StepMenu(int bit) { return Menu(17, Bit(bit), kStepMenu).Act(kCommitRedraw).At(kStepX, 0); }

// Code counts from 0 while the screen shows 1-4. On-delays use bytes 9-12 and off-delays 13-16, so
// the off-delay of the code shown as 3 is DelayValue<2, false> at 13 + 2 = 15. The step bits in
// byte 17 are split the same way, 0-3 for on and 4-7 for off; a line of the table must therefore
// pair, for example, StepMenu(6) with DelayValue<2, false>. The y of 0 is only a filler that
// OnLine replaces.
template <unsigned Code, bool On>
constexpr RowDraft DelayValue() {
    return Roller((On ? 9 : 13) + Code, kWholeByte, 255, ShowDelayValue<Code, On>, kDelayChars).At(kTimeX, 0);
}

// A field placed on a line.
constexpr RowDraft OnLine(RowDraft d, int line) { return d.At(d.row.xField & 0x0FFF, Y(line)); }

// The trailing numbers are the row indices that On, Off, FrameRows, LabelRows and the
// static_asserts below use, so inserting or removing a row means renumbering all of these. Each
// row that another one names in On or Off carries kCommitRedraw, because its value decides how the
// dependent rows appear; a new governing row needs it as well. Dependencies can be chained: the
// latching box 98 depends on 94, which depends on 90. The step menus carry kCommitRedraw because
// their bit changes the form of the time beside them. Boxes written with four zeros get their
// place from FrameRows.
constexpr auto kCommonWritten = std::to_array<RowDraft>({
    // Display (left column, lines 0-2)
    FixedBox(0, 0, 0, 0),                                                          // 0: framed below
    Hdr(kLeft, "Экран"_st, Y(0)),                                               // 1
    HRuleAt(kLeft, kTableRight, Y(1) - 2),                                      // 2
    VRuleAt(kLeftValue - 6, Y(1) - 2, Y(3) - 2),                                // 3
    Hdr(kLeft, "Яркость"_st, Y(1)),                                             // 4
    Roller(4, kWholeByte, 15, ShowBrightness, 3).At(kLeftValue, Y(1)),          // 5
    Hdr(kLeft, "Гашение подсветки"_st, Y(2)),                                   // 6
    Roller(3, kWholeByte, 255, ShowBacklightTime, 5).At(kLeftValue, Y(2)),      // 7
    // Delay codes (lines 4-14)
    Hdr(kLeft, "Задержки"_st, Y(4) - 4),                                            // 8
    Hdr(kLeft + 80, "по кодам 1-4"_st, Y(4) - 4),                                   // 9
    FixedBox(30, Y(5) - 4, kTableRight - 30, Y(15) - Y(5) + 4),                    // 10: the table
    FixedBox(28, Y(5) - 6, kTableRight - 26, Y(15) - Y(5) + 8),                    // 11
    HRuleAt(30, kTableRight, Y(9) - 2),                                         // 12: between codes
    HRuleAt(30, kTableRight, Y(11) - 2),                                        // 13
    HRuleAt(30, kTableRight, Y(13) - 2),                                        // 14
    VRuleAt(kCodeX + 10, Y(5) - 4, Y(15)),                                      // 15: code | kind
    VRuleAt(kStepX - 4, Y(5) - 4, Y(15)),                                       // 16: kind | step
    VRuleAt(kTimeX - 4, Y(5) - 4, Y(15)),                                       // 17: step | time
    Hdr(kCodeX, "К"_st, Y(5)),                                                  // 18
    Hdr(kCodeX + 16, "вид"_st, Y(5)),                                           // 19
    Hdr(kStepX, "шаг"_st, Y(5)),                                                // 20
    Hdr(kTimeX, "время"_st, Y(5)),                                              // 21
    Hdr(kStepX, "0,1/5"_st, Y(6)),                                              // 22
    Hdr(kTimeX, "с/м:с"_st, Y(6)),                                              // 23
    HRuleAt(30, kTableRight, Y(7) - 2),                                         // 24
    Hdr(kCodeX, "1 вкл."_st, Y(7)),                                             // 25
    OnLine(StepMenu(0), 7), OnLine(DelayValue<0, true>(), 7),                           // 26, 27
    NothingAt(kCodeX, Y(8)), Hdr(kCodeX + 16, kOffKind, Y(8)),                  // 28, 29
    OnLine(StepMenu(4), 8), OnLine(DelayValue<0, false>(), 8),                          // 30, 31
    Hdr(kCodeX, "2"_st, Y(9)), Hdr(kCodeX + 16, kOnKind, Y(9)),                 // 32, 33
    OnLine(StepMenu(1), 9), OnLine(DelayValue<1, true>(), 9),                           // 34, 35
    NothingAt(kCodeX, Y(10)), Hdr(kCodeX + 16, kOffKind, Y(10)),                // 36, 37
    OnLine(StepMenu(5), 10), OnLine(DelayValue<1, false>(), 10),                        // 38, 39
    Hdr(kCodeX, "3"_st, Y(11)), Hdr(kCodeX + 16, kOnKind, Y(11)),               // 40, 41
    OnLine(StepMenu(2), 11), OnLine(DelayValue<2, true>(), 11),                         // 42, 43
    NothingAt(kCodeX, Y(12)), Hdr(kCodeX + 16, kOffKind, Y(12)),                // 44, 45
    OnLine(StepMenu(6), 12), OnLine(DelayValue<2, false>(), 12),                        // 46, 47
    Hdr(kCodeX, "4"_st, Y(13)), Hdr(kCodeX + 16, kOnKind, Y(13)),               // 48, 49
    OnLine(StepMenu(3), 13), OnLine(DelayValue<3, true>(), 13),                         // 50, 51
    NothingAt(kCodeX, Y(14)), Hdr(kCodeX + 16, kOffKind, Y(14)),                // 52, 53
    OnLine(StepMenu(7), 14), OnLine(DelayValue<3, false>(), 14),                        // 54, 55
    // User unit names (lines 16-21)
    Hdr(kLeft, "Единицы"_st, Y(16) - 3),                                            // 56
    Hdr(kLeft + 64, "пользователя"_st, Y(16) - 3),                                  // 57
    FixedBox(0, 0, 0, 0), FixedBox(0, 0, 0, 0),                                       // 58, 59: framed below
    Hdr(kLeft, "Единица 17"_st, Y(17)), Text(18, 6).At(kLeftValue, Y(17)),      // 60, 61
    Hdr(kLeft, "Единица 18"_st, Y(18)), Text(24, 6).At(kLeftValue, Y(18)),      // 62, 63
    Hdr(kLeft, "Единица 19"_st, Y(19)), Text(30, 6).At(kLeftValue, Y(19)),      // 64, 65
    Hdr(kLeft, "Единица 20"_st, Y(20)), Text(36, 6).At(kLeftValue, Y(20)),      // 66, 67
    Hdr(kLeft, "Единица 21"_st, Y(21)), Text(42, 6).At(kLeftValue, Y(21)),      // 68, 69
    // Display options (lines 23-26)
    FixedBox(0, 0, 0, 0),                                                          // 70: framed below
    Hdr(kLeft, "Толстые линии трендов"_st, Y(23)), Check(49, 2).At(kCheckX, Y(23)),  // 71, 72
    Hdr(kLeft, "Настройка из тренда"_st, Y(24)), Check(50, 5).At(kCheckX, Y(24)),    // 73, 74
    Hdr(kLeft, "Мнемосхемы по 100"_st, Y(25)), Check(50, 6).At(kCheckX, Y(25)),      // 75, 76
    Hdr(kLeft, "Шкалы в единицах"_st, Y(26)), Check(50, 1).At(kCheckX, Y(26)),       // 77, 78
    // Front keys (right column, lines 0-10)
    Hdr(kRight, "Кнопки"_st, Y(0)),                                             // 79
    FixedBox(0, 0, 0, 0),                                                          // 80: framed below
    VRuleAt(kKeyX[0] - 6, Y(1) - 2, Y(11) - 2),                                 // 81
    VRuleAt(kKeyX[1] - 6, Y(1) - 2, Y(11) - 2),                                 // 82
    VRuleAt(kKeyX[2] - 6, Y(1) - 2, Y(11) - 2),                                 // 83
    Hdr(kRight, "Кнопка"_st, Y(1)),                                             // 84
    Hdr(kKeyX[0], "1"_st, Y(1)), Hdr(kKeyX[1], "2"_st, Y(1)), Hdr(kKeyX[2], "3"_st, Y(1)),  // 85-87
    NothingAt(kRight, Y(2)),                                                    // 88
    Hdr(kRight, "Работает/вход"_st, Y(2)),                                      // 89
    Check(51, 4).Act(kCommitRedraw).At(kKeyX[0] + 20, Y(2)),                    // 90: key 15 in use
    Check(51, 2).Act(kCommitRedraw).At(kKeyX[1] + 20, Y(2)),                    // 91: key 14 an input
    Check(51, 0).Act(kCommitRedraw).At(kKeyX[2] + 20, Y(2)),                    // 92: key 13 an input
    Hdr(kRight, "Кнопка 1"_st, Y(3)),                                           // 93
    Menu(51, Bit(5), kKey15Menu).On(90).Act(kCommitRedraw).At(kKeyX[0] - 2, Y(3)),  // 94
    NothingAt(kRight, Y(4)), NothingAt(kRight, Y(4)),                           // 95, 96
    Hdr(kRight, "С фиксацией"_st, Y(4)),                                        // 97
    Check(51, 6).On(94).Act(kCommitRedraw).At(kKeyX[0] + 20, Y(4)),             // 98
    Check(51, 3).On(91).Act(kCommitRedraw).At(kKeyX[1] + 20, Y(4)),             // 99
    Check(51, 1).On(92).Act(kCommitRedraw).At(kKeyX[2] + 20, Y(4)),             // 100
    // Key labels: six rows of four characters, keys 15, 14, 13
    Hdr(kRight, "Надпись"_st, Y(5)),                                            // 101
    Text(100, 4).On(94).At(kKeyX[0], Y(5)),                                     // 102
    NothingAt(kKeyX[1], Y(5)), Text(76, 4).On(91).At(kKeyX[1], Y(5)),           // 103, 104
    NothingAt(kKeyX[2], Y(5)), Text(52, 4).On(92).At(kKeyX[2], Y(5)),           // 105, 106
    Text(104, 4).On(94).At(kKeyX[0], Y(6)),                                     // 107
    Text(80, 4).On(91).At(kKeyX[1], Y(6)),                                      // 108
    Text(56, 4).On(92).At(kKeyX[2], Y(6)),                                      // 109
    Text(108, 4).On(94).At(kKeyX[0], Y(7)),                                     // 110
    Text(84, 4).On(91).At(kKeyX[1], Y(7)),                                      // 111
    Text(60, 4).On(92).At(kKeyX[2], Y(7)),                                      // 112
    Text(112, 4).On(94).At(kKeyX[0], Y(8)),                                     // 113
    Text(88, 4).On(91).At(kKeyX[1], Y(8)),                                      // 114
    Text(64, 4).On(92).At(kKeyX[2], Y(8)),                                      // 115
    // The last two rows are replaced by the state texts of a latching key.
    Text(116, 4).Off(98).At(kKeyX[0], Y(9)),                                    // 116
    Text(92, 4).Off(99).At(kKeyX[1], Y(9)),                                     // 117
    Text(68, 4).Off(100).At(kKeyX[2], Y(9)),                                    // 118
    Text(120, 4).Off(98).At(kKeyX[0], Y(10)),                                   // 119
    Text(96, 4).Off(99).At(kKeyX[1], Y(10)),                                    // 120
    Text(72, 4).Off(100).At(kKeyX[2], Y(10)),                                   // 121
    // Accounting (lines 12-15)
    FixedBox(0, 0, 0, 0), FixedBox(0, 0, 0, 0),                                       // 122, 123: framed below
    HRuleAt(kRight - 2, kRightCheckX + 12, Y(13) - 2),                                        // 124
    Hdr(kRight, "Учёт"_st, Y(12)),                                              // 125
    FixedBox(0, 0, 0, 0),                                                          // 126: framed below
    Hdr(kRight, "Начало суток"_st, Y(13)),                                      // 127
    Roller(48, kWholeByte, 144, ShowReportOffset, kOffsetChars).At(kRightValue + 40, Y(13)),  // 128
    NothingAt(kRight, Y(14)), Hdr(kRight, "Смены"_st, Y(14)),                   // 129, 130
    Menu(2, Bits(5, 6), kShiftMenu).At(kRightValue + 40, Y(14)),                // 131
    NothingAt(kRight, Y(15)), NothingAt(kRight, Y(15)),                         // 132, 133
    Hdr(kRight, "Досчёт часовых сумм"_st, Y(15)),                               // 134
    Check(49, 0).At(kRightCheckX, Y(15)),                                       // 135
    // Summer time (lines 17-18)
    Hdr(kRight, "Летнее время"_st, Y(17)),                                      // 136
    NothingAt(kRight, Y(18)), NothingAt(kRight, Y(18)),                         // 137, 138
    Hdr(kRight, "Переход автоматически"_st, Y(18)),                             // 139
    Check(2, 7).At(kRightCheckX, Y(18)),                                        // 140
    FixedBox(0, 0, 0, 0),                                                          // 141: framed below
    // Blocking (lines 20-22)
    Hdr(kRight, "Блокировка выходов"_st, Y(20)),                                // 142
    FixedBox(0, 0, 0, 0),                                                          // 143: framed below
    Hdr(kRight, "Разрешена"_st, Y(21)),                                         // 144
    Check(2, 0).Act(kCommitRedraw).At(kRightCheckX, Y(21)),                     // 145
    Hdr(kRight, "Снятие вне настройки"_st, Y(22)),                              // 146
    Check(2, 1).On(145).At(kRightCheckX, Y(22)),                                // 147
    // Buttons (lines 24-28)
    Hdr(kRight, kActions, Y(24)),                                               // 148
    Hdr(kRight, "Звук вкл./выкл."_st, Y(25)), Button(ToggleMute).At(kRightCheckX - 4, Y(25)),  // 149, 150
    Hdr(kRight, "Принять модули"_st, Y(26)), Button(TakeDetectedBoards).At(kRightCheckX - 4, Y(26)),  // 151, 152
    Hdr(kRight, "Очистить журнал"_st, Y(27)), Button(ClearJournal).At(kRightCheckX - 4, Y(27)),  // 153, 154
    Hdr(kRight, "Очистить архив учёта"_st, Y(28)), Button(ClearAccounting).At(kRightCheckX - 4, Y(28)),  // 155, 156
});

// Built by a lambda run at compile time, so that the finished rows can be checked by
// static_assert. LayOutRows comes first: FrameRows takes the size of a box from the rows it
// surrounds, and these need their places by then.
constexpr auto kCommonDrafts = [] {
    auto rows = LayOutRows<CProgCommonScr::kRowCount>(kCommonWritten, kSettingsLayout, -1);
    FrameRows(rows, 0, 1, 7, 3);
    FrameRows(rows, 58, 60, 69, 3);
    // Encloses the same rows as box 58 with a gap of 5 instead of 3, which gives a double edge;
    // boxes 122 and 123 do the same. The delay table has this edge written out by hand: box 11
    // spans x 28 to 210 around box 10 with 30 to 208.
    FrameRows(rows, 59, 60, 69, 5);
    FrameRows(rows, 70, 71, 78, 3);
    FrameRows(rows, 80, 84, 121, 3);
    FrameRows(rows, 122, 125, 135, 3);
    FrameRows(rows, 123, 125, 135, 5);
    FrameRows(rows, 126, 127, 135, 1);
    FrameRows(rows, 141, 136, 140, 3);
    FrameRows(rows, 143, 144, 147, 3);
    // The label rows of the key matrix all name it.
    LabelRows(rows, 102, 121, 101);
    LabelRows(rows, 90, 92, 89);
    return rows;
}();
// Pins the listed indices to their row type, so a row inserted without renumbering stops the build
// where it shifts a type. Two rows of the same type that change places still pass, and their On
// and Off references have to be checked by hand.
static_assert(RowTypesAre(kCommonDrafts, kRowStatic,
                          "1, 4, 6, 8-9, 18-23, 25, 28-29, 32-33, 36-37, 40-41, 44-45, 48-49, 52-53, 56-57, 60, 62, 64,"
                          "66, 68, 71, 73, 75, 77, 79, 84-89, 93, 95-97, 101, 103, 105, 125, 127, 129-130, 132-134,"
                          "136-139, 142, 144, 146, 148-149, 151, 153, 155"));
static_assert(RowTypesAre(kCommonDrafts, kRowBox, "0, 2-3, 10-17, 24, 58-59, 70, 80-83, 122-124, 126, 141, 143"));

const RowTable<CProgCommonScr::kRowCount> kCommonRows(kCommonDrafts);

// Stands in for row 148 while the sound is muted. It repeats that row's place, kRight and Y(24),
// so the two must be moved together.
const RowTable<1> kMutedHeading(std::array<RowDraft, 1>{Hdr(kRight, kActionsMuted, Y(24))});

}  // namespace

// Gives the rows as laid out, without the exchange of the heading that GetItem makes while the
// sound is muted.
const DialogItemDesc* GetCommonScreenRow(int row) { return kCommonRows.Row(row); }

const DialogItemDesc* CProgCommonScr::GetItem(int row) {
    // The mute state lives outside g_commonConfig, so the heading is chosen afresh at each lookup.
    // kMuteHeadingRow has to stay the index of the kActions row, 148.
    if (row == kMuteHeadingRow && IsQuiet()) return kMutedHeading.Row(0);
    return kCommonRows.Row(row);
}

// The same base address serves every row; the byte offset in each draft picks the field. The unit
// names, for example, follow one another without gaps: Text(18, 6) ends where Text(24, 6) begins.
// The key labels reach furthest, with Text(120, 4) ending at byte 123.
void* CProgCommonScr::GetItemData(int) { return &g_commonConfig; }

unsigned CProgCommonScr::GetItemDataSize(int) { return sizeof g_commonConfig; }

int CProgCommonScr::OnKey(int key) {
    // The keypad's wake puts the stored brightness back at every key: the
    // level tried last comes back at once (the mode is called every pass)
    // until it is stored or the screen goes.
    if (previewLevel_ != kNoPreview) g_graphics.SetBrightness(previewLevel_);
    // Taken before the base call, since the key may end the edit or move to another row, and the
    // code after the call must judge by the state in which the key arrived.
    const bool brightnessEdit = editing_ && currentRow_ == kBrightnessRow;
    const bool step = key == kKeyLeft || key == kKeyUp || key == kKeyDown || key == kKeyRight;
    g_brightnessPreview = brightnessEdit && step;
    const int result = CProgScreen::OnKey(key);
    g_brightnessPreview = false;
    // Suppose a step takes the roller from 8 to 9: ShowBrightness applies 9 during the base call,
    // the level is read back here, and later calls put 9 back at their start. Enter during the
    // edit drops the preview. Other keys leave previewLevel_ as it is, so the level tried last
    // survives leaving the edit without storing.
    if (brightnessEdit && step) previewLevel_ = g_graphics.GetBrightness();
    else if (brightnessEdit && key == kKeyEnter) previewLevel_ = kNoPreview;
    return result;
}

int CProgCommonScr::CommitItem(int row) {
    // The base commit comes first so that the button has switched the mute state before the
    // heading is drawn; in the other order GetItem would still pick the text for the old state.
    const int result = CProgScreen::CommitItem(row);
    if (row == kMuteRow) DrawItem(kMuteHeadingRow, false, false, false);
    return result;
}
