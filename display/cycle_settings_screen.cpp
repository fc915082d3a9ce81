/*
 * Builds the fixed table of 224 rows for editing a cycle program and overrides the points where a
 * row depends on live data. One lambda lays the table out at compile time; a value row names a
 * byte offset, and GetItemData decides which of three records that offset counts from. GetItem
 * swaps the step action options by the kind of the participant's object, and IsItemVisible shuts
 * rows that mean nothing for the program or participant shown. Table, record boundaries and
 * overrides share the same literal row numbers, so a moved row has to be changed in all of them.
 */
#include "display/cycle_settings_screen.h"

#include <algorithm>
#include <array>

#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/graphics.h"
#include "display/output_settings_screens.h"
#include "display/placed_rows.h"
#include "display/settings_modes.h"

namespace {

// ---------------------------------------------------------------------------
// Texts

constexpr const char* kProgramControl = "Программное управление"_st;
constexpr const char* kOperatorSwitch = "Смена оператором"_st;
constexpr const char* kPause = "с паузой"_st;
constexpr const char* kProgram = "Прогр."_st;
constexpr const char* kDefined = "Задана"_st;
constexpr const char* kName = "Имя"_st;
constexpr const char* kTimed = "По времени"_st;
constexpr const char* kColon = ":"_st;
constexpr const char* kThen = "Затем"_st;
constexpr const char* kJournal = "В журнал"_st;
constexpr const char* kSchedule = "По расписанию"_st;
constexpr const char* kStartAt = "Пуск в"_st;
constexpr const char* kDays = "Дни:"_st;
constexpr const char* kWeekdays[7] = {"Пн"_st, "Вт"_st, "Ср"_st, "Чт"_st, "Пт"_st, "Сб"_st, "Вс"_st};
constexpr const char* kTriggersHeading = "Переходы по выходам"_st;
constexpr const char* kTriggerColumn = "N"_st;
constexpr const char* kTriggerOutput = "Выход"_st;
constexpr const char* kTriggerProgram = "Прогр"_st;
constexpr const char* kTriggerLines[3] = {"1-4"_st, "5-8"_st, "9-12"_st};
constexpr const char* kParticipant = "Участник"_st;
constexpr const char* kObject = "Объект"_st;
constexpr const char* kTask = "Задание"_st;
constexpr const char* kStepColumn = "Шаг"_st;
constexpr const char* kActionColumn = "Действие"_st;
constexpr const char* kTimeColumn = "ч  м  с"_st;
constexpr const char* kStepNumbers[12] = {"1"_st, "2"_st, "3"_st, "4"_st,  "5"_st,  "6"_st,
                                          "7"_st, "8"_st, "9"_st, "10"_st, "11"_st, "12"_st};
// Draw uses the length of this text to work out how many blanks wipe it out when a number takes
// its place.
constexpr auto kIdleProgramText = "ожид"_dt;

// The position in this list is the stored program number, 0 being the idle program. The values 0
// to 12 fit the four bits the successor row gives them.
constexpr const char* kProgramTexts[] = {"0"_st, "1"_st, "2"_st, "3"_st,  "4"_st,  "5"_st, "6"_st,
                                         "7"_st, "8"_st, "9"_st, "10"_st, "11"_st, "12"_st};
constexpr MenuOptions kProgramMenu{kProgramTexts};
// Step actions by the participant's kind (action 0: an empty step).
constexpr const char* kChannelActionTexts[] = {"нет"_st, "без блок."_st, "без трев."_st, "норма"_st};
constexpr MenuOptions kChannelActionMenu{kChannelActionTexts};
constexpr const char* kOutputActionTexts[] = {"нет"_st, "выкл."_st, "вкл."_st, "перекл."_st};
constexpr MenuOptions kOutputActionMenu{kOutputActionTexts};
// Three options, though a step keeps its action in two bits: a stored 3 is beyond this list and
// CMenu::Draw shows the invalid mark for it.
constexpr const char* kLoopActionTexts[] = {"нет"_st, "набор 1"_st, "набор 2"_st};
constexpr MenuOptions kLoopActionMenu{kLoopActionTexts};

const char* const kPreviousProgramLabel[kSoftKeyRows] = {nullptr, "Пред"_st, "прог"_st, nullptr, nullptr, nullptr};
const char* const kNextProgramLabel[kSoftKeyRows] = {nullptr, "След"_st, "прог"_st, nullptr, nullptr, nullptr};
const char* const kPreviousParticipantLabel[kSoftKeyRows] = {nullptr, "Пред"_st, "учас"_st, nullptr, nullptr, nullptr};
const char* const kNextParticipantLabel[kSoftKeyRows] = {nullptr, "След"_st, "учас"_st, nullptr, nullptr, nullptr};

// Shows the value as stored. Without a display function CRoller::DrawValue would print it plus
// one, so hour 0 would read 1. Returning false leaves the roller's value alone; on true the roller
// would take over what *value holds.
bool ShowTwoDigits(uint8_t* value, const uint8_t*) {
    g_graphics.PutNumber2(*value, kFontMedium, false);
    return false;
}

// The hour keeps to bits 0-5 because a step holds its action in bits 6 and 7 of the same byte. 23
// is the highest value, not the number of values.
constexpr RowDraft Hours(unsigned offset) { return Roller(offset, Bits(0, 5), 23, ShowTwoDigits, 2); }
// Serves the seconds as well: PutClock uses it for the bytes at offset + 1 and offset + 2.
constexpr RowDraft Minutes(unsigned offset) { return Roller(offset, kWholeByte, 59, ShowTwoDigits, 2); }

// ---------------------------------------------------------------------------
// The table. Controlling rows are 1-based: 2 program control, 11 the
// program defined, 111 the participant's object.

constexpr int kControlRow = 2;
// One more than the table index: 11 means r[10]. The last argument of Put, the controlling row,
// counts this way, while the label before it is a plain index. So r[6] with label 5 and control 5
// has its caption in r[5] and hangs on the check box r[4].
constexpr int kDefinedRow = 11;
constexpr int kObjectRow = 111;

constexpr int kTimeLineY = 67;
constexpr int kTriggerHeadY = 140;
constexpr int kTriggerTop = 158;
constexpr int kTriggerPitch = 18;
// Left edges of the four trigger columns: 84, 220, 356 and 492.
constexpr int TriggerX(int column) { return 84 + 136 * column; }
constexpr int kTriggerMenuDx = 72;
constexpr int kParticipantY = 247;
constexpr int kStepHeadY = 270;
constexpr int kStepTop = 290;
constexpr int kStepPitch = 18;
// Two columns of six steps, at x 36 and 332.
constexpr int StepX(int column) { return 36 + 296 * column; }

// Place of a clock of three rollers (hours row, then colon, minutes, colon,
// seconds) from x.
template <std::size_t N>
constexpr void PutClock(std::array<RowDraft, N>& r, const int (&rows)[5], unsigned offset, int x, int y, int label,
                        int control) {
    // The five indexes are given in reading order and need not be adjacent. The three rollers
    // share one label and one controlling row, so the clock is governed as a whole.
    r[static_cast<std::size_t>(rows[0])] = Put(Hours(offset), x, y, label, control);
    r[static_cast<std::size_t>(rows[1])] = Put(Lbl(kColon), x + 24, y);
    r[static_cast<std::size_t>(rows[2])] = Put(Minutes(offset + 1), x + 32, y, label, control);
    r[static_cast<std::size_t>(rows[3])] = Put(Lbl(kColon), x + 56, y);
    r[static_cast<std::size_t>(rows[4])] = Put(Minutes(offset + 2), x + 64, y, label, control);
}

// Evaluated at compile time, so an index outside the 224 rows stops the build. Giving one index to
// two rows does not: the later assignment wins, and the type lists below notice it only where the
// row types disagree.
constexpr auto kCycleDrafts = [] {
    std::array<RowDraft, 224> r{};
    // Every row a place first; the statics that show nothing keep it.
    for (RowDraft& d : r) d = Put(Empty(), 36, 24);

    // Program control: the general record.
    r[0] = Put(Lbl(kProgramControl), 36, 24);
    r[1] = Put(Check(50, 2).Width(16).Act(kCommitRedraw), 214, 24, 0);
    r[3] = Put(Lbl(kOperatorSwitch), 250, 24);
    r[4] = Put(Check(50, 4).Width(16).Act(kCommitRedraw), 380, 24, 3, kControlRow);
    r[5] = Put(Lbl(kPause), 414, 24);
    r[6] = Put(Check(50, 3).Width(16), 480, 24, 5, 5);

    // The program.
    r[7] = FixedBox(28, 44, 610, 192);
    r[8] = Put(Lbl(kProgram), 40, 49);
    r[9] = Put(Lbl(kDefined), 148, 49);
    // The commit redraws because this box governs other rows: the name, the timing, the journal,
    // the schedule and the participant's object.
    r[10] = Put(Check(0, 0).Width(16).Act(kCommitRedraw), 198, 49, 9, kControlRow);
    r[11] = Put(Lbl(kName), 236, 49);
    r[12] = Put(Text(9, 19), 268, 49, 11, kDefinedRow);
    r[13] = Put(Lbl(kTimed), 40, kTimeLineY);
    r[14] = Put(Check(0, 1).Width(16).Act(kCommitRedraw), 122, kTimeLineY, 13, kDefinedRow);
    // Hours, minutes and seconds in bytes 2 to 4. Control 15 is the check box in r[14].
    PutClock(r, {15, 16, 17, 18, 19}, 2, 148, kTimeLineY, 13, 15);
    r[21] = Put(Lbl(kThen), 250, kTimeLineY);
    r[22] = Put(Menu(1, Bits(0, 3), kProgramMenu), 298, kTimeLineY, 21, 15);
    r[23] = Put(Lbl(kJournal), 40, 85);
    r[24] = Put(Check(0, 2).Width(16), 106, 85, 23, kDefinedRow);
    r[25] = Put(Lbl(kSchedule), 148, 85);
    r[26] = Put(Check(5, 7).Width(16).Act(kCommitRedraw), 254, 85, 25, kDefinedRow);
    r[27] = Put(Lbl(kStartAt), 40, 103);
    // The start time lies in bytes 6 to 8. It and the day boxes hang on control 27, the schedule
    // box in r[26].
    PutClock(r, {35, 36, 37, 38, 39}, 6, 100, 103, 27, 27);
    r[40] = Put(Lbl(kDays), 250, 103);
    for (int d = 0; d < 7; ++d) {
        r[static_cast<std::size_t>(28 + d)] = Put(Lbl(kWeekdays[d]), 290 + 36 * d, 103);
        // Byte 5 packs the days into bits 0 (Monday) to 6, below the schedule's own bit 7.
        r[static_cast<std::size_t>(41 + d)] =
            Put(Check(5, d).Width(16).Act(kCommitRedraw), 306 + 36 * d, 103, 28 + d, 27);
    }

    // Output triggers: three lines of four.
    r[48] = Put(Lbl(kTriggersHeading), 40, 124);
    // 158 + 3 * 18 - 4 = 208; the upright rules of the grid take their height from it.
    const int gridBottom = kTriggerTop + 3 * kTriggerPitch - 4;
    r[49] = FixedBox(32, kTriggerHeadY - 4, 600, gridBottom - kTriggerHeadY + 4);
    r[50] = FixedBox(32, kTriggerHeadY + 14, 600, 0);
    // CBox draws a box of width 0 as an upright line and one of height 0 as a level line. Column 0
    // has its line in r[54], since r[50] is the rule under the heading.
    for (int c = 1; c < 4; ++c) r[static_cast<std::size_t>(50 + c)] = FixedBox(TriggerX(c) - 6, kTriggerHeadY - 4, 0, gridBottom - kTriggerHeadY + 4);
    r[54] = FixedBox(TriggerX(0) - 6, kTriggerHeadY - 4, 0, gridBottom - kTriggerHeadY + 4);
    for (int c = 0; c < 4; ++c) {
        r[static_cast<std::size_t>(55 + c)] = FixedBox(TriggerX(c) + kTriggerMenuDx - 6, kTriggerHeadY - 4, 0, gridBottom - kTriggerHeadY + 4);
        r[static_cast<std::size_t>(60 + 2 * c)] = Put(Lbl(kTriggerOutput), TriggerX(c), kTriggerHeadY);
        r[static_cast<std::size_t>(61 + 2 * c)] = Put(Lbl(kTriggerProgram), TriggerX(c) + kTriggerMenuDx, kTriggerHeadY);
    }
    r[59] = FixedBox(32, kTriggerTop + kTriggerPitch - 3, 600, 0);
    r[68] = Put(Lbl(kTriggerColumn), 40, kTriggerHeadY);
    r[69] = FixedBox(32, kTriggerTop + 2 * kTriggerPitch - 3, 600, 0);
    // Each line owns a label, four pairs of output and program, and an unused index after them:
    // label 80, pairs 81-88, then 89 left as filler.
    constexpr int kLineLabels[3] = {70, 80, 90};
    constexpr int kLineFirst[3] = {71, 81, 91};
    for (int line = 0; line < 3; ++line) {
        const int y = kTriggerTop + kTriggerPitch * line;
        r[static_cast<std::size_t>(kLineLabels[line])] = Put(Lbl(kTriggerLines[line]), 40, y);
        for (int c = 0; c < 4; ++c) {
            const int row = kLineFirst[line] + 2 * c;
            const unsigned j = static_cast<unsigned>(4 * line + c);
            r[static_cast<std::size_t>(row)] =
                Put(Channel(28 + 2 * j, 9, true).Act(kCommitRedraw), TriggerX(c), y, kLineLabels[line]);
            // As a controlling row, row + 1 counts from 1 and so names index row, the output of
            // the same pair.
            r[static_cast<std::size_t>(row + 1)] =
                Put(Menu(29 + 2 * j, kWholeByte, kProgramMenu), TriggerX(c) + kTriggerMenuDx, y, kLineLabels[line], row + 1);
        }
    }

    // The participant.
    r[106] = FixedBox(28, kParticipantY - 5, 610, 236);
    r[107] = Put(Lbl(kParticipant), 40, kParticipantY);
    r[109] = Put(Lbl(kObject), 160, kParticipantY);
    r[110] = Put(Channel(0, 16, true).Act(kCommitRedraw), 216, kParticipantY, 109, kDefinedRow);
    r[111] = Put(Lbl(kTask), 300, kParticipantY);
    // The task follows the last step in the record: 3 + 3 * 12 = 39. IsItemVisible narrows its
    // control further, to loops.
    r[112] = Put(Channel(39, 3, true), 364, kParticipantY, 111, kObjectRow);
    const int stepBottom = kStepTop + 6 * kStepPitch - 2;
    r[113] = FixedBox(32, kStepHeadY - 4, 600, stepBottom - kStepHeadY + 4);
    r[114] = FixedBox(StepX(1) - 8, kStepHeadY - 4, 0, stepBottom - kStepHeadY + 4);
    r[115] = FixedBox(32, kStepHeadY + 14, 600, 0);
    r[222] = FixedBox(30, kParticipantY - 3, 606, 232);
    r[223] = FixedBox(28, kParticipantY + 15, 610, 0);
    for (int c = 0; c < 2; ++c) {
        const int x = StepX(c);
        r[static_cast<std::size_t>(116 + c)] = FixedBox(x + 26, kStepHeadY - 4, 0, stepBottom - kStepHeadY + 4);
        // The second divider cannot follow at 125, which is the first step's label, so it sits at
        // 221.
        r[static_cast<std::size_t>(c == 0 ? 124 : 221)] = FixedBox(x + 118, kStepHeadY - 4, 0, stepBottom - kStepHeadY + 4);
        r[static_cast<std::size_t>(118 + 3 * c)] = Put(Lbl(kStepColumn), x, kStepHeadY);
        r[static_cast<std::size_t>(119 + 3 * c)] = Put(Lbl(kActionColumn), x + 32, kStepHeadY);
        r[static_cast<std::size_t>(120 + 3 * c)] = Put(Lbl(kTimeColumn), x + 124, kStepHeadY);
    }
    for (int s = 0; s < 12; ++s) {
        const int x = StepX(s / 6);
        const int y = kStepTop + kStepPitch * (s % 6);
        // The first step keeps rows 125-131 together. The others have labels from 176, menu and
        // rollers in fours from 132, and colons from 187. For s = 2 that is label 177, menu 136,
        // rollers 137-139, colons 189 and 190.
        const int label = s == 0 ? 125 : 175 + s;
        const int menu = s == 0 ? 126 : 128 + 4 * s;
        // Three bytes a step: action with hours, minutes, seconds. The last step, s = 11, takes
        // bytes 36 to 38.
        const unsigned offset = 3 + 3 * static_cast<unsigned>(s);
        r[static_cast<std::size_t>(label)] = Put(Lbl(kStepNumbers[s]), x, y);
        r[static_cast<std::size_t>(menu)] =
            Put(Menu(offset, Bits(6, 7), kChannelActionMenu).Act(kCommitRedraw), x + 32, y, label);
        // menu + 1 is the 1-based number of the step's own action menu, which governs the clock;
        // in the other branch it is also the index of the hours roller.
        if (s == 0) PutClock(r, {127, 128, 129, 130, 131}, offset, x + 124, y, label, menu + 1);
        else PutClock(r, {menu + 1, 187 + 2 * (s - 1), menu + 2, 188 + 2 * (s - 1), menu + 3}, offset, x + 124, y, label, menu + 1);
    }
    return r;
}();
// The overrides go by row number, so a caption that slips to another index has to fail the build
// here.
static_assert(RowTypesAre(kCycleDrafts, kRowStatic,
                          "0, 2-3, 5, 8-9, 11, 13, 16, 18, 20-21, 23, 25, 27-34, 36, 38, 40, 48, 60-68, 70, 79-80,"
                          "89-90, 99-105, 107-109, 111, 118-123, 125, 128, 130, 176-220"));
static_assert(RowTypesAre(kCycleDrafts, kRowBox, "7, 49-59, 69, 106, 113-117, 124, 221-223"));

const RowTable<224> kCycleRows(kCycleDrafts);

// The step action option lists an output or a loop participant takes.
const RowTable<2> kActionMenus(std::to_array<RowDraft>({
    Menu(3, Bits(6, 7), kOutputActionMenu),
    Menu(3, Bits(6, 7), kLoopActionMenu),
}));

constexpr unsigned kLastChannelObject = 340;  // object words 1-340: channels
constexpr unsigned kLastOutputObject = 475;   // 341-475 outputs, from 476 loops

}  // namespace

const DialogItemDesc* GetCycleRow(int row) { return kCycleRows.Row(row); }

// ---------------------------------------------------------------------------
// CProgCycleScr

CycleProgram* CProgCycleScr::GetProgram() const {
    // Null for an index past the last program; callers have to allow for it.
    return objectIndex_ < kCycleProgramCount ? &g_cyclePrograms[objectIndex_] : nullptr;
}

CycleParticipant* CProgCycleScr::GetParticipant() const {
    CycleProgram* p = GetProgram();
    // An index above 11 is taken as the twelfth participant. Draw limits the number it prints in
    // the same way, so number and data agree.
    return p != nullptr ? &p->participants[std::min<unsigned>(g_cycleParticipantIndex, 11)] : nullptr;
}

const DialogItemDesc* CProgCycleScr::GetItem(int row) {
    const DialogItemDesc* desc = kCycleRows.Row(row);
    // Menus up to row 122 are the successor and the trigger programs, whose options are fixed; the
    // later ones are the step actions.
    if (desc == nullptr || row <= 122 || desc->type != kRowMenu) return desc;
    const CycleParticipant* participant = GetParticipant();
    const unsigned object = participant != nullptr ? participant->GetObject() : 0;
    // The table is const, so the row is altered in a copy. The copy is shared: the returned
    // pointer describes this row only until the scratch is filled again.
    g_scratchItemDesc = *desc;
    if (object > kLastOutputObject) {
        const DialogItemDesc* loop = kActionMenus.Row(1);
        // Only the list and its count are replaced. Offset, mask and place stay those of the step,
        // so the offset 3 written in kActionMenus plays no part.
        g_scratchItemDesc.pointer = loop->pointer;
        g_scratchItemDesc.count = loop->count;
    } else if (object > kLastChannelObject) {
        const DialogItemDesc* output = kActionMenus.Row(0);
        g_scratchItemDesc.pointer = output->pointer;
        g_scratchItemDesc.count = output->count;
    }
    // With a channel or no object the copy still has the channel options from the table.
    return &g_scratchItemDesc;
}

void* CProgCycleScr::GetItemData(int row) {
    // Offsets start anew at each boundary: offset 0 is the defined bit in row 10 and the object in
    // row 110.
    if (row < kFirstProgramRow) return &g_commonConfig;
    if (row < kFirstParticipantRow) return GetProgram();
    return GetParticipant();
}

unsigned CProgCycleScr::GetItemDataSize(int row) {
    if (row < kFirstProgramRow) return sizeof(CommonConfig);
    // Same boundaries as GetItemData, with size 0 where that returns null.
    if (row < kFirstParticipantRow) return GetProgram() != nullptr ? sizeof(CycleProgram) : 0u;
    return GetParticipant() != nullptr ? sizeof(CycleParticipant) : 0u;
}

bool CProgCycleScr::CanSelectCurrent() {
    // The idle program is always defined.
    if (objectIndex_ == 0 && (currentRow_ == 9 || currentRow_ == 10)) return false;
    return CProgScreen::CanSelectCurrent();
}

// The rules here can only shut a row; one they leave open still has to pass the base class's
// check.
bool CProgCycleScr::IsItemVisible(int row) {
    const CycleParticipant* participant = GetParticipant();
    const unsigned object = participant != nullptr ? participant->GetObject() : 0;
    // Rows 23 and 24, the journal, lie between the two ranges below and stay open to the idle
    // program.
    bool inactive = false;
    // The idle program has no successor and no schedule.
    if (objectIndex_ == 0 && ((row >= 13 && row <= 22) || (row >= 25 && row <= 47))) inactive = true;
    // Row 110 itself is exempt: it is where an object is chosen for an empty participant.
    if (row > kFirstParticipantRow && object == 0) inactive = true;
    // Only a loop takes a task.
    if ((row == 111 || row == 112) && object <= kLastOutputObject) inactive = true;
    if (!inactive) return CProgScreen::IsItemVisible(row);
    // The caller's row is made current again.
    GetItem(row);
    return false;
}

int CProgCycleScr::CommitItem(int row) {
    // Raised for the rows of the general record too, and whatever the base class then returns.
    SetStatus(g_changeStatus, kChangeProgramSettings);
    return CProgScreen::CommitItem(row);
}

// The program and participant numbers are not rows of the table, so they are painted here ahead of
// the rows.
void CProgCycleScr::Draw(bool full) {
    const bool control = g_commonConfig.IsProgramControlOn();
    const CycleProgram* program = GetProgram();
    g_graphics.SetColours(control ? kColourScrollTrack : kColourDimText, kColourNearBlack);
    g_graphics.SetCursor(100, 49);
    if (objectIndex_ == 0) {
        g_graphics.PutString(kIdleProgramText.c_str(), kFontMedium, false);
    } else {
        // Over the idle program's text when the program is stepped without a clear.
        g_graphics.PutNumber2(objectIndex_, kFontMedium, false);
        // The number takes two places, so blanks are needed for the rest of the idle text: two for
        // its four letters.
        g_graphics.PutSpaces(static_cast<int>(kIdleProgramText.size()) - 2, kFontMedium);
    }
    // The same two conditions govern the object row through its controlling rows, so number and
    // row dim together.
    const bool shown = control && program != nullptr && program->IsEnabled();
    g_graphics.SetColours(shown ? kColourScrollTrack : kColourDimText, kColourNearBlack);
    g_graphics.PutNumber2At(std::min<int>(g_cycleParticipantIndex, 11) + 1, 122, kParticipantY, kFontMedium, false);
    CProgScreen::Draw(full);
}

SoftKeyLabel CProgCycleScr::GetSoftKeyLabel(int i) {
    // During an edit the keys serve the edited item, so the base class supplies the labels.
    if (editing_) return CProgScreen::GetSoftKeyLabel(i);
    switch (i) {
    case 0: return kPreviousProgramLabel;
    case 1: return kNextProgramLabel;
    case 2: return kPreviousParticipantLabel;
    case 3: return kNextParticipantLabel;
    default: return nullptr;
    }
}
