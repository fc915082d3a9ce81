/*
 * Runs the instrument's screen around one current mode, which draws, takes keys and may be covered
 * by a popup or wrapped in the split container. Other threads leave a switch request or
 * notification bits in atomics, and the display thread later turns them into switches and redraw
 * flags. Keys pass the acknowledge handling and the shortcuts before they reach the mode; a mode
 * that reports itself finished closes the open popup or, with none open, opens the menu. The frame
 * and status line are drawn over the mode's picture. Start must come first, since key polling and
 * mode drawing do nothing without a current mode.
 */
#include "display/display_manager.h"

#include <algorithm>
#include <bit>

#include "core/accounting_archive.h"
#include "core/alarm_pass.h"
#include "core/annunciator.h"
#include "core/channel_ref.h"
#include "core/clocks.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/cycle_programs.h"
#include "core/date_time.h"
#include "core/event_journal.h"
#include "core/firmware_tick.h"
#include "core/indicators.h"
#include "core/journal_events.h"
#include "core/keypad.h"
#include "core/output_pass.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/graphics.h"
#include "display/menus.h"
#include "display/mode_factory.h"
#include "views/regulator_trend.h"
#include "views/trend_screen.h"

CDisplayManager g_displayManager;

namespace {

// Soft-key cell rows (inclusive), cells 1-7.
constexpr int kCellTop[kSoftKeyCellCount] = {18, 83, 148, 213, 280, 347, 414};
// One row is left between neighbours for the separator that DrawSoftKeyCellColoured draws at top -
// 1: cell 1 ends at 81, the line is at 82, cell 2 starts at 83.
constexpr int kCellBottom[kSoftKeyCellCount] = {81, 146, 211, 278, 345, 412, 479};

constexpr auto kAlarmListRow1 = "Тре-"_dt;
constexpr auto kAlarmListRow2 = "воги"_dt;
constexpr auto kStateRow1 = "Сос-"_dt;
constexpr auto kStateRow2 = "тоя-"_dt;
constexpr auto kStateRow3 = "ние"_dt;
// One entry for each text row of the cell; a null entry is skipped when drawing, so the leading
// null moves the text one row down.
const char* const kAlarmListLabel[kSoftKeyRows] = {nullptr, kAlarmListRow1.c_str(), kAlarmListRow2.c_str(),
                                                    nullptr, nullptr,                nullptr};
const char* const kStateLabel[kSoftKeyRows] = {nullptr, kStateRow1.c_str(), kStateRow2.c_str(),
                                                kStateRow3.c_str(), nullptr, nullptr};

// Names of the annunciator bits 0-7 in the status line.
constexpr auto kBit0 = "Неисправность модуля В/В"_dt;
constexpr auto kBit1 = "Неисправность датчика"_dt;
constexpr auto kBit2 = "Общая неисправность"_dt;
constexpr auto kBit3 = "Неверный код доступа"_dt;
constexpr auto kBit4 = "Замена модуля В/В"_dt;
constexpr auto kBit5 = "Неисправность архива"_dt;
constexpr auto kBit6 = "Отказ датчика регулятора"_dt;
constexpr auto kBit7 = "Неисправность прибора"_dt;
const char* const kAnnunciatorBitNames[8] = {kBit0.c_str(), kBit1.c_str(), kBit2.c_str(), kBit3.c_str(),
                                             kBit4.c_str(), kBit5.c_str(), kBit6.c_str(), kBit7.c_str()};
constexpr auto kActiveBitsPrefix = "Тревоги прибора:"_dt;  // 16 characters, then 2 digits and 8 blanks
constexpr auto kAlarmCountPrefix = "Трев.:"_dt;            // 6 characters, then 3 digits
constexpr auto kUnsilencedPrefix = " Квит.:"_dt;           // 7 characters, then 2 digits
constexpr auto kNoMedium = "нет USB"_dt;
constexpr auto kClockNotSet = "Часы не заданы"_dt;
constexpr auto kLoadingCaption = "Загрузка конфигурации"_dt;

// The status line is overwritten in place without being erased, so a field must be equally wide
// with and without text: 16 + 2 + 8 = 26, 6 + 3 = 9 and 7 + 2 = 9 match the PutSpaces calls in
// DrawStatusCells. A longer prefix would push the rest of its field to the right.
static_assert(kActiveBitsPrefix.size() == 16);
static_assert(kAlarmCountPrefix.size() == 6);
static_assert(kUnsilencedPrefix.size() == 7);

constexpr uint32_t kNotifyEverythingBit = 1u << 31;

// Kinds 0 to 30 get a bit of their own, so kind 3 gives 0x8. Other values give 0, which
// NotifyChanged drops; they can neither shift out of range nor be mistaken for the everything bit.
uint32_t NotificationBit(uint8_t kind) {
    if (kind == kNotifyEverything) return kNotifyEverythingBit;
    return kind < 31 ? 1u << kind : 0u;
}

void PutCodeCell(uint8_t code, unsigned foreground, unsigned background) {
    g_graphics.SetColours(foreground, background);
    g_graphics.PutChar(code, kFontSmall, false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Readers of controller state

namespace display_state {

int CountAlarms(bool onlyUnsilenced) { return g_annunciator.CountAlarms(onlyUnsilenced); }

int CountActiveEnableOutputs() { return g_annunciator.CountActiveEnableOutputs(); }

// While program control is off nothing runs, whatever state it froze in.
bool IsCycleProgramRunning() { return g_commonConfig.IsProgramControlOn() && g_cycleControl.IsRunning(); }

bool IsAnyLoopActive() {
    for (unsigned n = 0; n < kLoopCount; ++n) {
        const CBaseControl* loop = GetLoop(n);
        if (loop != nullptr && loop->IsActive()) return true;
    }
    return false;
}

bool HasAccountingChannel() { return CountAccountingChannels() > 0; }

bool HasUnacknowledgedAnnunciatorBit() {
    // Only the low eight bits count, the ones that have names. Active 0x0A with acknowledged 0x02
    // leaves 0x08, so the result is true.
    return (g_annunciator.GetActive() & ~g_annunciator.GetAcknowledged() & 0xFFu) != 0;
}

}  // namespace display_state

const char* GetAnnunciatorBitName(int bit) { return bit >= 0 && bit < 8 ? kAnnunciatorBitNames[bit] : nullptr; }

// ---------------------------------------------------------------------------
// The operator's acknowledge

void AcknowledgeAll(int group) {
    // The states are acknowledged before anything is redrawn, because the frame's counters and the
    // red shortcut cell are computed from them.
    AcknowledgeInputAlarms(kFlatChannelCount);
    // The alarm list's acknowledge is the general one for the outputs.
    AcknowledgeOutputs(group == 254 ? 0 : group);
    g_ledPanel.Acknowledge();
    NoteIndicatorTestAcknowledged();
    g_annunciator.Acknowledge();
    AcknowledgeLoopFaults();
    // The alarm list's contents change with the acknowledge, so that view is notified as a whole;
    // on other screens the frame alone is refreshed.
    if (group == 254) {
        g_displayManager.NotifyAlarmViewChanged();
    } else {
        g_displayManager.RefreshFrame(true);
    }
}

// ---------------------------------------------------------------------------
// Loop keys

int32_t g_loopStepCount = 0;
// 1 is up and 2 is down. Zero matches neither, so the first step after a reset starts at a count
// of one.
int32_t g_loopStepDirection = 0;

namespace {
// The step counters live outside the manager, so renewing it would leave them as they were; they
// are cleared along with it.
const StateReset kStateReset([] {
    Renew(g_displayManager);
    g_loopStepCount = 0;
    g_loopStepDirection = 0;
});

// A held key never takes more steps than this in one pass; the edit value
// stops at its limits long before.
constexpr int32_t kMaxLoopSteps = 1000;
}  // namespace

// Moves the loop's edit value by a number of increments that grows while the key repeats in one
// direction. An absent loop or a direction other than 1 or 2 changes nothing, not even the step
// counters.
void StepLoopValue(int loop, int direction, bool repeating) {
    CBaseControl* l = loop >= 0 ? GetLoop(static_cast<unsigned>(loop)) : nullptr;
    if (l == nullptr || (direction != 1 && direction != 2)) return;
    l->BeginEdit();
    if (direction == g_loopStepDirection && repeating) {
        // In successive repeats the count runs 1, 2 ... 10, then 12, 14 ... 20, then 24, 28 ...
        // 100, then 108, 116 and so on up to kMaxLoopSteps. Releasing the key or turning round
        // starts again at 1.
        if (g_loopStepCount <= 9) g_loopStepCount += 1;
        else if (g_loopStepCount < 20) g_loopStepCount += 2;
        else if (g_loopStepCount < 100) g_loopStepCount += 4;
        else g_loopStepCount = std::min(g_loopStepCount + 8, kMaxLoopSteps);
    } else {
        g_loopStepCount = 1;
        g_loopStepDirection = direction;
    }
    for (int32_t i = 0; i < g_loopStepCount; ++i) {
        // The increment is asked for again on each pass, after the previous step's value has been
        // set, rather than multiplied by the count.
        const float step = l->GetEditIncrement(direction);
        const float v = l->GetEditValue() + (direction == 1 ? step : -step);
        // std::clamp needs an upper bound not below the lower one. With a minimum of 10 and a
        // maximum of 5 the inner max makes both bounds 10, so the value becomes 10.
        l->SetEditValue(std::clamp(v, l->GetEditMin(), std::max(l->GetEditMin(), l->GetEditMax())));
    }
    // Applied once after the last step, so the intermediate values stay within the edit.
    l->ApplyEdit();
}

// Keys other than up and down are handed back for the caller to process. Up and down are reported
// as used even when the loop is absent or may not be stepped, so they do not go on to another
// meaning.
int HandleLoopStepKey(int loop, int key) {
    if (key != kKeyUp && key != kKeyDown) return key;
    const CBaseControl* l = loop >= 0 ? GetLoop(static_cast<unsigned>(loop)) : nullptr;
    // A loop in remote mode can be stepped only if its setpoint comes from an evaluator or an
    // input.
    if (l != nullptr &&
        (l->GetMode() != kLoopRemote || l->HasEvaluatorSetpointSource() || l->HasInputSetpointSource())) {
        // Held past a second the key repeats: the steps grow.
        StepLoopValue(loop, key == kKeyUp ? 1 : 2, g_keypad.GetHoldCount(key) > 10);
    }
    return kKeyUsed;
}

// ---------------------------------------------------------------------------
// Start and the key steps

void CDisplayManager::Start() {
    popupFlags_ = 0;
    fullRedraw_ = 0;
    statusRedraw_ = 0;
    saved_ = nullptr;
    std::fill(std::begin(softKeyState_), std::end(softKeyState_), uint8_t{0});
    pendingSwitch_.store(0, std::memory_order_relaxed);
    notified_.store(0, std::memory_order_relaxed);
    // Idle time is counted from the start, so PollIdle does not see a long pause before the first
    // key.
    lastKeyTick_ = GetFirmwareTick();
    g_graphics.ResetSaveStack();
    // The mode becomes current before Enter runs, so whatever Enter asks of the manager already
    // finds it.
    SetCurrent(BuildMode(GetFullScreenStorage(), kModeTech));
    current_->Enter(0);
}

// Changes of current_ made here also publish the id; code that lets a mode be replaced by other
// means has to call PublishModeId itself.
void CDisplayManager::SetCurrent(CShowMode* mode) {
    current_ = mode;
    PublishModeId();
}

void CDisplayManager::PublishModeId() {
    // An atomic copy of the id, -1 without a mode, lets a reader learn what is shown without
    // touching current_ or the object behind it.
    shownModeId_.store(current_ ? current_->GetModeId() : -1, std::memory_order_release);
}

int CDisplayManager::CurrentModeId() const { return current_ ? current_->GetModeId() : -1; }

void CDisplayManager::PollKeys() {
    if (current_ == nullptr) return;
    int key = g_keypad.GetKey(5);
    if (key != kKeyNone) {
        lastKeyTick_ = GetFirmwareTick();
        // The cell is painted as pressed before the key is acted on; ReleaseSoftKeys restores it
        // once the key is up.
        ShowSoftKeyPressed(key);
    }
    key = HandleAckKey(key);
    if (key != kKeyNone) {
        const CommonConfig& c = g_commonConfig;
        // The long press toggles the split only if the key is in use and not configured as an
        // input. If the current mode cannot split, the key goes on to OnKey below.
        if (c.IsKey15Used() && !c.IsKey15Input() && g_keypad.IsLongPress(2, kKeyProgram1)) {
            if (IsSplit()) {
                CloseAllPopups();
                LeaveSplit();
                return;
            }
            if (current_->CanSplit()) {
                // EnterSplit hands current_ to the container, so the popups must go first to make
                // that the mode beneath them.
                CloseAllPopups();
                EnterSplit();
                return;
            }
        } else if (!IsConfigurationMode() && key == kKeySoft4) {
            // Each shortcut is passed over on the screen it leads to; when neither applies the key
            // goes to the mode as usual.
            const int id = CurrentModeId();
            if (id != kModeAlarms && display_state::CountAlarms(true) > 0) {
                CloseAllPopups();
                ShowAlarms();
                return;
            }
            if (id != kModeState && display_state::HasUnacknowledgedAnnunciatorBit()) {
                CloseAllPopups();
                ShowState();
                return;
            }
        }
    }
    // Called on polls without a key too, with kKeyNone, so a mode must accept that value.
    HandleModeResult(current_->OnKey(key));
    // The key may have changed the shown mode without a call to SetCurrent, so the id is published
    // again.
    PublishModeId();
}

void CDisplayManager::PollIdle() {
    if (current_ == nullptr) return;
    // A hundred ticks make a second and the rest is cut off: 250 ticks count as 2.
    const int seconds = static_cast<int>((GetFirmwareTick() - lastKeyTick_) / 100u);
    // A mode that gives up after idling is treated as finished: an open popup closes, and with no
    // popup the menu opens.
    if (current_->OnIdle(seconds)) HandleModeResult(kModeFinished);
    PublishModeId();
}

// Returns the key for further handling, or kKeyNone once it has been consumed here.
int CDisplayManager::HandleAckKey(int key) {
    if (key == kKeyAck) {
        // On the alarm list the acknowledge rebuilds the list it changed.
        AcknowledgeAll(CurrentModeId() == kModeAlarms ? 254 : 0);
        return kKeyNone;
    }
    // Holding the acknowledge key starts the indicator test. The running-test check keeps later
    // polls from starting it again while the key stays down.
    if (key == kKeyNone && !g_ledPanel.IsTestRunning() && g_keypad.IsLongPress(5, kKeyAck)) {
        g_ledPanel.StartTest();
        NoteIndicatorTestStarted();
        DrawFrame(true, true);
        return kKeyNone;
    }
    return key;
}

// ---------------------------------------------------------------------------
// Requests from other threads

void CDisplayManager::RequestSwitch(uint8_t kind, uint8_t index) {
    // The kind goes in the high byte and the index in the low one, so 2 and 5 become 0x0205. A
    // single word means the reader can never pair the kind of one request with the index of
    // another.
    pendingSwitch_.store(static_cast<uint16_t>((kind << 8) | index), std::memory_order_release);
}

void CDisplayManager::NotifyChanged(uint8_t kind) {
    // Only a bit is set here: what it means for the screen (and closing a
    // popup over the journal) is decided on the display thread.
    const uint32_t bit = NotificationBit(kind);
    // OR-ing keeps bits that other threads have set; several notices of one kind before the next
    // pass merge into one.
    if (bit != 0) notified_.fetch_or(bit, std::memory_order_acq_rel);
}

bool CDisplayManager::IsNotified(uint8_t kind) const {
    return (notified_.load(std::memory_order_acquire) & NotificationBit(kind)) != 0;
}

void CDisplayManager::ProcessNotifications() {
    // Takes and clears the whole mask in one operation; a notice arriving afterwards stays for the
    // next call instead of being lost.
    uint32_t bits = notified_.exchange(0, std::memory_order_acq_rel);
    while (bits != 0) {
        const int bit = std::countr_zero(bits);
        // Clears the lowest set bit, the one just found: 0b1010 yields bit 1, then bit 3, and the
        // loop ends.
        bits &= bits - 1;
        ApplyNotification(bit == 31 ? kNotifyEverything : bit);
    }
}

void CDisplayManager::ApplyNotification(int kind) {
    if (current_ == nullptr) return;
    // In a split the half without the keys is on screen too, so a change to it also counts as
    // shown.
    const CShowMode* other = IsSplit() ? container_.GetInactiveMode() : nullptr;
    const bool shown = CurrentModeId() == kind || (other != nullptr && other->GetModeId() == kind);
    bool popupsOpen = popupFlags_ != 0;
    // An update to a shown journal closes the popup over it, after which the view can be redrawn
    // like one without popups.
    if (popupsOpen && shown && kind == kModeJournal) {
        ClosePopupsForUpdate();
        popupsOpen = false;
    }
    if ((shown && !popupsOpen) || kind == kNotifyEverything) {
        fullRedraw_ = 1;
    } else if (kind == kModeAlarms) {
        // Even without a redraw of the alarm list, the counts in the status line have to follow
        // the change.
        statusRedraw_ = 1;
    }
}

// Returns true when the caller has to redraw the whole screen; the request is then already
// cleared. A change to the status line alone is drawn here and does not give true.
bool CDisplayManager::TakeRedrawRequest() {
    ProcessNotifications();
    if (current_ == nullptr) {
        fullRedraw_ = 0;
        statusRedraw_ = 0;
        return false;
    }
    if (fullRedraw_) {
        if ((popupFlags_ & kPopupMenu) == 0) {
            fullRedraw_ = 0;
            // A full redraw repaints the status line too, so its separate request is settled with
            // it.
            statusRedraw_ = 0;
            return true;
        }
        // A mode's own menu keeps the request until it closes: reopening it
        // as a main menu would lose the mode's items.
        if ((popupFlags_ & kPopupModeMenu) == 0) ReopenMenu();
    }
    if (statusRedraw_) {
        DrawFrame(true, true);
        statusRedraw_ = 0;
    }
    return false;
}

bool CDisplayManager::RunPendingSwitch() {
    // Taking the request clears it, so it runs at most once; one that fails the check below is
    // dropped, not retried.
    const uint16_t request = pendingSwitch_.exchange(0, std::memory_order_acq_rel);
    const int kind = request >> 8;
    const int index = request & 0xFF;
    if (kind < kSwitchScheme || kind > kSwitchGrid || current_ == nullptr) return false;
    // Every popup goes, so no stale popup state outlives the switch.
    CloseAllPopups();
    switch (kind) {
    // Forced, so the scheme opens in full-screen form even from a split, where ShowMnemo would
    // otherwise move on to a trend.
    case kSwitchScheme: ShowMnemo(index, 0, true, 255); break;
    case kSwitchTrend: ShowTrend(index, 0); break;
    case kSwitchBars: ShowBars(index, 0, 255); break;
    default: ShowAnalog(index, 0); break;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

void CDisplayManager::DrawFrame(bool full, bool clearBackground) {
    g_graphics.SetColours(kColourNearBlack, kColourGrey);
    if (full) {
        if (clearBackground) {
            g_graphics.FillRect(0, 0, 639, 8, kColourGrey, true);
            g_graphics.FillRect(0, 0, 26, 16, kColourGrey, true);
            g_graphics.DrawVLine(26, 17, 479, kColourBlack, true);
        }
        // State 2 repaints a cell without releasing it: a cell drawn as pressed is left alone.
        for (int cell = 1; cell <= kSoftKeyCellCount; ++cell) DrawSoftKey(cell, 2);
        if (current_ != nullptr) current_->DrawHeader();
    }
    DrawStatusCells();
    // DrawStatusCells leaves its own colours set, so the frame's are chosen again before the
    // remaining text.
    g_graphics.SetColours(kColourNearBlack, kColourGrey);
    g_graphics.PutPaddedAt(kNoMedium.c_str(), 10, 477, 1, kFontSmall, false);
    g_graphics.SetCursor(541, 1);
    if (IsClockValid()) {
        g_graphics.PutDate(g_now, true, true, kFontSmall);
        g_graphics.PutChar(' ', kFontSmall, false);
        g_graphics.PutTime(g_now, true, true, kFontSmall, false);
    } else if (g_now.GetSecond() & 1) {
        // With the clock not set, the text shows in odd seconds and 16 blanks in even ones, which
        // makes it blink in the place of date and time.
        g_graphics.PutPadded(kClockNotSet.c_str(), 16, kFontSmall, false);
    } else {
        g_graphics.PutSpaces(16, kFontSmall);
    }
}

void CDisplayManager::DrawStatusCells() {
    g_graphics.SetForeColour(kColourRed);

    // The annunciator: the first new condition by name, else how many.
    const uint32_t active = g_annunciator.GetActive() & 0xFFu;
    const uint32_t fresh = active & ~g_annunciator.GetAcknowledged();
    g_graphics.SetCursor(207, 1);
    if (active == 0) {
        g_graphics.PutSpaces(26, kFontSmall);
    } else if (fresh != 0) {
        // The lowest new bit wins: 0x0C shows the name of bit 2, and bit 3 gets its turn once bit
        // 2 is acknowledged or gone.
        g_graphics.PutPadded(kAnnunciatorBitNames[std::countr_zero(fresh)], 26, kFontSmall, false);
    } else {
        g_graphics.PutString(kActiveBitsPrefix.c_str(), kFontSmall, false);
        g_graphics.PutNumber2(std::popcount(active), kFontSmall, false);
        g_graphics.PutSpaces(8, kFontSmall);
    }

    g_graphics.SetCursor(363, 1);
    // One walk of the channels for both counts.
    const CAnnunciator::AlarmCounts counts = g_annunciator.CountAlarmTotals();
    const int alarms = counts.all;
    if (alarms > 0) {
        g_graphics.PutString(kAlarmCountPrefix.c_str(), kFontSmall, false);
        // Capped so that a large count cannot outgrow its field; 150 alarms show as 99.
        g_graphics.PutNumber3(std::min(alarms, 99), kFontSmall);
    } else {
        g_graphics.PutSpaces(9, kFontSmall);
    }
    const int unsilenced = counts.unsilenced;
    if (unsilenced > 0) {
        g_graphics.PutString(kUnsilencedPrefix.c_str(), kFontSmall, false);
        g_graphics.PutNumber2(std::min(unsilenced, 99), kFontSmall, false);
    } else {
        g_graphics.PutSpaces(9, kFontSmall);
    }

    // The four signs follow one another from this cursor position. Each is written as a blank when
    // its condition is off, which erases the old sign and keeps the next ones in their columns.
    g_graphics.SetCursor(181, 1);
    if (!g_commonConfig.IsBlockingEnabled()) PutCodeCell(128, kColourWhite, kColourRed);
    else PutCodeCell(' ', kColourNearBlack, kColourGrey);
    PutCodeCell(display_state::CountActiveEnableOutputs() > 0 ? 80 : ' ', 24, kColourGrey);
    PutCodeCell(display_state::IsCycleProgramRunning() ? 139 : ' ', kColourBlue, kColourGrey);
    PutCodeCell(IsQuiet() ? 132 : ' ', 24, kColourGrey);
}

void CDisplayManager::DrawSoftKey(int cell, int state) {
    if (cell < 1 || cell > kSoftKeyCellCount || current_ == nullptr) return;
    SoftKeyLabel label = current_->GetSoftKeyLabel(cell - 1);
    bool alert = false;
    // Outside configuration the last cell gives up the mode's own label for a red shortcut while
    // something is waiting to be acknowledged on another screen.
    if (cell == kSoftKeyCellCount && !IsConfigurationMode()) {
        const int id = CurrentModeId();
        if (id != kModeAlarms && display_state::CountAlarms(true) > 0) {
            label = kAlarmListLabel;
            alert = true;
        }
        if (id != kModeState && display_state::HasUnacknowledgedAnnunciatorBit()) {
            label = kStateLabel;
            alert = true;
        }
    }
    DrawSoftKeyCellColoured(cell, state, label, alert);
}

void CDisplayManager::DrawSoftKeyCell(int cell, int state, SoftKeyLabel label) {
    DrawSoftKeyCellColoured(cell, state, label, false);
}

void CDisplayManager::DrawSoftKeyCellColoured(int cell, int state, SoftKeyLabel label, bool alert) {
    if (cell < 1 || cell > kSoftKeyCellCount) return;
    uint8_t& shown = softKeyState_[cell - 1];
    // The stored state is 2 for a cell drawn as pressed and 0 otherwise. A plain repaint must not
    // wipe the pressed look; only state 0 releases it.
    if (state == 2 && shown == 2) return;
    const bool pressed = state == 1;
    shown = pressed ? 2 : 0;
    const int top = kCellTop[cell - 1];
    const unsigned fill = pressed ? kColourNearBlack : (alert ? kColourRed : kColourSoftKey);
    g_graphics.FillRect(0, top, 25, kCellBottom[cell - 1], fill, true);
    g_graphics.DrawHLine(0, 25, top - 1, kColourNearBlack, true);
    if (label == nullptr) return;
    // The shortcut's cell is red; its label keeps the usual ink.
    g_graphics.SetForeColour(pressed ? kColourSoftKey : kColourNearBlack);
    for (int row = 0; row < kSoftKeyRows; ++row) {
        if (label[row] == nullptr) continue;
        // Rows are 8 pixels apart and start 8 below the cell's top: row 1 of cell 1 lands at 18 +
        // 8 + 8 = 34.
        g_graphics.SetCursor(0, top + 8 + 8 * row);
        g_graphics.PutString(label[row], kFontSmall, true);
    }
}

void CDisplayManager::ShowSoftKeyPressed(int key) {
    for (int cell = 1; cell <= kSoftKeyCellCount; ++cell) {
        if (kSoftKeyCodes[cell - 1] == key) DrawSoftKey(cell, 1);
    }
}

void CDisplayManager::DrawProgressBox(int caption, int steps) {
    g_graphics.FillRect(175, 215, 465, 265, kColourOrange, true);
    g_graphics.SetColours(kColourWhite, kColourOrange);
    if (caption == 1) g_graphics.PutStringAt(kLoadingCaption.c_str(), 280, 220, kFontSmall);
    g_graphics.BeginProgress(steps);
}

void CDisplayManager::RedrawMode(bool full, bool clear) {
    if (current_ == nullptr) return;
    // This draw answers any pending full request, so TakeRedrawRequest need not ask for a second
    // one.
    if (full) fullRedraw_ = 0;
    RefreshFrame(full);
    current_->Draw(full, clear);
    // The frame goes over what the mode drew.
    RefreshFrame(full);
}

void CDisplayManager::RefreshMode(bool full) {
    if (current_ == nullptr) return;
    current_->Refresh(full);
    ReleaseSoftKeys();
    RefreshFrame(full);
}

void CDisplayManager::DrawScreen(bool full) {
    if (current_ == nullptr) return;
    if (full) {
        fullRedraw_ = 0;
        RefreshFrame(true);
    }
    current_->DrawStep(full);
    ReleaseSoftKeys();
    // The frame goes over what the mode drew.
    RefreshFrame(full);
}

void CDisplayManager::ReleaseSoftKeys() {
    for (int cell = 1; cell <= kSoftKeyCellCount; ++cell) {
        // The pressed look lasts as long as the key is physically down, even if the mode has
        // changed meanwhile; the label drawn on release is then the new mode's.
        if (softKeyState_[cell - 1] == 2 && !g_keypad.IsKeyDown(kSoftKeyCodes[cell - 1])) DrawSoftKey(cell, 0);
    }
}

void CDisplayManager::ResetMode(bool full) {
    if (current_ == nullptr) return;
    current_->Reset(full);
    RedrawMode(true, true);
}

// ---------------------------------------------------------------------------
// Switching

void CDisplayManager::SwitchMode(int id, bool fullScreen, int index, int selection) {
    if (current_ == nullptr) return;
    // The current mode carries out the switch itself and SetCurrent is not involved, hence the
    // separate publishing afterwards.
    current_->SwitchMode(current_, GetFullScreenStorage(), id, fullScreen, index, selection);
    PublishModeId();
}

// With nothing to show, each kind of view passes on to the next: scheme, trend, bars, grid, scheme
// again. The tries count ends the circle: from 0, with nothing configured, the scheme is asked
// again at 4, the trend at 5, and ShowTech takes over.
void CDisplayManager::ShowMnemo(int index, int tries, bool force, int selection) {
    if (tries > 4) {
        ShowTech();
    } else if (g_commonConfig.GetMnemoSchemeCount() == 0 || (IsSplit() && !force)) {
        ShowTrend(0, tries + 1);
    } else {
        SwitchMode(kModeMnemo, force, index, selection);
    }
}

// A bars request that started at 0 arrives here with tries at 3, after bars, grid and scheme were
// passed over; a trend already on screen is then left as it is.
void CDisplayManager::ShowTrend(int index, int tries) {
    if (tries > 4) {
        ShowTech();
    } else if (g_commonConfig.GetTrendGroupCount() == 0) {
        ShowBars(0, tries + 1, 255);
    } else if (tries == 3 && CurrentModeId() == kModeTrend) {
        // Already on a trend.
    } else {
        SwitchMode(kModeTrend, false, index, 0);
    }
}

void CDisplayManager::ShowBars(int index, int tries, int selection) {
    if (tries > 4) {
        ShowTech();
    } else if (g_commonConfig.GetBarGroupCount() > 0) {
        SwitchMode(kModeBars, false, index, selection);
    } else {
        ShowAnalog(0, tries + 1);
    }
}

void CDisplayManager::ShowAnalog(int index, int tries) {
    if (tries > 4) {
        ShowTech();
    } else if (g_commonConfig.GetGridScreenCount() > 0) {
        SwitchMode(kModeGrid, false, index, 0);
    } else {
        // Not forced, so a fallback does not break up a split: there the search continues with the
        // trends.
        ShowMnemo(0, tries + 1, false, 255);
    }
}

void CDisplayManager::ShowLoopTrend(int loop, int selection) {
    if (current_ == nullptr) return;
    const CShowMode* caller = current_->GetActiveMode();
    OpenLoopTrend(loop, caller->GetModeId(), caller->GetNumber(), selection);
}

void CDisplayManager::ShowTrendAt(const CDateTime& time, const CChannelRef& channel, int flag) {
    if (current_ == nullptr || GetTrendGroupCount() == 0) return;
    // An event without a valid time opens at the present.
    const CDateTime at = time.IsValid() ? time : g_now;
    // The calls below work through current_, which has to be the mode itself and not a popup over
    // it.
    CloseAllPopups();
    current_->CreateMode(current_, GetFullScreenStorage(), kModeTrend, true);
    // The cast is valid only for a trend, so the id is checked in case the active mode is
    // something else after CreateMode.
    if (CShowMode* mode = current_->GetActiveMode(); mode != nullptr && mode->GetModeId() == kModeTrend)
        static_cast<CTrendMode*>(mode)->ShowChannelAt(at, channel, flag != 0);
    PublishModeId();
}

void CDisplayManager::EnterSplit() {
    if (current_ == nullptr || IsSplit()) return;
    // If the container refuses, the current mode stays in place and nothing is redrawn.
    if (!container_.Begin(*current_)) return;
    SetCurrent(&container_);
    ResetMode(true);
}

void CDisplayManager::LeaveSplit() {
    if (!IsSplit()) return;
    // The surviving mode is given the full-screen storage; on null the split simply remains.
    CShowMode* mode = container_.End(GetFullScreenStorage());
    if (mode == nullptr) return;
    SetCurrent(mode);
    ResetMode(true);
}

// ---------------------------------------------------------------------------
// Popups

CShowMode* CDisplayManager::BottomMode() const {
    // A submenu lies over the menu, so the menu's parent is the bottom in that case as well.
    if (popupFlags_ & kPopupMenu) return menu_.GetParent();
    if (popupFlags_ & kPopupAccess) return accessPopup_.GetParent();
    if (popupFlags_ & kPopupClock) return clockPopup_.GetParent();
    return current_;
}

// Only kModeFinished is acted on; any other result goes back unchanged. The popup flags decide
// what has finished, the mode itself being the case when none is set.
int CDisplayManager::HandleModeResult(int result) {
    if (result != kModeFinished) return result;
    if (popupFlags_ & kPopupMenu) {
        OnMenuClosed();
    } else if (popupFlags_ & kPopupAccess) {
        OnPasswordClosed();
    } else if (popupFlags_ & kPopupClock) {
        OnTimeEditClosed();
    } else {
        OpenMenu(0);
    }
    return kKeyUsed;
}

void CDisplayManager::OpenTimeEdit() {
    // The popup takes the current mode as its parent, so it must be opened before SetCurrent
    // replaces that mode; otherwise it would become its own parent.
    clockPopup_.OpenOver(current_);
    popupFlags_ = kPopupClock;
    SetCurrent(&clockPopup_);
    ResetMode(true);
}

void CDisplayManager::OpenAccessCode() {
    accessPopup_.Open(current_, 8, 100, 270, 225, false);
    popupFlags_ = kPopupAccess;
    SetCurrent(&accessPopup_);
    ResetMode(true);
}

void CDisplayManager::OnPasswordClosed() {
    popupFlags_ &= static_cast<uint8_t>(~kPopupAccess);
    const int result = accessPopup_.GetResultValue();
    // Results 1 to 3 lead into configuration with that value, and the parent is not restored here.
    // Result 4 is a wrong code, which is logged and raised as bit 3 (0x08); other results just
    // close the popup.
    if (result >= 1 && result <= 3) {
        EnterConfiguration(result);
        return;
    }
    SetCurrent(accessPopup_.GetParent());
    if (result == 4) {
        CEventJournal::LogEvent(kEventSystem, kSystemWrongAccessCode, 0);
        g_annunciator.Raise(0x08, true);
    }
    accessPopup_.Hide();
    // Hide brings back the picture saved when the popup opened, so the mode then draws its current
    // values over it.
    current_->Draw(false, false);
}

void CDisplayManager::OnTimeEditClosed() {
    popupFlags_ &= static_cast<uint8_t>(~kPopupClock);
    // The parent is current again before the popup is hidden, so the draw below goes to the mode
    // and not to the closed popup.
    SetCurrent(clockPopup_.GetParent());
    clockPopup_.Hide();
    current_->Draw(false, false);
}

void CDisplayManager::CloseAllPopups() {
    if (popupFlags_ == 0) return;
    const uint8_t flags = popupFlags_;
    // BottomMode reads popupFlags_, so it must run before they are cleared; the copy tells the
    // lines below what to hide.
    SetCurrent(BottomMode());
    popupFlags_ = 0;
    // Hidden in the reverse order of their opening, so each gives back the
    // screen it covered.
    if (flags & kPopupSubMenu) submenu_.Hide();
    if (flags & kPopupMenu) menu_.Hide();
    if (flags & kPopupAccess) accessPopup_.Hide();
    if (flags & kPopupClock) clockPopup_.Hide();
}

void CDisplayManager::ClosePopupsForUpdate() {
    if (popupFlags_ & kPopupMenu) {
        // As if cancelled: a result left by a refused choice must not act.
        const bool sub = (popupFlags_ & kPopupSubMenu) != 0;
        submenu_.ClearResult();
        menu_.ClearResult();
        OnMenuClosed();
        // OnMenuClosed closes one level at a time, so an open submenu needs a second call, unless
        // the first has already closed the menu too.
        if (sub && (popupFlags_ & kPopupMenu)) OnMenuClosed();
    } else if (popupFlags_ & kPopupAccess) {
        // Without this, OnPasswordClosed could act on a leftover result and enter configuration or
        // log a wrong code.
        accessPopup_.ClearResult();
        OnPasswordClosed();
    } else if (popupFlags_ & kPopupClock) {
        clockPopup_.ClearResult();
        OnTimeEditClosed();
    }
}
