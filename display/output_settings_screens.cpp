/*
 * Supplies the rows of three settings screens: one output with its switching conditions, the ten
 * event timers and the sixteen current outputs. Rows are laid out at compile time and kept in
 * constant tables, which the timer and current output screens hand out unchanged. The output
 * screen does that for its 40 head rows; a condition row is copied from a mask or logic template
 * into one shared scratch row, moved down for the off-condition and patched from the
 * configuration. Descriptor, record, size and visibility methods must agree on how a row number
 * splits into section and position k.
 */
#include "display/output_settings_screens.h"

#include <algorithm>
#include <array>

#include "core/channel_ref.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "core/pulse_outputs.h"
#include "core/state_reset.h"
#include "display/channel_settings_rows.h"
#include "display/char_table.h"
#include "display/graphics.h"
#include "display/placed_rows.h"
#include "display/settings_categories.h"
#include "display/settings_modes.h"

// Holds the condition row built last. GetItem returns a pointer to this object for rows after the
// head, so the next condition row asked for overwrites it; take what is needed before fetching
// another row.
DialogItemDesc g_scratchItemDesc;
// Index of the last logic entry of the output in view, that is its entry count minus one. The page
// callbacks get no configuration, so GetItemCount and GetItemData refresh this value for them and
// LogicPage limits the page to it.
uint8_t g_outputEntryMaximum = 0;

namespace {

// Puts both globals back to their initial values on a state reset, so that no row or entry limit
// of an earlier output is carried over.
const StateReset kStateReset([] {
    g_scratchItemDesc = DialogItemDesc{};
    g_outputEntryMaximum = 0;
});

// A check box whose box sits in the middle of a two-character caption.
constexpr RowDraft StateBox(unsigned offset, int bit) { return Check(offset, bit).Width(16); }

// ---------------------------------------------------------------------------
// Output screen: texts

constexpr const char* kOutputHeading = "Выход"_st;
constexpr const char* kInUse = "Выход используется"_st;
constexpr const char* kType = "Тип выхода"_st;
constexpr const char* kTag = "Обозначение"_st;
constexpr const char* kNoJournal = "Без журнала"_st;
constexpr const char* kNotAlarm = "Не тревожный"_st;
constexpr const char* kInverted = "Реле инверсное"_st;
constexpr const char* kJump = "Переход на экран"_st;
constexpr const char* kJumpObject = "Номер экрана"_st;
constexpr const char* kOnDelay = "Задержка включения"_st;
constexpr const char* kOnDelayUnit = "Единица задержки"_st;
constexpr const char* kTimeLimit = "Предел длительности"_st;
constexpr const char* kTimeLimitUnit = "Единица предела"_st;
constexpr const char* kLatching = "С фиксацией"_st;
constexpr const char* kSignalSource = "Источник сигнала"_st;
constexpr const char* kAckSilences = "Квитир. группы"_st;
constexpr const char* kAlarmGroup = "Группа квитир."_st;
constexpr const char* kBlink = "Мигание"_st;
constexpr const char* kConditions = "Условия переключения"_st;

// The index is the type code in bits 0-2 of byte 9. ShowMaskMode relies on signalling being code
// 0.
constexpr const char* kOutputTypeTexts[] = {"сигнальный"_st, "дискретный"_st, "блокировка"_st, "разрешение"_st,
                                            "ШИМ"_st};
constexpr MenuOptions kOutputTypeMenu{kOutputTypeTexts};
// Option 0 is the clear unit bit and option 1 the set one, matching the tests in the duration
// displays. Outputs and timers share this menu.
constexpr const char* kDurationUnitTexts[] = {"0,1 с"_st, "5 с"_st};
constexpr MenuOptions kDurationUnitMenu{kDurationUnitTexts};
constexpr const char* kSignalSourceTexts[] = {"до квитир."_st, "до группы"_st};
constexpr MenuOptions kSignalSourceMenu{kSignalSourceTexts};
constexpr const char* kBlinkTexts[] = {"мигание 1"_st, "мигание 2"_st, "мигание 3"_st, "ровно"_st};
constexpr MenuOptions kBlinkMenu{kBlinkTexts};

// Condition sections.
constexpr const char* kOnHeading = "Условие включения:"_st;
constexpr const char* kOffHeading = "Условие выключения:"_st;
// The two texts of a status row take one width: the shorter covers the longer.
constexpr const char* kMasksEmpty = kStaticDisplayText<PadDisplayText<22>("маска пуста: не включ."_dt)>.c_str();
constexpr const char* kMasksSet = kStaticDisplayText<PadDisplayText<22>("маски заданы"_dt)>.c_str();
constexpr const char* kLogicEmpty = kStaticDisplayText<PadDisplayText<10>("итог пуст"_dt)>.c_str();
constexpr const char* kLogicSet = kStaticDisplayText<PadDisplayText<10>("итог задан"_dt)>.c_str();
constexpr const char* kFormLabel = "Логика"_st;
constexpr const char* kModeLabel = "Режим"_st;
constexpr const char* kObjectLabel = "Объект"_st;
constexpr const char* kMask1Label = "Маска 1"_st;
constexpr const char* kMask2Label = "Маска 2"_st;
constexpr const char* kEntryLabel = "Запись"_st;
constexpr const char* kOperationLabel = "Опер."_st;
constexpr const char* kOperandA = "A"_st;
constexpr const char* kOperandB = "B"_st;
constexpr const char* kInvertLabel = "инв."_st;
constexpr const char* kResultText = "Итог"_st;
// Caption i stands over state box i, and box i edits bit i of the group of four, in the masks as
// well as in the logic operands.
constexpr const char* kStateCaptions[4] = {"LL"_st, " L"_st, " H"_st, "HH"_st};

constexpr const char* kOperationTexts[] = {"ИЛИ"_st, "И"_st, "ИСКЛ.ИЛИ"_st, "RS"_st};
constexpr MenuOptions kOperationMenu{kOperationTexts};

// Mask modes 0-2, then mode 3 of a signalling output and of the others.
constexpr auto kMaskModeTexts = std::array{
    PadDisplayText<11>("ИЛИ1 и ИЛИ2"_dt), PadDisplayText<11>("И1 или И2"_dt), PadDisplayText<11>("ИЛИ1 и И2"_dt),
    PadDisplayText<11>("новые/ИЛИ"_dt),   PadDisplayText<11>("ИЛИ1 или И2"_dt),
};
// Equals the padded length of the mode texts, so a shorter text overwrites a longer one completely
// when the mode changes.
constexpr int kMaskModeChars = 11;

constexpr auto kNextModuleRow1 = "След"_dt;
constexpr auto kNextModuleRow2 = "блок"_dt;
constexpr auto kNextModuleRow3 = "вых."_dt;
const char* const kNextModuleLabel[kSoftKeyRows] = {nullptr, kNextModuleRow1.c_str(), kNextModuleRow2.c_str(),
                                                     kNextModuleRow3.c_str(), nullptr, nullptr};
constexpr auto kClearRow1 = "Сброс"_dt;
constexpr auto kClearRow2 = "усл."_dt;
constexpr auto kClearRow3 = "3 с"_dt;
const char* const kClearLabel[kSoftKeyRows] = {nullptr, kClearRow1.c_str(), kClearRow2.c_str(), kClearRow3.c_str(),
                                               nullptr, nullptr};

// ---------------------------------------------------------------------------
// Output screen: display forms

// On-delay and on-time limit: tenths of a second, or minutes:seconds when
// the flags byte (byte 10, before the value's byte) makes the unit 5 s;
// zero as the word.
bool ShowOnDelay(uint8_t* value, const uint8_t* recordByte) {
    // The unit flag is not part of the value, so it is reached through the record: from byte 12
    // two bytes back is byte 10, bit 4. This holds just for a field at byte 12. A value of 25
    // reads as 2.5 s with the bit clear and as 125 s, 2:05, with it set. Without a record the
    // short form is used.
    const bool longForm = recordByte != nullptr && (recordByte[-2] & 0x10) != 0;  // +12: byte 10
    g_graphics.PutTimeOrTenths(*value, longForm, true, kFontMedium);
    return false;
}

bool ShowTimeLimit(uint8_t* value, const uint8_t* recordByte) {
    // Same scheme as the on-delay, but the field is byte 13, so the flags lie three bytes back,
    // and the limit has its own unit bit, bit 5. The two units can therefore differ.
    const bool longForm = recordByte != nullptr && (recordByte[-3] & 0x20) != 0;  // +13: byte 10
    g_graphics.PutTimeOrTenths(*value, longForm, true, kFontMedium);
    return false;
}
// Wide enough for the largest value: 255 steps of 5 s are 1275 s, shown as 21:15.
constexpr int kDurationChars = 5;

// The mask mode of byte 9; mode 3 reads by whether the output type (bits
// 0-2 of the same byte) is a signalling output.
bool ShowMaskMode(uint8_t* value, const uint8_t* recordByte) {
    // The value arrives as the bare mode 0-3, while the record byte still holds the whole of byte
    // 9. For mode 3, a type of 0 keeps text 3 and any other type takes text 4; modes 0-2 read the
    // same for all types.
    std::size_t text = *value & 3u;
    if (text == 3 && recordByte != nullptr && (*recordByte & 0x07) != 0) text = 4;
    g_graphics.PutString(kMaskModeTexts[text].c_str(), kFontMedium, false);
    return false;
}

// ---------------------------------------------------------------------------
// Output screen: page words (the memo selectors of the sections)

constexpr uint16_t kLastMaskObject = kFlatFirstLogicResult - 1;  // 484

// One page word per section serves both forms: a channel number in the mask form, an entry index
// in the logic form. The limit is applied on reading and the stored word stays as it is, so a word
// left by the other form still gives a valid page.
uint16_t MaskPage(int section) { return std::min<uint16_t>(g_outputConditionPages[section & 1], kLastMaskObject); }
// Page word 300 left by the mask form, in an output with four entries (maximum 3), reads as entry
// 3 here. The result depends on g_outputEntryMaximum being current for the output in view.
uint16_t LogicPage(int section) {
    return std::min<uint16_t>(g_outputConditionPages[section & 1], g_outputEntryMaximum);
}

// Mode 1 stores the new page before it is read back, mode 2 returns the page without drawing, and
// the other modes draw it. The returned page is the limited one, which can differ from the value
// passed in.
uint16_t MaskPageValue(int section, uint16_t value, int mode) {
    if (mode == 1) g_outputConditionPages[section] = value;
    const uint16_t page = MaskPage(section);
    if (mode != 2) PutCategoryValue(8, page);
    return page;
}

// Follows the same mode protocol as MaskPageValue. The last entry holds the section's result and
// is shown as a word; the entries before it are numbered from 1. With a maximum of 3, pages 0-2
// read as A with 1 to 3, and page 3 as the result.
uint16_t LogicPageValue(int section, uint16_t value, int mode) {
    if (mode == 1) g_outputConditionPages[section] = value;
    const uint16_t page = LogicPage(section);
    if (mode != 2) {
        if (page < g_outputEntryMaximum) {
            g_graphics.PutChar('A', kFontMedium, false);
            g_graphics.PutNumber2(page + 1, kFontMedium, false);
        } else {
            g_graphics.PutString(kResultText, kFontMedium, false);
        }
    }
    return page;
}

// The callback signature has no room for a section, so each section and form gets its own
// function. The templates name the on-condition pair; the patch rows swap in the off-condition
// pair.
uint16_t OnMaskPage(uint16_t value, int mode) { return MaskPageValue(0, value, mode); }
uint16_t OffMaskPage(uint16_t value, int mode) { return MaskPageValue(1, value, mode); }
uint16_t OnLogicPage(uint16_t value, int mode) { return LogicPageValue(0, value, mode); }
uint16_t OffLogicPage(uint16_t value, int mode) { return LogicPageValue(1, value, mode); }

// ---------------------------------------------------------------------------
// Output screen: the head rows

constexpr auto kOutputHeadDrafts = LayOutRows<40>(
    std::to_array<RowDraft>({
        Hdr(35, kOutputHeading, 21),                                                        // 0
        Lbl(kInUse), Check(11, 1).Act(kCommitRedraw),                                       // 1, 2
        Lbl(kType), Menu(9, Bits(0, 2), kOutputTypeMenu).Act(kCommitEnterAgain),           // 3, 4
        Lbl(kTag), Text(0, 9),                                                              // 5, 6
        Lbl(kNoJournal), Check(10, 7),                                                      // 7, 8
        Lbl(kNotAlarm), Check(11, 0).Act(kCommitRedraw),                                    // 9, 10
        Lbl(kInverted), Check(10, 6),                                                       // 11, 12
        Lbl(kJump), Menu(15, Bits(0, 2), kJumpModeMenu).Off(10).Act(kCommitRedraw),         // 13, 14
        Lbl(kJumpObject),
        Roller(15, Bits(3, 7), 20, ShowJumpObject, kJumpObjectChars).Off(10).Act(kCommitRedraw),  // 15, 16
        Col(),
        Lbl(kOnDelay), Roller(12, kWholeByte, 255, ShowOnDelay, kDurationChars),            // 17, 18
        Lbl(kOnDelayUnit), Menu(10, Bit(4), kDurationUnitMenu).Act(kCommitRedraw),          // 19, 20
        Lbl(kTimeLimit), Roller(13, kWholeByte, 255, ShowTimeLimit, kDurationChars),        // 21, 22
        Lbl(kTimeLimitUnit), Menu(10, Bit(5), kDurationUnitMenu).Act(kCommitRedraw),        // 23, 24
        Lbl(kLatching), Check(10, 1).On(4).Act(kCommitRedraw),                              // 25, 26
        Lbl(kSignalSource), Menu(14, Bits(3, 4), kSignalSourceMenu).Off(4).Act(kCommitRedraw),  // 27, 28
        Box(), Box(),                                                                       // 29, 30
        Lbl(kAckSilences), Check(14, 7).Off(28),                                            // 31, 32
        Lbl(kAlarmGroup), Menu(14, Bits(0, 2), kAlarmGroupMenu).Off(4),                     // 33, 34
        Lbl(kBlink), Menu(14, Bits(5, 6), kBlinkMenu).Off(4),                               // 35, 36
        Hdr(35, kConditions, 196),                                                          // 37
        // Lines above the on-condition and below the last section.
        FixedBox(28, 210, 610, 0), FixedBox(28, 331, 610, 0),                               // 38, 39
    }),
    kSettingsLayout, 2);
// Head rows are addressed by plain numbers, both in the On and Off conditions of the drafts and in
// the test for rows 21-26 in IsItemVisible. A row added or removed shifts those numbers, and these
// assertions stop the build when the kinds of row no longer line up.
static_assert(RowTypesAre(kOutputHeadDrafts, kRowStatic,
                          "0-1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 31, 33, 35, 37"));
static_assert(RowTypesAre(kOutputHeadDrafts, kRowBox, "29-30, 38-39"));

// ---------------------------------------------------------------------------
// Output screen: the section templates, as for the on-condition section
// (rows from 40). Controlling row 3 is the in-use box; 43 the mask
// section's channel selector, 44 and 50 the logic section's operands.

constexpr int kSectionTop = 216;
constexpr int kLine0 = kSectionTop;
constexpr int kLine1 = kSectionTop + 15;
constexpr int kLine2 = kSectionTop + 30;
// Controlling rows count from 1 while table positions count from 0: 3 names row 2, the in-use box,
// and 43 names position k = 2 of a section that starts at row 40. BuildConditionRow moves the
// numbers above the head along with the off-condition and leaves 3 alone.
constexpr int kInUseRow = 3;
constexpr int kMaskSelectorRow = 43;
constexpr int kOperandARow = 44;
constexpr int kOperandBRow = 50;
constexpr int kMaskColumn1 = 300;  // x of the first state box of mask 1
constexpr int kMaskColumn2 = 460;
constexpr int kStatePitch = 24;

// The position in this array is the k that PatchMaskRow, GetItemData, GetItemDataSize and
// IsItemVisible test. 0-10 are the editable rows: form, mode, channel page, four boxes of mask 1,
// four of mask 2; 11-25 are texts. Moving a row means changing those methods too.
constexpr auto kMaskTemplateDrafts = [] {
    std::array<RowDraft, 26> r{};
    r[0] = Put(Check(10, 2).Width(16).Act(kCommitRebuild), 252, kLine0, 13, kInUseRow);
    r[1] = Put(Roller(9, Bits(6, 7), 3, ShowMaskMode, kMaskModeChars), 332, kLine0, 14, kInUseRow);
    r[2] = Put(MemoChannel(OnMaskPage, 8, false).Act(kCommitRedraw), 92, kLine2, 15, kInUseRow);
    for (int i = 0; i < 4; ++i) {
        // Offset 0 and bit 0 are placeholders. Which bit of the mask a box edits depends on the
        // channel selected by the page, so PatchMaskRow fills both in each time the row is built.
        r[3 + i] = Put(StateBox(0, 0).Act(kCommitRedraw), kMaskColumn1 + kStatePitch * i, kLine2, 17 + i, kInUseRow);
        r[7 + i] = Put(StateBox(0, 0).Act(kCommitRedraw), kMaskColumn2 + kStatePitch * i, kLine2, 22 + i, kInUseRow);
        // The captions hang on the channel selector rather than on the in-use box, so they follow
        // the state of the selected channel's row.
        r[17 + i] = Put(Lbl(kStateCaptions[i]), kMaskColumn1 + kStatePitch * i, kLine1, -1, kMaskSelectorRow);
        r[22 + i] = Put(Lbl(kStateCaptions[i]), kMaskColumn2 + kStatePitch * i, kLine1, -1, kMaskSelectorRow);
    }
    r[11] = Put(Lbl(kOnHeading), 36, kLine0);
    // Starts with the empty text; PatchMaskRow picks the text that fits the current masks whenever
    // the row is built.
    r[12] = Put(Lbl(kMasksEmpty), 440, kLine0, -1, kInUseRow);
    r[13] = Put(Lbl(kFormLabel).Act(kCommitEnterAgain), 204, kLine0);
    r[14] = Put(Lbl(kModeLabel), 284, kLine0);
    r[15] = Put(Lbl(kObjectLabel), 36, kLine2);
    r[16] = Put(Lbl(kMask1Label), 236, kLine2);
    r[21] = Put(Lbl(kMask2Label), 396, kLine2);
    return r;
}();

constexpr int kOperandAColumn = 116;  // x of the first state box of operand A
constexpr int kOperandBColumn = 380;

// Positions are again the k of the patch and record methods. Rows 0 and 1 belong to the output
// record and the entry page; rows 2-14 use offsets within the selected logic entry, because
// GetItemData returns that entry for them. Byte 0 holds the operation in bits 0-1 and the two
// inversions in bits 6 and 7; operand A starts at byte 1, operand B at byte 3.
constexpr auto kLogicTemplateDrafts = [] {
    std::array<RowDraft, 32> r{};
    r[0] = Put(Check(10, 2).Width(16).Act(kCommitRebuild), 252, kLine0, 17, kInUseRow);
    // 99 is a stand-alone upper bound; PatchLogicRow replaces it with the output's last entry
    // index.
    r[1] = Put(MemoRoller(OnLogicPage, 99, 4).Act(kCommitRedraw), 340, kLine0, 18, kInUseRow);
    r[2] = Put(Menu(0, Bits(0, 1), kOperationMenu), 444, kLine0, 19, kInUseRow);
    r[3] = Put(Channel(1, 7, true).Act(kCommitRedraw), 52, kLine2, 20, kInUseRow);
    r[8] = Put(Check(0, 6).Width(16), 244, kLine2, 21, kInUseRow);
    r[9] = Put(Channel(3, 7, true).Act(kCommitRedraw), 316, kLine2, 26, kInUseRow);
    r[14] = Put(Check(0, 7).Width(16), 508, kLine2, 31, kInUseRow);
    for (int i = 0; i < 4; ++i) {
        // An operand is a 16-bit word: the channel in the low 12 bits and its four state bits in
        // the high nibble, bits 4-7 of the word's second byte. That is byte 2 for operand A and
        // byte 4 for operand B. Storing a channel keeps the nibble, so the chosen states survive a
        // change of channel.
        r[4 + i] = Put(StateBox(2, 4 + i), kOperandAColumn + kStatePitch * i, kLine2, 22 + i, kOperandARow);
        r[10 + i] = Put(StateBox(4, 4 + i), kOperandBColumn + kStatePitch * i, kLine2, 27 + i, kOperandBRow);
        r[22 + i] = Put(Lbl(kStateCaptions[i]), kOperandAColumn + kStatePitch * i, kLine1, -1, kOperandARow);
        r[27 + i] = Put(Lbl(kStateCaptions[i]), kOperandBColumn + kStatePitch * i, kLine1, -1, kOperandBRow);
    }
    r[15] = Put(Lbl(kOnHeading), 36, kLine0);
    r[16] = Put(Lbl(kLogicSet), 540, kLine2, -1, kInUseRow);
    r[17] = Put(Lbl(kFormLabel), 204, kLine0);
    r[18] = Put(Lbl(kEntryLabel), 284, kLine0);
    r[19] = Put(Lbl(kOperationLabel), 396, kLine0);
    r[20] = Put(Lbl(kOperandA), 36, kLine2);
    r[21] = Put(Lbl(kInvertLabel), 212, kLine2);
    r[26] = Put(Lbl(kOperandB), 300, kLine2);
    r[31] = Put(Lbl(kInvertLabel), 476, kLine2);
    return r;
}();

// Both sections must fit the screen, the second one shifted down.
constexpr bool SectionsFit(const auto& drafts) {
    // Every row is checked at its place in the lower section, where it reaches furthest down, with
    // 12 pixels allowed for its height. The limits 212 and 330 keep the rows between the two
    // horizontal lines drawn at y 210 and 331. The x coordinate is the low 12 bits of xField, so
    // the upper bits are masked off first.
    for (const RowDraft& d : drafts) {
        const int right = (d.row.xField & 0x0FFF) + d.row.width;
        const int bottom = d.row.y + CProgOutScr::kSecondSectionShift + 12;
        if (right > 639 || bottom > 330 || d.row.y < 212) return false;
    }
    return true;
}
static_assert(SectionsFit(kMaskTemplateDrafts) && SectionsFit(kLogicTemplateDrafts));
// Guards the split between editable rows and texts that the tests on k depend on.
static_assert(RowTypesAre(kMaskTemplateDrafts, kRowStatic, "11-25"));
static_assert(RowTypesAre(kLogicTemplateDrafts, kRowStatic, "15-31"));

// Texts and callbacks that patched rows take instead of the template's.
enum PatchTarget : int {
    // Each value is the index of its row in kPatchDrafts, so the two lists must keep the same
    // order.
    kPatchOffHeading,
    kPatchMasksEmpty,
    kPatchMasksSet,
    kPatchLogicEmpty,
    kPatchLogicSet,
    kPatchOffMaskPage,
    kPatchOffLogicPage,
    kPatchCount,
};
constexpr auto kPatchDrafts = std::to_array<RowDraft>({
    Lbl(kOffHeading),
    Lbl(kMasksEmpty),
    Lbl(kMasksSet),
    Lbl(kLogicEmpty),
    Lbl(kLogicSet),
    MemoChannel(OffMaskPage, 8, false),
    MemoRoller(OffLogicPage, 99),
});
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(kPatchDrafts.size() == kPatchCount);

const RowTable<40> kOutputHeadRows(kOutputHeadDrafts);
const RowTable<26> kMaskTemplate(kMaskTemplateDrafts);
const RowTable<32> kLogicTemplate(kLogicTemplateDrafts);
const RowTable<kPatchCount> kPatchRows(kPatchDrafts);

// The scratch row takes a patch target's pointer (and a text's width).
void TakeTarget(PatchTarget target) {
    // Just the pointer is taken from a page selector, so the row keeps the width and commit action
    // of the template. A text also brings its width, because the off heading is longer than the on
    // heading it replaces.
    const DialogItemDesc* source = kPatchRows.Row(target);
    g_scratchItemDesc.pointer = source->pointer;
    if (source->type == kRowStatic) g_scratchItemDesc.width = source->width;
}

// The last entry is the section's result, so this index serves both as the upper page limit and as
// the entry whose contents decide the status text.
int EntryMaximumOf(const OutputConfig& c) {
    return static_cast<int>(c.GetLogicEntryCount()) - 1;
}

// ---------------------------------------------------------------------------
// Event timers: one line each

constexpr const char* kTimerTitle = "Таймеры событий"_st;
constexpr const char* kTimerLegend1 = "Режимы: импульс - один такт по истечении времени;"_st;
constexpr const char* kTimerLegend2 = "задержка - включён по истечении времени;"_st;
constexpr const char* kTimerLegend3 = "время - включён на время (со сбросом или без)."_st;
constexpr const char* kTimerColumns[8] = {"N"_st,     "Вкл"_st,    "Режим"_st,   "Ед."_st,
                                          "Время"_st, "Объект"_st, "Событие"_st, "Пуск"_st};
constexpr const char* kTimerNumbers[10] = {"1"_st, "2"_st, "3"_st, "4"_st, "5"_st,
                                           "6"_st, "7"_st, "8"_st, "9"_st, "10"_st};
constexpr const char* kTimerModeTexts[] = {"импульс"_st, "задержка"_st, "время+сброс"_st, "время"_st};
constexpr MenuOptions kTimerModeMenu{kTimerModeTexts};
constexpr const char* kTimerStartTexts[] = {"по концу"_st, "по началу"_st};
constexpr MenuOptions kTimerStartMenu{kTimerStartTexts};

// The duration: tenths of a second, or minutes:seconds when the flags byte
// (three bytes before the duration) makes the unit 5 s.
bool ShowTimerDuration(uint8_t* value, const uint8_t* recordByte) {
    // A timer's record has four bytes: flags, a two-byte object, then the duration. Three bytes
    // back from the duration is thus the same timer's flags byte, whose bit 6 is the unit. A value
    // of 30 reads as 3.0 s or, with the bit set, as 150 s, 2:30.
    const bool longForm = recordByte != nullptr && (recordByte[-3] & 0x40) != 0;
    g_graphics.PutTimeOrTenths(*value, longForm, false, kFontMedium);
    return false;
}

// Column x of the number and of the seven fields.
constexpr int kTimerX[8] = {38, 68, 96, 204, 262, 322, 392, 460};
constexpr int kTimerHeadY = 54;
constexpr int kTimerTop = 76;
constexpr int kTimerPitch = 22;
constexpr int kTimerRight = 572;

// Rows 0-21 are the frame, lines, headings and legend; each timer then takes eight rows from 22 +
// 8t, which gives 22 + 80 = 102 rows. Timer 3 (t = 2) has its number in row 38 and its fields in
// rows 39-45.
constexpr auto kTimerDrafts = [] {
    std::array<RowDraft, 102> r{};
    // The lower edge of the table: 76 + 10 * 22 - 6 = 290, with the last timer's line at y 274.
    // The legend is placed relative to it.
    const int bottom = kTimerTop + 10 * kTimerPitch - 6;
    r[0] = FixedBox(32, kTimerHeadY - 4, kTimerRight - 32, bottom - kTimerHeadY + 4);
    // Column lines: 1-5 and 10-11; 12 and 21 the lines under the headings
    // and over the legend.
    constexpr int kLineRows[7] = {1, 2, 3, 4, 5, 10, 11};
    // Each line is a box of zero width, 6 pixels left of the column it opens. The row numbers jump
    // from 5 to 10 because 6-9 are taken by the title and legend.
    for (int i = 0; i < 7; ++i) r[kLineRows[i]] = FixedBox(kTimerX[i + 1] - 6, kTimerHeadY - 4, 0, bottom - kTimerHeadY + 4);
    r[6] = Hdr(35, kTimerTitle);
    r[7] = Put(Lbl(kTimerLegend1), 36, bottom + 12);
    r[8] = Put(Lbl(kTimerLegend2), 36, bottom + 26);
    r[9] = Put(Lbl(kTimerLegend3), 36, bottom + 40);
    r[12] = FixedBox(32, kTimerHeadY + 15, kTimerRight - 32, 0);
    r[21] = FixedBox(32, bottom + 6, 600, 0);
    for (int i = 0; i < 8; ++i) r[13 + i] = Put(Lbl(kTimerColumns[i]), kTimerX[i], kTimerHeadY);
    for (int t = 0; t < 10; ++t) {
        // Byte offset of the timer's record; timer t = 2 starts at byte 8.
        const unsigned o = 4u * static_cast<unsigned>(t);
        const int y = kTimerTop + kTimerPitch * t;
        const int n = 22 + 8 * t;   // the number; its fields follow
        // The enabled box is row n + 1 counted from 0, hence n + 2 as a controlling row. For the
        // first timer n is 22: the box is row 23 and the controlling number 24.
        const int enabled = n + 2;  // 1-based: the enabled box
        r[n] = Put(Lbl(kTimerNumbers[t]), kTimerX[0], y);
        r[n + 1] = Put(Check(o, 7).Width(16).Act(kCommitRedraw), kTimerX[1], y, n);
        r[n + 2] = Put(Menu(o, Bits(0, 1), kTimerModeMenu), kTimerX[2], y, n, enabled);
        // Changing the unit changes how the duration next to it reads, so the commit redraws the
        // screen.
        r[n + 3] = Put(Menu(o, Bit(6), kDurationUnitMenu).Act(kCommitRedraw), kTimerX[3], y, n, enabled);
        r[n + 4] = Put(Roller(o + 3, kWholeByte, 255, ShowTimerDuration, kDurationChars), kTimerX[4], y, n, enabled);
        r[n + 5] = Put(Channel(o + 1, 2, false).Act(kCommitRedraw), kTimerX[5], y, n, enabled);
        // Unlike its neighbours, the event kind hangs on the object: n + 6 counted from 1 is row n
        // + 5, the channel.
        r[n + 6] = Put(Menu(o, Bits(2, 3), kAlarmKindMenu), kTimerX[6], y, n, n + 6);
        r[n + 7] = Put(Menu(o, Bit(4), kTimerStartMenu), kTimerX[7], y, n, enabled);
    }
    return r;
}();
// The text rows from 22 on come at a distance of eight, one number per timer; a wrong index in the
// loop would break this list.
static_assert(RowTypesAre(kTimerDrafts, kRowStatic, "6-9, 13-20, 22, 30, 38, 46, 54, 62, 70, 78, 86, 94"));
static_assert(RowTypesAre(kTimerDrafts, kRowBox, "0-5, 10-12, 21"));

const RowTable<102> kTimerRows(kTimerDrafts);

// ---------------------------------------------------------------------------
// Current outputs: two columns of eight

constexpr const char* kAnalogTitle = "Токовые выходы"_st;
constexpr const char* kAnalogOutputColumn = "Выход"_st;
constexpr const char* kAnalogSourceColumn = "Источник"_st;
constexpr const char* kAnalogLabels[16] = {"V1.01"_st, "V1.02"_st, "V1.03"_st, "V1.04"_st, "V1.05"_st, "V1.06"_st,
                                           "V1.07"_st, "V1.08"_st, "V2.01"_st, "V2.02"_st, "V2.03"_st, "V2.04"_st,
                                           "V2.05"_st, "V2.06"_st, "V2.07"_st, "V2.08"_st};
constexpr int kAnalogColumnX[2] = {48, 328};
constexpr int kAnalogTop = 80;
constexpr int kAnalogPitch = 20;
constexpr int kAnalogSourceDx = 80;

// Output i has its label in row 8 + 2i and its source in row 9 + 2i, so even rows are labels and
// odd ones are sources. IsItemVisible and DrawItem work back from the row to the output by this
// rule.
constexpr auto kAnalogDrafts = [] {
    std::array<RowDraft, 40> r{};
    const int bottom = kAnalogTop + 8 * kAnalogPitch;
    r[0] = Hdr(35, kAnalogTitle);
    r[1] = FixedBox(36, 50, 560, bottom - 50);
    // The second frame lies 2 pixels inside the first on each side, giving a double border.
    r[2] = FixedBox(38, 52, 556, bottom - 54);
    for (int c = 0; c < 2; ++c) {
        r[3 + 2 * c] = Put(Lbl(kAnalogOutputColumn), kAnalogColumnX[c], 56);
        r[4 + 2 * c] = Put(Lbl(kAnalogSourceColumn), kAnalogColumnX[c] + kAnalogSourceDx, 56);
    }
    r[7] = FixedBox(38, 72, 556, 0);
    for (int i = 0; i < 16; ++i) {
        const int x = kAnalogColumnX[i / 8];
        const int y = kAnalogTop + kAnalogPitch * (i % 8);
        r[8 + 2 * i] = Put(Lbl(kAnalogLabels[i]), x, y);
        // Sources are consecutive 16-bit words, so output i is stored at byte 2i.
        r[9 + 2 * i] = Put(Channel(2u * static_cast<unsigned>(i), 3, true), x + kAnalogSourceDx, y, 8 + 2 * i);
    }
    return r;
}();
static_assert(RowTypesAre(kAnalogDrafts, kRowStatic,
                          "0, 3-6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38"));
static_assert(RowTypesAre(kAnalogDrafts, kRowBox, "1, 2, 7"));

const RowTable<40> kAnalogRows(kAnalogDrafts);

// A channel row stores the low 12 bits and keeps the high nibble of the
// next byte; where the whole word is the value, that nibble is cleared
// first, so that the word becomes exactly the chosen channel (a 0xFFFF
// timer object or a loop source code from an image would survive the
// store otherwise).
void ClearChannelHighBits(CProgScreen& screen, int row) {
    // Has to run before the base class commits the row, as the commit keeps the nibble it finds.
    // With 0xFFFF stored and channel 0x012 chosen, the word first becomes 0x0FFF and then 0x0012;
    // without the clearing it would end as 0xF012. Rows of another type are left untouched.
    const DialogItemDesc* desc = screen.GetItem(row);
    if (desc == nullptr || desc->type != kRowChannel) return;
    auto* record = static_cast<uint8_t*>(screen.GetRowRecord(row));
    // Fetched again after the record lookup, so that the offset is read from this row's descriptor
    // even if a screen reuses one descriptor for several rows.
    desc = screen.GetItem(row);
    if (record != nullptr) record[desc->valueOffset + 1] &= 0x0F;
}

}  // namespace

// Gives the head row exactly as laid out; nothing in the head is patched.
const DialogItemDesc* GetOutputHeadRow(int row) { return kOutputHeadRows.Row(row); }

// Gives the raw template row, still written for the on-condition at row 40; position, bits and
// texts are adapted in BuildConditionRow.
const DialogItemDesc* GetConditionTemplateRow(bool logic, int k) {
    return logic ? kLogicTemplate.Row(k) : kMaskTemplate.Row(k);
}

// ---------------------------------------------------------------------------
// CProgOutScr

int CProgOutScr::GetItemCount() {
    const OutputConfig* c = GetConfig();
    if (c == nullptr) return 0;
    g_outputEntryMaximum = static_cast<uint8_t>(EntryMaximumOf(*c));
    const uint8_t type = c->GetType();
    if (type == OutputConfig::kPwm) return 7;
    const int second = GetSecondSectionRow();
    if (type != OutputConfig::kDiscrete) return second;
    return second + (c->IsOffLogic() ? kLogicSectionRows : kMaskSectionRows);
}

// The off-condition starts where the on-condition ends, so its first row moves with the form of
// the on-condition. For types without an off-condition the same number is the row count.
int CProgOutScr::GetSecondSectionRow() {
    const OutputConfig* c = GetConfig();
    return kHeadRows + (c != nullptr && c->IsOnLogic() ? kLogicSectionRows : kMaskSectionRows);
}

// Returns the section's index, first row and form; k is then the row minus the first row. With the
// on-condition in mask form the second section starts at row 66, so row 70 of a discrete output is
// its k = 4. Rows of the head should not be passed, as their k would be negative.
CProgOutScr::Section CProgOutScr::SectionOf(int row) {
    const OutputConfig* c = GetConfig();
    const int second = GetSecondSectionRow();
    if (c != nullptr && c->GetType() == OutputConfig::kDiscrete && row >= second) return {1, second, c->IsOffLogic()};
    return {0, kHeadRows, c != nullptr && c->IsOnLogic()};
}

const DialogItemDesc* CProgOutScr::GetItem(int row) {
    // Without a configuration the count is 0, so this test also covers a missing output.
    if (row < 0 || row >= GetItemCount()) return nullptr;
    if (row < kHeadRows) return kOutputHeadRows.Row(row);
    return BuildConditionRow(row);
}

// Copies the template row, moves it to its section and only then patches it. The order matters:
// PatchMaskRow may write a controlling row that is already an absolute number, and shifting after
// it would move that number a second time.
const DialogItemDesc* CProgOutScr::BuildConditionRow(int row) {
    if (GetConfig() == nullptr) return nullptr;
    const Section s = SectionOf(row);
    const int k = row - s.first;
    const DialogItemDesc* templateRow = GetConditionTemplateRow(s.logic, k);
    if (templateRow == nullptr) return nullptr;
    g_scratchItemDesc = *templateRow;
    DialogItemDesc& d = g_scratchItemDesc;
    if (s.index == 1) {
        d.y = static_cast<uint16_t>(d.y + kSecondSectionShift);
        // Links within the section move along with it. With the second section at row 66, the
        // selector link 43 becomes 43 + 66 - 40 = 69, which counted from 1 is row 68, k = 2 of
        // that section. The link 3 to the in-use box lies in the head and stays.
        if (d.controllingRow > kHeadRows) d.controllingRow = static_cast<uint8_t>(d.controllingRow + s.first - kHeadRows);
    }
    // Template label rows are relative to the section, so both sections add their first row. Zero
    // is left as it is.
    if (d.labelRow != 0) d.labelRow = static_cast<uint8_t>(d.labelRow + s.first);
    if (s.logic) PatchLogicRow(k, s.index, s.first);
    else PatchMaskRow(k, s.index, s.first);
    return &g_scratchItemDesc;
}

void CProgOutScr::PatchMaskRow(int k, int section, int first) {
    const OutputConfig& c = *GetConfig();
    DialogItemDesc& d = g_scratchItemDesc;
    switch (k) {
    // The forms of the two conditions are neighbouring bits of byte 10: bit 2 for switching on,
    // bit 3 for switching off.
    case 0: d.mask = Bit(2 + section); break;
    // Both modes share byte 9 with the output type: bits 6-7 for the on-condition, bits 4-5 for
    // the off-condition.
    case 1: d.mask = section == 0 ? Bits(6, 7) : Bits(4, 5); break;
    case 2:
        if (section == 1) TakeTarget(kPatchOffMaskPage);
        break;
    case 11:
        if (section == 1) TakeTarget(kPatchOffHeading);
        break;
    case 12: {
        const EventMask* masks = section == 0 ? c.onMasks : c.offMasks;
        // One empty mask of the pair is enough for the empty text.
        TakeTarget(masks[0].IsEmpty() || masks[1].IsEmpty() ? kPatchMasksEmpty : kPatchMasksSet);
        break;
    }
    default:
        if (k >= 3 && k <= 10) {
            // Bit (k + 1) mod 4 of the page channel's bits, in mask 1 (rows
            // 3-6) or mask 2 (rows 7-10).
            const int channel = MaskPage(section);
            // If the channel's bits start at 21, row k = 9 is (9 + 1) mod 4 = 2 further on: bit
            // 23, which is byte 2, bit 7. The same offset serves both masks, since GetItemData
            // already points to the right one.
            const int bit = GetChannelMaskBit(channel) + (k + 1) % 4;
            d.valueOffset = static_cast<uint16_t>(bit / 8);
            d.mask = Bit(bit % 8);
            if (k != 3 && k != 7) d.count = IsAnalogSourceChannel(channel, false) ? 1 : 0;
            // While the selected object is not in use its boxes hang on the channel selector of
            // their own section, first + 3 counted from 1, instead of on the in-use box.
            if (IsObjectNotInUse(channel)) d.controllingRow = static_cast<uint8_t>(first + 3);
        }
        break;
    }
}

void CProgOutScr::PatchLogicRow(int k, int section, int) {
    const OutputConfig& c = *GetConfig();
    DialogItemDesc& d = g_scratchItemDesc;
    switch (k) {
    case 0: d.mask = Bit(2 + section); break;
    case 1:
        if (section == 1) TakeTarget(kPatchOffLogicPage);
        // The page roller must end at this output's last entry, in both sections.
        d.count = static_cast<uint8_t>(EntryMaximumOf(c));
        break;
    case 3:
    case 9: d.count = c.GetType() == OutputConfig::kDiscrete ? 6 : 7; break;
    case 15:
        if (section == 1) TakeTarget(kPatchOffHeading);
        break;
    case 16: {
        // The status text looks at the result entry, whichever entry the page shows.
        const LogicEntry last = c.GetLogicEntry(section == 1, static_cast<unsigned>(EntryMaximumOf(c)));
        TakeTarget(IsLogicEntryEmpty(last) ? kPatchLogicEmpty : kPatchLogicSet);
        break;
    }
    default: break;
    }
}

// Picks the record that the row's offsets refer to: the selected logic entry for k 2-14, the first
// or second mask for the state boxes, and the whole output for the rest, including the form and
// page rows.
void* CProgOutScr::GetItemData(int row) {
    OutputConfig* c = GetConfig();
    if (c == nullptr || row < kHeadRows) return c;
    const Section s = SectionOf(row);
    const int k = row - s.first;
    uint8_t* area =
        reinterpret_cast<uint8_t*>(c) + (s.index == 0 ? OutputConfig::kOnConditionOffset : OutputConfig::kOffConditionOffset);
    if (s.logic && k >= 2 && k <= 14) {
        // Refreshed here because LogicPage limits the page by it and a value left from another
        // output could select an entry this one does not have.
        g_outputEntryMaximum = static_cast<uint8_t>(EntryMaximumOf(*c));
        return area + sizeof(LogicEntry) * LogicPage(s.index);
    }
    if (!s.logic && k >= 3 && k <= 6) return area;
    if (!s.logic && k >= 7 && k <= 10) return area + sizeof(EventMask);
    return c;
}

// Must use the same ranges of k as GetItemData, so that the size belongs to the record returned
// there.
unsigned CProgOutScr::GetItemDataSize(int row) {
    if (row < kHeadRows) return sizeof(OutputConfig);
    const Section s = SectionOf(row);
    const int k = row - s.first;
    if (s.logic && k >= 2 && k <= 14) return sizeof(LogicEntry);
    if (!s.logic && k >= 3 && k <= 10) return sizeof(EventMask);
    return sizeof(OutputConfig);
}

// Decides the rows the base rule can't. For a blocking output the limit rows 21-24 are off and the
// latching rows 25-26 depend on the output being active; for other types latching is off and the
// limit rows go by the base rule. In a mask section the second to fourth boxes are off unless the
// channel owns four bits; k = 7 is exempt as the first box of mask 2.
bool CProgOutScr::IsItemVisible(int row) {
    const OutputConfig* c = GetConfig();
    int rule = -1;  // -1: the base rule; else the answer
    if (c != nullptr && row >= 21 && row <= 26) {
        if (c->GetType() == OutputConfig::kBlock) {
            if (row <= 24) rule = 0;
            else rule = c->IsActive() ? 1 : 0;
        } else if (row >= 25) {
            rule = 0;
        }
    } else if (c != nullptr && row >= kHeadRows && row < GetItemCount()) {
        const Section s = SectionOf(row);
        const int k = row - s.first;
        // The bits after a source's first bit belong to the next sources
        // unless it owns four.
        if (!s.logic && k >= 4 && k <= 10 && k != 7 && GetChannelMaskWidth(MaskPage(s.index)) != 4) rule = 0;
    }
    if (rule < 0) return CProgScreen::IsItemVisible(row);
    // The caller's row is made current again.
    GetItem(row);
    return rule != 0;
}

void CProgOutScr::Draw(bool full) {
    // The output's label goes on the heading's line, y 21, before the base class draws the rows.
    g_graphics.SetColours(kColourScrollTrack, kColourNearBlack);
    g_graphics.SetCursor(120, 21);
    g_graphics.PutOutputLabel(objectIndex_, kFontMedium);
    CProgScreen::Draw(full);
}

SoftKeyLabel CProgOutScr::GetSoftKeyLabel(int i) {
    // Keys 0 and 3 get their own labels only outside editing; during editing they fall through to
    // the base class like the other keys.
    if (!editing_ && i == 0) return kNextModuleLabel;
    if (!editing_ && i == 3) return kClearLabel;
    return CProgScrRoll::GetSoftKeyLabel(i);
}

// ---------------------------------------------------------------------------
// CProgTimerScr

const DialogItemDesc* CProgTimerScr::GetItem(int row) { return kTimerRows.Row(row); }

int CProgTimerScr::CommitItem(int row) {
    // The timer compares the whole word with an event's object.
    ClearChannelHighBits(*this, row);
    return CProgScreen::CommitItem(row);
}

// ---------------------------------------------------------------------------
// CProgAnalogOutScr

const DialogItemDesc* CProgAnalogOutScr::GetItem(int row) { return kAnalogRows.Row(row); }

bool CProgAnalogOutScr::IsItemVisible(int row) {
    // Label and source of an absent output go together: rows 8 and 9 give output 0, rows 38 and 39
    // give output 15.
    if (row >= 8 && row < GetItemCount() && !IsAnalogOutputPresent(static_cast<unsigned>((row - 8) / 2))) return false;
    return CProgScreen::IsItemVisible(row);
}

int CProgAnalogOutScr::CommitItem(int row) {
    // The whole word is the source: a loop code's high bits go.
    ClearChannelHighBits(*this, row);
    return CProgScreen::CommitItem(row);
}

void CProgAnalogOutScr::DrawItem(int row, bool selected, bool underline, bool force) {
    // The base class draws the row first; for a loop code the label is then written over that text
    // at the same position.
    CProgScreen::DrawItem(row, selected, underline, force);
    // Sources are the odd rows from 9 on; labels, headings and frames need nothing more.
    if (row < 9 || row >= GetItemCount() || row % 2 == 0) return;
    // During editing the label is redrawn only when forced, and not on the row being edited, where
    // it would cover the value the user is changing.
    if ((editing_ && !force) || (editing_ && row == currentRow_)) return;
    // A loop's code (from an image) is no channel: shown as the loop.
    const uint16_t code = g_analogOutputSources[(row - 9) / 2];
    // The high byte marks a loop code and the low three bits select the loop. Row 15 belongs to
    // source (15 - 9) / 2 = 3.
    if ((code & 0xFF00u) != kLoopSourceCode) return;
    const DialogItemDesc* desc = GetItem(row);
    CDialogItem::SetDrawColours(IsItemVisible(row), selected, false);
    g_graphics.SetCursor(desc->GetX(), desc->GetY());
    g_graphics.PutLoopLabel(code & 0x07, kFontMedium);
    // Blanks the rest of the field after the five-character label, so that nothing of the base
    // class's text remains.
    g_graphics.PutSpaces(kCategoryValueChars - 5, kFontMedium);
}
