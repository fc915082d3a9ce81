/*
 * Lists the cycle programs, draws the selected one as a page of participant timelines and lets the
 * operator start, stop and pause programs. A full page draw turns the program record into the
 * shared timeline model and paints the rows from it. Partial draws renew the clocks and live
 * cells, while Refresh repaints the status marks and moves the time line. The flag live_ tells
 * that the page shows the current program; a change of it forces a full draw, since line styles
 * and live cells depend on it. On a half screen page_ switches between list and page. Both drawing
 * and key handling take the program-switched bit, and whichever comes first follows the new
 * program.
 */
#include "views/cycle_screen.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/cycle_programs.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/keypad.h"
#include "core/outputs.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "views/screen_helpers.h"

// One model serves all instances of the screen. Its program field tells whose steps it holds, and
// Refresh compares it before drawing.
CycleTimeline g_cycleTimeline;

namespace {

// Palette indices of this screen.
constexpr unsigned kRowLight = 46;
constexpr unsigned kRowDark = 76;
constexpr unsigned kSelectedRow = 18;
constexpr unsigned kTextOnSelected = 15;
constexpr unsigned kText = 16;
constexpr unsigned kTextUndefined = 7;
constexpr unsigned kLines = 16;
constexpr unsigned kTimeLine = 28;
constexpr unsigned kChannelLine = 26;
constexpr unsigned kOutputOnLine = 47;
constexpr unsigned kOutputOffLine = 8;
constexpr unsigned kLoopLine = 8;
constexpr unsigned kPausedText = 18;
constexpr unsigned kMark = 28;

constexpr int kListColumns[5] = {117, 287, 375, 463, 551};
constexpr int kNumberX = 37;
constexpr int kNameX = 121;
constexpr int kElapsedX = 303;
constexpr int kRemainingX = 385;
constexpr int kPauseX = 483;
constexpr int kRunTimeX = 565;
constexpr int kCellSeparators[3] = {81, 161, 224};
constexpr int kLabelX = 30;
constexpr int kStatusX = 72;
constexpr int kObjectNameX = 84;
// The live cell fills the space between the separators at 161 and 224, so it can be cleared
// without drawing them again.
constexpr int kLiveX = 162;
constexpr int kLiveRight = 223;
constexpr int kRight = 639;
constexpr int kEndX = 636;  // the current-time line once the span is over

constexpr auto kTitle = "Технол. программа"_dt;
constexpr auto kHeadNumber = "Номер"_dt;
constexpr auto kHeadName = "Название"_dt;
constexpr auto kHeadElapsed = "Прошло"_dt;
constexpr auto kHeadRemaining = "Осталось"_dt;
constexpr auto kHeadPause = "Пауза"_dt;
constexpr auto kHeadRunTime = "Длит."_dt;
constexpr auto kIdleText = "Простой"_dt;
constexpr auto kNotDefined = "не задана"_dt;
constexpr auto kDashes = "--------"_dt;
constexpr auto kEndless = "без огр."_dt;
constexpr auto kStateRunning = "работает"_dt;
constexpr auto kStateIdle = "ожидание"_dt;
constexpr auto kStateStopped = "остановлена"_dt;
constexpr auto kPaused = "ПАУЗА"_dt;
constexpr auto kZeroTime = "00:00:00"_dt;
constexpr auto kOffText = "не исп."_dt;
constexpr auto kChannelNormal = "норма"_dt;
constexpr auto kChannelUnblocked = "без бл."_dt;
constexpr auto kChannelIgnored = "игнор."_dt;
constexpr auto kOnText = "ВКЛ"_dt;
constexpr auto kOffWord = "ОТКЛ"_dt;
constexpr auto kSetLabel = "Наб"_dt;
// Dashes and the endless text stand where a clock of eight characters may have been, so they must
// be as long to cover it. The live cell pads its channel texts to 7 characters.
static_assert(kEndless.size() == 8 && kDashes.size() == 8 && kChannelUnblocked.size() <= 7);

constexpr auto kTrendRow1 = "Трен"_dt;
constexpr auto kTrendRow2 = "ды"_dt;
constexpr auto kStartRow1 = "Пуск"_dt;
constexpr auto kStopRow1 = "Стоп"_dt;
// Second row of four labels: start, stop, page and running program.
constexpr auto kProgramRow2 = "прог"_dt;
constexpr auto kListRow1 = "Спис"_dt;
constexpr auto kListRow2 = "ок"_dt;
constexpr auto kPageRow1 = "Стр."_dt;
constexpr auto kRunningRow1 = "Тек."_dt;
constexpr auto kPauseRow1 = "Пауз"_dt;
constexpr auto kPauseRow2 = "а"_dt;
constexpr auto kResumeRow1 = "Прод"_dt;
constexpr auto kResumeRow2 = "олж."_dt;

const char* const kTrendLabel[kSoftKeyRows] = {nullptr, kTrendRow1.c_str(), kTrendRow2.c_str(),
                                                nullptr, nullptr,            nullptr};
const char* const kStartLabel[kSoftKeyRows] = {nullptr, kStartRow1.c_str(), kProgramRow2.c_str(),
                                                nullptr, nullptr,            nullptr};
const char* const kStopLabel[kSoftKeyRows] = {nullptr, kStopRow1.c_str(), kProgramRow2.c_str(),
                                               nullptr, nullptr,           nullptr};
const char* const kListLabel[kSoftKeyRows] = {nullptr, kListRow1.c_str(), kListRow2.c_str(),
                                               nullptr, nullptr,           nullptr};
const char* const kPageLabel[kSoftKeyRows] = {nullptr, kPageRow1.c_str(), kProgramRow2.c_str(),
                                               nullptr, nullptr,           nullptr};
const char* const kRunningLabel[kSoftKeyRows] = {nullptr, kRunningRow1.c_str(), kProgramRow2.c_str(),
                                                  nullptr, nullptr,              nullptr};
const char* const kPauseLabel[kSoftKeyRows] = {nullptr, kPauseRow1.c_str(), kPauseRow2.c_str(),
                                                nullptr, nullptr,            nullptr};
const char* const kResumeLabel[kSoftKeyRows] = {nullptr, kResumeRow1.c_str(), kResumeRow2.c_str(),
                                                 nullptr, nullptr,             nullptr};

// Takes the "running program switched" bit. The scan thread sets other bits
// of the byte; an atomic clear cannot lose them.
bool TakeProgramSwitched() {
    std::atomic_ref<uint8_t> status(g_changeStatus);
    // fetch_and returns the byte as it was before the clear, so testing and clearing are one step.
    // After a true result, further calls give false until the bit is set again.
    return (status.fetch_and(static_cast<uint8_t>(~kChangeProgramSwitched)) & kChangeProgramSwitched) != 0;
}

// A number out of range gives the record of program 0, so callers get a valid reference.
const CycleProgram& ProgramRecord(int p) { return g_cyclePrograms[p >= 0 && p < CCycleMode::kProgramCount ? p : 0]; }

// The object of a participant record: its kind and number (flat channel,
// output or loop).
struct PageObject {
    // With kind kNone the number stays -1 and must not be used as an index.
    CycleObjectKind kind = CycleObjectKind::kNone;
    int number = -1;
};

PageObject ObjectOfSlot(int program, int slot) {
    // The slot is not checked; callers pass 0 to kSlots - 1.
    const uint16_t object = ProgramRecord(program).participants[slot].GetObject();
    PageObject o;
    o.kind = GetCycleObjectKind(object);
    switch (o.kind) {
    // Channel objects are stored 1-based: object 1 is flat channel 0. Outputs and loops are
    // counted from the first object number of their kind.
    case CycleObjectKind::kChannel: o.number = object - 1; break;
    case CycleObjectKind::kOutput: o.number = object - kCycleFirstOutputObject; break;
    case CycleObjectKind::kLoop: o.number = object - kCycleFirstLoopObject; break;
    default: break;
    }
    return o;
}

const CAbstractInput* ChannelObject(int flat) { return GetInputObject(CChannelRef::FromFlatIndex(flat)); }

// DrawTimeline shows a text instead of a line when this is false. A channel or loop without an
// object counts as not in use, the same as one switched off.
bool IsObjectInUse(const PageObject& o) {
    switch (o.kind) {
    case CycleObjectKind::kChannel: {
        const CAbstractInput* input = ChannelObject(o.number);
        return input != nullptr && !input->IsOff();
    }
    case CycleObjectKind::kOutput: return !COutput::IsConfigDisabled(static_cast<unsigned>(o.number));
    case CycleObjectKind::kLoop: {
        const CBaseControl* loop = GetLoop(static_cast<unsigned>(o.number));
        return loop != nullptr && loop->IsActive();
    }
    default: return false;
    }
}

// The 9-character name of an object: the channel's or output's tag, for a
// loop the tag of its process value.
const uint8_t* ObjectName(const PageObject& o) {
    CChannelRef ref;
    switch (o.kind) {
    case CycleObjectKind::kChannel: ref = CChannelRef::FromFlatIndex(o.number); break;
    case CycleObjectKind::kOutput: {
        const OutputConfig* config = GetOutputConfig(static_cast<unsigned>(o.number));
        return config != nullptr ? config->tag : nullptr;
    }
    case CycleObjectKind::kLoop: {
        const LoopConfig* config = GetLoopConfig(static_cast<unsigned>(o.number));
        if (config == nullptr) return nullptr;
        // A loop has no tag of its own here, so it goes on with its process value channel and
        // shares the length check below.
        ref = LoopPvChannel(*config);
        break;
    }
    default: return nullptr;
    }
    // The tag takes the first nine bytes of the settings, so a shorter record gives null, as a
    // missing configuration does.
    return GetChannelSettingsSize(ref) >= 9 ? GetChannelSettings(ref) : nullptr;
}

// Timeline level of a participant: channels their state 0-2, outputs 0 off
// and 1 on, loops the parameter set 0 or 1; -1 not known.
constexpr int kUnknown = -1;

// States 1 and 2 name parameter sets 0 and 1. With any other state the loop falls back to its
// configured set, or to 0 without a configuration.
int LoopSetOfState(const PageObject& o, uint8_t state) {
    if (state == 1) return 0;
    if (state == 2) return 1;
    const LoopConfig* config = GetLoopConfig(static_cast<unsigned>(o.number));
    return config != nullptr ? config->GetConfiguredParameterSet() : 0;
}

int LevelAfter(const PageObject& o, uint8_t action, int level) {
    switch (o.kind) {
    case CycleObjectKind::kChannel: return ApplyCycleAction(o.kind, action, static_cast<uint8_t>(level));
    case CycleObjectKind::kOutput:
        // After action 3 an unknown level remains unknown. For the other actions the cast below
        // turns -1 into 255, which is passed as the old state.
        if (level == kUnknown && action == 3) return kUnknown;
        return ApplyCycleAction(o.kind, action, static_cast<uint8_t>(level));
    // The old level is not used for loops: the state before is given as 0, so the result follows
    // from the action and the configuration.
    case CycleObjectKind::kLoop: return LoopSetOfState(o, ApplyCycleAction(o.kind, action, 0));
    default: return level;
    }
}

// How a level is drawn: the y of its horizontal line and the colour.
struct LevelLook {
    int y;
    unsigned colour;
};

LevelLook LookOf(const PageObject& o, int level, int rowY, unsigned background) {
    if (o.kind == CycleObjectKind::kOutput) {
        // An unknown level is drawn in the background colour, so the same drawing steps run but
        // nothing is visible.
        if (level == kUnknown) return {rowY + 11, background};
        // In a row at y 100 an output that is on runs at 104 and one that is off at 111. This
        // leaves 112 to 114 free for the step ticks of DrawTimeline.
        return level != 0 ? LevelLook{rowY + 4, kOutputOnLine} : LevelLook{rowY + 11, kOutputOffLine};
    }
    if (level == kUnknown) return {rowY + 8, background};
    // Loops are up on parameter set 0, channels in any state but normal.
    const bool up = o.kind == CycleObjectKind::kLoop ? level == 0 : level != 0;
    return {up ? rowY + 3 : rowY + 13, o.kind == CycleObjectKind::kLoop ? kLoopLine : kChannelLine};
}

// Segments left of solidEnd are solid, the rest dotted; a dotted segment
// still shows both its ends.
void TimelineSegment(int x0, int x1, int y, unsigned colour, int solidEnd) {
    // An empty segment draws nothing; without this test the end pixel of the dotted form would
    // still be set.
    if (x1 < x0) return;
    auto dotted = [&](int a, int b) {
        g_graphics.DrawDottedHLine(a, b, y, 2, 2, colour, true);
        // The pattern can end in a gap, so the last pixel is set on its own and the line visibly
        // reaches the next step.
        g_graphics.SetPixel(b, y, colour);
    };
    // With solidEnd 250, a segment from 230 to 300 is solid from 230 to 250 and dotted from 251 to
    // 300. Segments wholly on one side get a single style.
    if (x1 <= solidEnd) {
        g_graphics.DrawHLine(x0, x1, y, colour, true);
    } else if (x0 > solidEnd) {
        dotted(x0, x1);
    } else {
        g_graphics.DrawHLine(x0, solidEnd, y, colour, true);
        dotted(solidEnd + 1, x1);
    }
}

// From the level left (whose segment keeps its end) to the new one.
void TimelineJoin(int x, int y0, int y1, unsigned colour, int solidEnd) {
    // Starts one pixel towards the new level, so the end pixel of the old segment keeps its
    // colour. From 111 to 104 the line covers 110 to 104. The two levels must differ, which the
    // caller checks.
    y0 += y1 > y0 ? 1 : -1;
    if (x <= solidEnd) g_graphics.DrawVLine(x, y0, y1, colour, true);
    else g_graphics.DrawDottedVLine(x, y0, y1, 2, 2, colour, true);
}

void PutClock(uint32_t seconds, int x, int y) {
    const uint32_t h = seconds / 3600;
    // Hours are held at 99 to keep two digits: 360000 seconds, which is 100 hours, appear as
    // 99:00:00.
    g_graphics.PutProgramTimeAt(static_cast<int>(std::min<uint32_t>(h, 99)), static_cast<int>(seconds / 60 % 60),
                                static_cast<int>(seconds % 60), x, y, kFontMedium);
}

void PutRunTime(const CycleTime& t, int x, int y) {
    g_graphics.PutProgramTimeAt(t.GetHour(), t.minute, t.second, x, y, kFontMedium);
}

// The number of a program: N and the number, the idle text for program 0.
void PutProgramLabel(int p) {
    if (p == 0) {
        // Program 0 is the idle state and gets a word instead of a number. The label is therefore
        // wider than for other programs, and DrawPageHeading works out the room for the name from
        // the cursor.
        g_graphics.PutPadded(kIdleText.c_str(), 7, kFontMedium, false);
        return;
    }
    g_graphics.PutChar('N', kFontMedium, false);
    g_graphics.PutNumber2(p, kFontMedium, false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Timeline model

void CycleTimeline::Build(int p) {
    // Fills the model for one program: each participant's steps sorted by time, the latest step of
    // all, and the span and width that TimeX scales with. Everything that draws timelines relies
    // on this having run for the program shown.
    const CycleProgram& record = ProgramRecord(p);
    program = static_cast<uint8_t>(p);
    latest = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        Row& row = rows[slot];
        // Reset before the slot is looked at, so an empty slot does not keep the steps of the
        // program built before.
        row.count = 0;
        if (GetCycleObjectKind(record.participants[slot].GetObject()) == CycleObjectKind::kNone) continue;
        for (const CycleTime& t : record.participants[slot].steps) {
            // Action 0 marks an unused step, which must not count towards the latest time either.
            if (t.GetAction() == 0) continue;
            const uint32_t time = t.GetSeconds();
            // Sorted by time; of two steps at one second the first stays.
            int at = row.count;
            bool same = false;
            for (int k = 0; k < row.count; ++k) {
                if (row.steps[k].time == time) same = true;
                // Insertion sort: of steps at 30, 10 and 20 seconds, 10 goes before 30 and then 20
                // between them. Since the row is sorted, an equal time is met before a later one,
                // so leaving the loop here does not miss it.
                if (row.steps[k].time > time) {
                    at = k;
                    break;
                }
            }
            if (same) continue;
            // Moves the later steps up from the end, so none is overwritten before it has been
            // copied. The row must have room for all steps of a participant.
            for (int k = row.count; k > at; --k) row.steps[k] = row.steps[k - 1];
            row.steps[at] = {time, t.GetAction()};
            ++row.count;
            latest = std::max(latest, time);
        }
    }
    runTime = record.runTime.GetSeconds();
    endless = !record.SwitchesToSuccessor();
    // An endless program has no run time to scale by, so its latest step sets the span. The
    // minimum of 1 covers a program without steps and avoids a division by 0.
    span = std::max<uint32_t>(endless ? latest : runTime, 1);
    width = endless ? 407 : 414;
    scale = static_cast<float>(width) / static_cast<float>(span);
}

// Width 414 and span 3600 put 900 seconds at 900 * 414 / 3600 = 103 pixels from the left. Times
// beyond the span are held at the right end, and the 64-bit product cannot overflow for long
// times.
int CycleTimeline::TimeX(uint32_t seconds) const {
    // Exact integer arithmetic: x = time x width / span, truncated.
    const uint64_t dx = static_cast<uint64_t>(seconds) * static_cast<uint64_t>(width) / std::max<uint32_t>(span, 1);
    return kLeft + static_cast<int>(std::min<uint64_t>(dx, static_cast<uint64_t>(width)));
}

// ---------------------------------------------------------------------------
// Mode slots

int CCycleMode::GetModeId() const { return kModeProgram; }

// Composes the text in the shared title buffer, so the result holds until the buffer is next
// written. The buffer needs room for the title, a space, two digits and the closing 0.
const char* CCycleMode::GetTitle() const {
    std::size_t n = kTitle.size();
    std::memcpy(g_titleBuffer, kTitle.c_str(), n);
    if (g_commonConfig.IsProgramControlOn() && g_cycleControl.IsRunning()) {
        const int p = g_cycleControl.GetCurrentProgram();
        g_titleBuffer[n++] = ' ';
        // Two digits with a leading zero, so program 7 becomes 07; the number has to be below 100.
        g_titleBuffer[n++] = static_cast<char>('0' + p / 10);
        g_titleBuffer[n++] = static_cast<char>('0' + p % 10);
    }
    g_titleBuffer[n] = 0;
    return g_titleBuffer;
}

void CCycleMode::Enter(int index) {
    page_ = 0;
    // Opens on the current program, or on program 0 when there is none.
    selection_ = static_cast<uint8_t>(g_cycleControl.HasProgram() ? g_cycleControl.GetCurrentProgram() : 0);
    // With live_ at 0, the first page draw for the current program sees a change and becomes a
    // full one.
    live_ = 0;
    cursorX_ = -1;
    jumped_ = 0;
    // 255 stands for no program, as in DrawList.
    listProgram_ = 255;
    CShowMode::Enter(index);
}

// Program 0 counts as running too when it is the current one, so code that stops or pauses tests
// for it separately.
bool CCycleMode::IsSelectionRunning() const {
    return g_cycleControl.HasProgram() && selection_ == g_cycleControl.GetCurrentProgram();
}

bool CCycleMode::IsSelectionDefined() const { return ProgramRecord(selection_).IsEnabled(); }

void CCycleMode::FollowRunningProgram() {
    selection_ = static_cast<uint8_t>(g_cycleControl.GetCurrentProgram());
    // An undefined program has no page to show, so a half screen goes back to the list.
    if (!IsSelectionDefined()) page_ = 0;
}

// ---------------------------------------------------------------------------
// Drawing

void CCycleMode::Draw(bool full, bool clear) {
    if (!g_commonConfig.IsProgramControlOn()) {
        // The trend screen takes over at the display's next step (a switch
        // here would build it where this mode is still drawing), when this
        // is the mode the operator works in: a half that is not active, or
        // a mode under a popup, stays empty meanwhile.
        if (full) ClearArea();
        CShowMode* current = g_displayManager.GetCurrentMode();
        // The check is for the active mode inside the current one, as the current mode can contain
        // others.
        if (current != nullptr && current->GetActiveMode() == this) g_displayManager.RequestSwitch(kSwitchTrend, 0);
        return;
    }
    // The bit is taken even when the page is not live. The list then notices the switch by itself
    // through listProgram_.
    if (TakeProgramSwitched() && live_) {
        FollowRunningProgram();
        // The new program has other participants in its slots, so nothing on the page can be kept.
        full = true;
        clear = true;
    }
    if (clear) {
        // Clearing the area wipes everything, so a partial draw would leave holes.
        full = true;
        ClearArea();
    }
    if (IsPageVisible()) DrawPage(full);
    else live_ = 0;
    if (IsListVisible()) DrawList(full);
}

void CCycleMode::DrawList(bool full) {
    const int top = GetListTop();
    const int current = g_cycleControl.HasProgram() ? g_cycleControl.GetCurrentProgram() : 255;
    // As long as the current program is the same, just the clocks in its row change. A switch
    // needs the full list, because the old row goes back to dashes.
    if (!full && current == listProgram_) {
        if (current != 255) DrawListTimes(current);
        return;
    }
    listProgram_ = static_cast<uint8_t>(current);
    g_graphics.FillRect(27, top - 1, kRight, top + 220, kRowLight, true);
    g_graphics.DrawHLine(28, kRight, top + 1, kLines, true);
    g_graphics.DrawHLine(28, kRight, top + 19, kLines, true);
    g_graphics.DrawHLine(28, kRight, top + 219, kLines, true);
    for (int x : kListColumns) g_graphics.DrawVLine(x, top + 1, top + 219, kLines, true);
    g_graphics.SetColours(kText, kRowLight);
    const int hy = top + 5;
    g_graphics.PutStringAt(kHeadNumber.c_str(), kNumberX, hy, kFontMedium);
    g_graphics.PutStringAt(kHeadName.c_str(), 143, hy, kFontMedium);
    g_graphics.PutStringAt(kHeadElapsed.c_str(), kElapsedX, hy, kFontMedium);
    g_graphics.PutStringAt(kHeadRemaining.c_str(), kRemainingX, hy, kFontMedium);
    g_graphics.PutStringAt(kHeadPause.c_str(), kPauseX, hy, kFontMedium);
    g_graphics.PutStringAt(kHeadRunTime.c_str(), kRunTimeX, hy, kFontMedium);
    for (int p = 0; p < kProgramCount; ++p) DrawListRow(p);
}

void CCycleMode::DrawListRow(int p) {
    // MoveSelection calls this without asking whether the list is visible, so the test is made
    // here.
    if (!IsListVisible() || p < 0 || p >= kProgramCount) return;
    const CycleProgram& record = ProgramRecord(p);
    const bool defined = record.IsEnabled();
    unsigned text, background;
    ListRowColours(p, text, background);
    const int y = GetListRowY(p);
    g_graphics.FillRect(28, y - 1, kRight, y + 13, background, true);
    for (int x : kListColumns) g_graphics.DrawVLine(x, y - 1, y + 13, kLines, true);

    g_graphics.SetColours(text, background);
    g_graphics.SetCursor(kNumberX, y);
    PutProgramLabel(p);
    if (!defined) {
        g_graphics.PutPaddedAt(kNotDefined.c_str(), 19, kNameX, y, kFontMedium, false);
        // Dashes fill the four time columns.
        for (int x : {kElapsedX, kRemainingX, kPauseX, kRunTimeX})
            g_graphics.PutPaddedAt(kDashes.c_str(), 8, x, y, kFontMedium, false);
        return;
    }
    g_graphics.PutPaddedAt(record.name, 19, kNameX, y, kFontMedium, false);
    DrawListTimes(p);
    // DrawListTimes sets the colours itself, so they are set again here and the last column does
    // not depend on what it leaves behind.
    g_graphics.SetColours(text, background);
    if (record.SwitchesToSuccessor()) PutRunTime(record.runTime, kRunTimeX, y);
    else g_graphics.PutPaddedAt(kEndless.c_str(), 8, kRunTimeX, y, kFontMedium, false);
}

void CCycleMode::ListRowColours(int p, unsigned& text, unsigned& background) const {
    const bool selected = p == selection_;
    background = selected ? kSelectedRow : kRowLight;
    // Selection goes before the pale colour, so a selected undefined program looks like any other
    // selected one and is told apart by its text.
    text = selected ? kTextOnSelected : (ProgramRecord(p).IsEnabled() ? kText : kTextUndefined);
}

void CCycleMode::DrawListTimes(int p) {
    const CycleProgram& record = ProgramRecord(p);
    if (!IsListVisible() || !record.IsEnabled()) return;
    unsigned text, background;
    ListRowColours(p, text, background);
    g_graphics.SetColours(text, background);
    const int y = GetListRowY(p);
    const bool running = g_cycleControl.HasProgram() && p == g_cycleControl.GetCurrentProgram();
    // Dashes overwrite the clocks a program leaves behind when it stops being the current one.
    if (!running) {
        for (int x : {kElapsedX, kRemainingX, kPauseX}) g_graphics.PutPaddedAt(kDashes.c_str(), 8, x, y, kFontMedium, false);
        return;
    }
    PutProgramClockAt(g_cycleControl.GetRunTimeRounded(), kElapsedX, y);
    if (record.SwitchesToSuccessor()) {
        // The whole seconds still to run, less the one under way.
        const uint32_t end = GetSuccessorTime(record).GetSeconds();
        const uint32_t done = g_cycleControl.GetRunTime().GetSeconds() + 1;
        // With the end at 600 s and a run time of 100 s, done is 101 and 499 s remain. Once done
        // reaches the end, 0 is shown; the unsigned difference would otherwise wrap to a huge
        // number.
        PutClock(end > done ? end - done : 0, kRemainingX, y);
    } else {
        g_graphics.PutPaddedAt(kEndless.c_str(), 8, kRemainingX, y, kFontMedium, false);
    }
    if (g_cycleControl.IsPaused()) PutProgramClockAt(g_cycleControl.GetPauseTimeRounded(), kPauseX, y);
    else g_graphics.PutPaddedAt(kDashes.c_str(), 8, kPauseX, y, kFontMedium, false);
}

void CCycleMode::DrawPage(bool full) {
    const bool live = IsSelectionRunning();
    // Live cells, time line and the solid part of the timelines depend on this flag, so a program
    // starting or stopping needs a full draw.
    if (live != (live_ != 0)) full = true;
    live_ = live ? 1 : 0;
    // A partial draw renews the heading and the live cells. The timelines are left to Refresh,
    // which repaints them when the time line moves.
    if (!full) {
        DrawPageHeading();
        if (!IsSelectionDefined()) return;
        for (int i = 0; i < CycleTimeline::kSlots; ++i) {
            if (ObjectOfSlot(selection_, i).kind == CycleObjectKind::kNone) continue;
            DrawLiveCell(i, GetPageRowY(i), i % 2 ? kRowDark : kRowLight);
        }
        return;
    }
    const int top = GetPageTop();
    // Must come before ComputeCursorX, which scales with the span and width set here.
    g_cycleTimeline.Build(selection_);
    cursorX_ = live ? ComputeCursorX() : -1;
    g_graphics.FillRect(27, top + 1, kRight, top + 234, kRowLight, true);
    DrawPageHeading();
    g_graphics.DrawHLine(28, kRight, top + 20, kLines, true);
    g_graphics.DrawHLine(28, kRight, top + 215, kLines, true);
    // Below the heading the page of an undefined program stays empty.
    if (!IsSelectionDefined()) return;
    for (int i = 0; i < CycleTimeline::kSlots; ++i) DrawPageRow(i, true);
    g_graphics.SetColours(kText, kRowLight);
    g_graphics.PutStringAt(kZeroTime.c_str(), 227, top + 220, kFontMedium);
    // The clock at the end of the scale moves with the width: x is 554 for an endless program and
    // 561 for one with a run time.
    PutClock(g_cycleTimeline.span, g_cycleTimeline.width + 147, top + 220);
    // Drawn last, because the rows fill their background and would wipe it.
    DrawCursorLine();
}

void CCycleMode::DrawPageHeading() {
    const int y = GetPageTop() + 5;
    const CycleProgram& record = ProgramRecord(selection_);
    // Clears the whole heading, as the state and pause texts are written just in some cases and
    // would otherwise remain.
    g_graphics.FillRect(28, y - 2, kRight, y + 13, kRowLight, true);
    g_graphics.SetColours(kText, kRowLight);
    g_graphics.SetCursor(kLabelX, y);
    PutProgramLabel(selection_);
    g_graphics.PutChar(' ', kFontMedium, false);
    if (!record.IsEnabled()) {
        g_graphics.PutPadded(kNotDefined.c_str(), 19, kFontMedium, false);
        return;
    }
    // At most what fits before the state text.
    g_graphics.PutPadded(record.name, std::min(19, (270 - g_graphics.GetCursorX()) / 8), kFontMedium, false);
    const bool live = IsSelectionRunning();
    // Idle applies to program 0 while it is the current one. A paused program still reads as
    // running, and the pause is shown beside it with its own clock.
    const char* state = !live ? kStateStopped.c_str() : (selection_ == 0 ? kStateIdle.c_str() : kStateRunning.c_str());
    g_graphics.PutPaddedAt(state, 11, 270, y, kFontMedium, false);
    if (!live) return;
    PutProgramClockAt(g_cycleControl.GetRunTimeRounded(), 380, y);
    if (g_cycleControl.IsPaused()) {
        g_graphics.SetColours(kPausedText, kRowLight);
        g_graphics.PutStringAt(kPaused.c_str(), 460, y, kFontMedium);
        g_graphics.SetColours(kText, kRowLight);
        PutProgramClockAt(g_cycleControl.GetPauseTimeRounded(), 560, y);
    }
}

void CCycleMode::DrawPageRow(int i, bool full) {
    const int y = GetPageRowY(i);
    const unsigned background = i % 2 ? kRowDark : kRowLight;
    const PageObject o = ObjectOfSlot(selection_, i);
    if (full) {
        g_graphics.FillRect(28, y, kRight, y + 15, background, true);
        for (int x : kCellSeparators) g_graphics.DrawVLine(x, y, y + 15, kLines, true);
    }
    if (o.kind == CycleObjectKind::kNone) return;
    g_graphics.SetColours(kText, background);
    g_graphics.SetCursor(kLabelX, y + 2);
    if (o.kind == CycleObjectKind::kLoop) g_graphics.PutLoopLabel(o.number, kFontMedium);
    else g_graphics.PutObjectLabel(o.kind == CycleObjectKind::kOutput ? kFlatFirstOutput + o.number : o.number,
                                   kFontMedium);
    g_graphics.PutPaddedAt(ObjectName(o), 9, kObjectNameX, y + 2, kFontMedium, false);
    DrawLiveCell(i, y, background);
    DrawTimeline(i, y, background);
    DrawStatusMark(i);
}

void CCycleMode::DrawLiveCell(int i, int y, unsigned background) {
    const PageObject o = ObjectOfSlot(selection_, i);
    // Cleared before the live test, so the cell is empty when the program is not the current one.
    g_graphics.FillRect(kLiveX, y, kLiveRight, y + 15, background, true);
    if (!live_ || o.kind == CycleObjectKind::kNone) return;
    g_graphics.SetColours(kText, background);
    const int ty = y + 2;
    switch (o.kind) {
    case CycleObjectKind::kChannel: {
        // Live: the slots of the running program are this page's rows.
        const uint8_t state = g_cycleControl.GetParticipantState(static_cast<unsigned>(i));
        const char* text = state == 1 ? kChannelUnblocked.c_str() : state == 2 ? kChannelIgnored.c_str()
                                                                                : kChannelNormal.c_str();
        g_graphics.PutPaddedAt(text, 7, kLiveX + 2, ty, kFontMedium, false);
        break;
    }
    case CycleObjectKind::kOutput: {
        const COutput* output = GetOutput(static_cast<unsigned>(o.number));
        const bool on = output != nullptr && output->IsOn();
        g_graphics.PutPaddedAt(on ? kOnText.c_str() : kOffWord.c_str(), 7, kLiveX + 2, ty, kFontMedium, false);
        break;
    }
    case CycleObjectKind::kLoop: {
        const CBaseControl* loop = GetLoop(static_cast<unsigned>(o.number));
        if (loop == nullptr) break;
        // Stays for autotuning and for any mode other than the three below.
        unsigned cell = 20;
        if (!loop->IsAutotuning()) {
            if (loop->GetMode() == kLoopAutomatic) cell = 18;
            else if (loop->GetMode() == kLoopRemote) cell = 17;
            else if (loop->GetMode() == kLoopCascade) cell = 19;
        }
        g_graphics.FillRect(kLiveX, y, kLiveRight, y + 15, cell, true);
        g_graphics.SetColours(kTextOnSelected, cell);
        g_graphics.PutCompositeDigitAt(loop->GetStateGlyph(), kLiveX + 2, y, false);
        g_graphics.PutStringAt(kSetLabel.c_str(), kLiveX + 18, ty, kFontMedium);
        // Parameter sets 0 and 1 are shown as 1 and 2; the mask keeps the result to these two
        // digits.
        g_graphics.PutChar(static_cast<uint8_t>('1' + (loop->GetActiveParameterSet() & 1)), kFontMedium, false);
        break;
    }
    default: break;
    }
}

void CCycleMode::DrawTimeline(int i, int y, unsigned background) {
    // Relies on the model holding the selected program, which DrawPage and Refresh see to before
    // they get here.
    const CycleTimeline& model = g_cycleTimeline;
    const int left = CycleTimeline::kLeft;
    const int right = left + model.width;
    g_graphics.FillRect(left, y, kRight, y + 15, background, true);
    const PageObject o = ObjectOfSlot(selection_, i);
    if (o.kind == CycleObjectKind::kNone) return;
    if (!IsObjectInUse(o)) {
        g_graphics.SetColours(kText, background);
        g_graphics.PutStringAt(kOffText.c_str(), 245, y + 2, kFontMedium);
        return;
    }
    // Channels start at level 0. Outputs and loops have no known start until the program runs;
    // then the control tells the state they had on entry.
    int level = 0;
    if (o.kind != CycleObjectKind::kChannel) {
        level = kUnknown;
        if (live_) {
            const uint8_t entry = g_cycleControl.GetEntryState(static_cast<unsigned>(i));
            level = o.kind == CycleObjectKind::kLoop ? (entry & 1) : (entry != 0 ? 1 : 0);
        }
    }
    // While live, the part up to the time line is solid. Otherwise the end lies left of the first
    // pixel, so all segments are dotted.
    const int solidEnd = live_ ? cursorX_ : left - 1;
    int x = left;
    const CycleTimeline::Row& row = model.rows[i];
    for (int k = 0; k < row.count; ++k) {
        const int sx = model.TimeX(row.steps[k].time);
        const LevelLook from = LookOf(o, level, y, background);
        // Each step first finishes the line at the old level up to its x, then joins it to the new
        // level. A channel going from state 0 to 1 at x 300 runs at y + 13 up to 300 and then
        // rises to y + 3.
        TimelineSegment(x, sx, from.y, from.colour, solidEnd);
        const int next = LevelAfter(o, row.steps[k].action, level);
        const LevelLook to = LookOf(o, next, y, background);
        // No join from an unknown level, which has no visible line to start from, nor between
        // levels at the same height, such as channel states 1 and 2.
        if (level != kUnknown && to.y != from.y) TimelineJoin(sx, from.y, to.y, to.colour, solidEnd);
        // Outputs get a tick at each step, even one that does not change the level.
        if (o.kind == CycleObjectKind::kOutput) g_graphics.DrawVLine(sx, y + 12, y + 14, kLines, true);
        level = next;
        x = sx;
    }
    const LevelLook last = LookOf(o, level, y, background);
    // The last level holds to the right end; with no steps this is the whole line.
    TimelineSegment(x, right, last.y, last.colour, solidEnd);
}

void CCycleMode::DrawTimelines() {
    // Filling the timeline backgrounds also removes the old time line, so DrawCursorLine has to
    // follow.
    for (int i = 0; i < CycleTimeline::kSlots; ++i) DrawTimeline(i, GetPageRowY(i), i % 2 ? kRowDark : kRowLight);
}

int CCycleMode::ComputeCursorX() const {
    const uint32_t elapsed = g_cycleControl.GetRunTime().RoundedUp().GetSeconds();
    // Once the span is over, the line rests at a fixed place on the right. An endless program gets
    // there after its last step: with a span of 5400 s, 6000 s give x 636.
    return elapsed < g_cycleTimeline.span ? g_cycleTimeline.TimeX(elapsed) : kEndX;
}

void CCycleMode::DrawCursorLine() {
    if (!live_ || cursorX_ < 0) return;
    const int top = GetPageTop();
    g_graphics.DrawVLine(cursorX_, top + 22, top + 213, kTimeLine, true);
}

void CCycleMode::DrawStatusMark(int i) {
    const PageObject o = ObjectOfSlot(selection_, i);
    if (o.kind != CycleObjectKind::kChannel) return;
    const CChannelRef ref = CChannelRef::FromFlatIndex(o.number);
    const CAbstractInput* input = GetInputObject(ref);
    if (input == nullptr || input->IsOff()) return;
    // The space wipes the old mark when the input is no longer active, and in the dark phase of
    // the blinking.
    uint8_t code = ' ';
    // A silenced alarm is shown steadily; one not yet silenced disappears in the dark phase.
    if (input->IsActive() && (input->IsSilenced() || !IsBlinkDark())) {
        // The order sets the priority: a fault goes before the acknowledge key, and that before
        // the alarm marks.
        if (input->HasFault()) code = '!';
        else if (input->IsAcknowledgeKey(ref)) code = 'K';
        else if (input->IsHighAlarm()) code = input->IsOuterAlarm() ? 197 : 185;
        else code = input->IsOuterAlarm() ? 198 : 186;
    }
    g_graphics.SetColours(kMark, i % 2 ? kRowDark : kRowLight);
    g_graphics.PutCharAt(code, kStatusX, GetPageRowY(i) + 2, kFontMedium, false);
}

void CCycleMode::Refresh(bool) {
    if (!g_commonConfig.IsProgramControlOn() || !IsPageVisible() || !IsSelectionDefined()) return;
    // Another half may have built the model for its own program.
    if (g_cycleTimeline.program != selection_) g_cycleTimeline.Build(selection_);
    // Repainted at each refresh, because the marks blink and follow the inputs even when the
    // program is not running.
    for (int i = 0; i < CycleTimeline::kSlots; ++i) DrawStatusMark(i);
    if (!live_) return;
    const int x = ComputeCursorX();
    // The line moves slowly: at 3600 s over 414 pixels one pixel lasts nearly 9 seconds.
    // Repainting the timelines just on a move saves that work in between.
    if (x == cursorX_) return;
    cursorX_ = x;
    DrawTimelines();
    DrawCursorLine();
}

// ---------------------------------------------------------------------------
// Keys

void CCycleMode::MoveSelection(int step) {
    // The selection stops at the first and last program and does not wrap.
    const int next = std::clamp(selection_ + step, 0, kProgramCount - 1);
    if (next == selection_) return;
    const int old = selection_;
    selection_ = static_cast<uint8_t>(next);
    // With the page open on a half screen there are no list rows to repaint, so everything is
    // redrawn, as the list if the new program is undefined.
    if (IsHalf() && page_) {
        if (!IsSelectionDefined()) page_ = 0;
        Redraw(true, true);
        return;
    }
    // The new selection is already stored, so this repaints the old row in plain colours and the
    // next call highlights the new one.
    DrawListRow(old);
    DrawListRow(next);
    if (IsPageVisible()) DrawPage(true);
    // Several soft key labels depend on the selected program, so the frame is drawn again.
    g_displayManager.DrawFrame(true, false);
}

void CCycleMode::OnSwitchHeld() {
    if (!g_commonConfig.IsProgramSwitchAllowed() || selection_ == 0 || !IsPageVisible()) return;
    // Stopping means switching to program 0, the idle program.
    if (IsSelectionRunning()) g_cycleControl.SwitchTo(0);
    // An undefined program is not started: the switch would only stop the
    // running one.
    else if (IsSelectionDefined()) g_cycleControl.SwitchTo(selection_);
    else return;
    Redraw(true, true);
}

void CCycleMode::OnPauseHeld() {
    // jumped_ stays set while the press that jumped to the running program is still held, so
    // holding that key on does not also pause the program.
    if (jumped_ || !IsSelectionRunning() || selection_ == 0 || !g_cycleControl.IsRunning()) return;
    if (!g_commonConfig.IsProgramPauseAllowed()) return;
    if (g_cycleControl.IsPaused()) g_cycleControl.Resume();
    else g_cycleControl.Pause();
    Redraw(true, true);
}

int CCycleMode::OnKey(int key) {
    // Letting go of soft key 4 ends the jump, and the next long press may pause again.
    if (!g_keypad.IsKeyDown(kKeySoft4)) jumped_ = 0;
    // In the locked key step: the switch bit is taken here before a draw.
    if (TakeProgramSwitched() && live_) FollowRunningProgram();
    // Long presses are tested before the switch below, where the same keys have their short
    // meaning.
    if (g_keypad.IsLongPress(2, kKeySoft2)) {
        OnSwitchHeld();
        return kKeyUsed;
    }
    if (g_keypad.IsLongPress(2, kKeySoft4)) {
        OnPauseHeld();
        return kKeyUsed;
    }
    switch (key) {
    case kKeyUp: MoveSelection(-1); return kKeyUsed;
    case kKeyDown: MoveSelection(+1); return kKeyUsed;
    case kKeyEnter:
        // Enter opens the page from the list on a half screen; it does not close it.
        if (IsHalf() && !page_ && IsSelectionDefined()) {
            page_ = 1;
            Redraw(true, true);
        }
        return kKeyUsed;
    case kKeySoft1:
        // The manager builds the next mode where this one lives.
        g_displayManager.ShowTrend(0, 0);
        return kKeyUsed;
    // A short press does nothing, since starting and stopping need the key to be held. It still
    // counts as used.
    case kKeySoft2: return kKeyUsed;
    case kKeySoft3:
        // Going back to the list is possible from any page, but opening a page needs a defined
        // program.
        if (IsHalf() && (page_ || IsSelectionDefined())) {
            page_ = page_ ? 0 : 1;
            Redraw(true, true);
        }
        return kKeyUsed;
    case kKeySoft4:
        if (!IsSelectionRunning() && g_cycleControl.HasProgram()) {
            selection_ = static_cast<uint8_t>(g_cycleControl.GetCurrentProgram());
            if (IsHalf()) page_ = 1;
            // Marks this press as spent on the jump, so that OnPauseHeld ignores it for as long as
            // the key is down.
            jumped_ = 1;
            Redraw(true, true);
        }
        return kKeyUsed;
    // Returns the key itself, which tells the caller that it was not used here.
    default: return key;
    }
}

SoftKeyLabel CCycleMode::GetSoftKeyLabel(int i) {
    // Labels 3 to 6 belong to soft keys 1 to 4. A case that ends in break has nothing to offer and
    // falls back to the base class label.
    switch (i) {
    case 3: return kTrendLabel;
    case 4:
        // The same conditions as in OnSwitchHeld, so start or stop is offered just when holding
        // the key has an effect.
        if (!g_commonConfig.IsProgramSwitchAllowed() || selection_ == 0 || !IsPageVisible()) break;
        if (IsSelectionRunning()) return kStopLabel;
        if (IsSelectionDefined()) return kStartLabel;
        break;
    case 5:
        if (!IsHalf()) break;
        if (page_) return kListLabel;
        if (IsSelectionDefined()) return kPageLabel;
        break;
    case 6:
        if (!IsSelectionRunning()) return kRunningLabel;
        // Program 0 cannot be paused, so it gets no pause label even while it is the current one.
        if (g_commonConfig.IsProgramPauseAllowed() && selection_ != 0)
            return g_cycleControl.IsPaused() ? kResumeLabel : kPauseLabel;
        break;
    default: break;
    }
    return CShowMode::GetSoftKeyLabel(i);
}
