#pragma once
// The display manager owns what the controller's screen shows: the current
// mode, the split-screen container, the popups, the status line and the
// soft-key column. The display thread drives it (display_thread_step.h);
// other threads reach it only through one-byte requests (RequestSwitch,
// NotifyChanged and its wrappers), which the display thread acts on at its
// next pass.
#include <atomic>
#include <cstdint>

#include "display/popups.h"
#include "display/show_mode.h"

class CChannelRef;
class CDateTime;

// Open popups (popup flags).
enum PopupFlag : uint8_t {
    kPopupMenu = 0x01,
    kPopupAccess = 0x02,
    kPopupClock = 0x04,
    kPopupModeMenu = 0x10,
    kPopupSubMenu = 0x20,
};

// Mode switch requests of the scan cycle (RequestSwitch kinds).
enum SwitchKind : uint8_t {
    kSwitchNone = 0,
    kSwitchScheme = 1,
    kSwitchTrend = 2,
    kSwitchBars = 3,
    kSwitchGrid = 4,
};

// Notification kind of a redraw of whatever is shown.
inline constexpr uint8_t kNotifyEverything = 252;

// Key codes of soft-key cells 1-7, top to bottom.
inline constexpr int kSoftKeyCodes[7] = {15, 14, 13, 9, 10, 11, 12};
inline constexpr int kSoftKeyCellCount = 7;

class CDisplayManager {
public:
    CDisplayManager() = default;
    CDisplayManager(const CDisplayManager&) = delete;
    CDisplayManager& operator=(const CDisplayManager&) = delete;

    // Display thread ---------------------------------------------------------
    // The I/O overview becomes current; every popup and request is dropped.
    void Start();
    // The 100 ms key step.
    void PollKeys();
    // The key-inactivity time-out of the current mode.
    void PollIdle();
    // Every fifth pass: whether the current mode is to be drawn in full.
    bool TakeRedrawRequest();
    // Every fifth pass after TakeRedrawRequest: a switch the scan cycle
    // asked for; true when one ran.
    bool RunPendingSwitch();

    // Drawing ------------------------------------------------------------------
    void DrawFrame(bool full, bool clearBackground);
    void RefreshFrame(bool full) { DrawFrame(full, true); }
    void RedrawMode(bool full, bool clear);
    void RefreshMode(bool full);
    // The display step's one drawing of the screen: a full step draws the
    // frame and the whole mode and then refreshes it, as RedrawMode and
    // RefreshMode would; an incremental step only updates what changes.
    void DrawScreen(bool full);
    void ResetMode(bool full);
    void ClearRedrawRequest() { fullRedraw_ = 0; }
    void DrawStatusCells();
    // state: 1 pressed, 0 released, 2 redraw unless shown pressed.
    void DrawSoftKey(int cell, int state);
    void DrawSoftKeyCell(int cell, int state, SoftKeyLabel label);
    void ShowSoftKeyPressed(int key);
    // The progress box of a configuration apply (caption 1).
    void DrawProgressBox(int caption, int steps);

    // Switching modes ------------------------------------------------------------
    void SwitchMode(int id, bool fullScreen, int index, int selection);
    void ShowAlarms() { SwitchMode(kModeAlarms, false, 0, 0); }
    void ShowInputSettings() { SwitchMode(kModeInputSettings, false, 0, 0); }
    void ShowState() { SwitchMode(kModeState, false, 0, 0); }
    void ShowTech() { SwitchMode(kModeTech, false, 0, 0); }
    // The chain scheme, trend, bars, grid; after 5 tries the I/O overview.
    void ShowMnemo(int index, int tries, bool force, int selection);
    void ShowTrend(int index, int tries);
    void ShowBars(int index, int tries, int selection);
    void ShowAnalog(int index, int tries);
    // The first scheme, else the first trend, bar or grid group, else the
    // I/O overview.
    void ShowStartMode() { ShowMnemo(0, 0, true, 255); }
    void ShowLoopTrend(int loop, int selection);
    void ShowTrendAt(const CDateTime& time, const CChannelRef& channel, int flag);
    void EnterSplit();
    void LeaveSplit();
    bool IsSplit() const { return current_ == &container_; }
    // Safe from any thread.
    bool IsCheckModeShown() const { return shownModeId_.load(std::memory_order_acquire) == kModeCheck; }

    // Requests (any thread) ----------------------------------------------------------
    void RequestSwitch(uint8_t kind, uint8_t index);
    void NotifyChanged(uint8_t kind);
    void RequestFullRedraw() { NotifyChanged(kNotifyEverything); }
    void NotifyAlarmViewChanged() { NotifyChanged(kModeAlarms); }
    void NotifyLoopViewChanged() { NotifyChanged(kModeLoopTrend); }
    void NotifyProgramViewChanged() { NotifyChanged(kModeProgram); }
    void NotifyJournalViewChanged() { NotifyChanged(kModeJournal); }
    void NotifyReportViewChanged() { NotifyChanged(kModeReports); }
    void NotifyStateViewChanged() { NotifyChanged(kModeState); }
    // Whether a notification of the kind is waiting (tests and diagnostics).
    bool IsNotified(uint8_t kind) const;

    // Popups -------------------------------------------------------------------------
    // 0 main menu page 1, 1 page 2; inside configuration mode the
    // configuration menu of the access level.
    void OpenMenu(int kind);
    void OpenSubMenu(int kind);
    // A mode's own menu: count items; its choice goes to the mode's
    // OnMenuResult.
    void OpenModeMenu(const char* const* items, int count, int width, int x, int y, int cursor, int rows);
    void OpenTimeEdit();
    // The way into configuration mode (main menu page 2, last entry).
    void OpenAccessCode();
    int HandleModeResult(int result);
    void OnMenuClosed();
    void OnSubMenuClosed();
    void PassMenuResultToMode(int choice);
    void ReopenMenu();
    void OnPasswordClosed();
    void OnTimeEditClosed();
    void EnterConfiguration(int level);
    void LeaveConfiguration();
    // Hides every open popup; the mode under them becomes current.
    void CloseAllPopups();
    // Finishes the open popups as if the operator had cancelled them.
    void ClosePopupsForUpdate();

    // Keys -----------------------------------------------------------------------------
    int HandleAckKey(int key);

    // State (tests and the modes) ----------------------------------------------------------
    CShowMode* GetCurrentMode() const { return current_; }
    uint8_t GetPopupFlags() const { return popupFlags_; }
    const CMenuPopup& GetMenu() const { return menu_; }
    const CSubMenu& GetSubMenu() const { return submenu_; }
    const CPasswordPopup& GetAccessPopup() const { return accessPopup_; }
    const CTimeEditPopup& GetClockPopup() const { return clockPopup_; }
    const CDoubleMode& GetContainer() const { return container_; }
    uint8_t GetSoftKeyState(int cell) const {
        return cell >= 1 && cell <= kSoftKeyCellCount ? softKeyState_[cell - 1] : 0;
    }
    bool IsFullRedrawPending() const { return fullRedraw_ != 0; }
    bool IsStatusRedrawPending() const { return statusRedraw_ != 0; }

private:
    void SetCurrent(CShowMode* mode);
    void PublishModeId();
    void ProcessNotifications();
    void ApplyNotification(int kind);
    // The mode under every open popup.
    CShowMode* BottomMode() const;
    int CurrentModeId() const;
    // Menu choices (menus.cpp).
    void OnMainChoice(int choice);
    void OnConfigChoice(int choice);
    void OnSubMenuChoice(int subKind, int choice);
    // The menu hides and its parent becomes current.
    void HideMenu();
    // A choice that was refused: the menu stays open as it was.
    void KeepMenuOpen();
    void SwitchFromMenu(int id, bool fullScreen, int index, int selection);
    void DrawSoftKeyCellColoured(int cell, int state, SoftKeyLabel label, bool alert);
    // Soft-key cells drawn pressed whose key is up again are drawn released.
    void ReleaseSoftKeys();

    CShowMode* current_ = nullptr;
    // The mode that was current when configuration mode was entered.
    CShowMode* saved_ = nullptr;
    CDoubleMode container_;
    CMenuPopup menu_;
    CSubMenu submenu_;
    CPasswordPopup accessPopup_;
    CTimeEditPopup clockPopup_;
    uint8_t popupFlags_ = 0;
    uint8_t softKeyState_[kSoftKeyCellCount] = {};
    uint32_t lastKeyTick_ = 0;
    uint8_t fullRedraw_ = 0;
    uint8_t statusRedraw_ = 0;
    // Per-item disabled flags of the main and configuration menus and of
    // the submenus.
    uint8_t menuDisabled_[CMenuPopup::kDisabledFlagCount] = {};
    uint8_t subMenuDisabled_[CMenuPopup::kDisabledFlagCount] = {};

    // Written by other threads: a switch request as kind << 8 | index, so a
    // kind is never seen without its index; notified kinds as bits (kind
    // 0-30 bit kind, kNotifyEverything bit 31).
    std::atomic<uint16_t> pendingSwitch_{0};
    std::atomic<uint32_t> notified_{0};
    // Read by other threads: the id of the mode on the screen.
    std::atomic<int> shownModeId_{-1};
};

extern CDisplayManager g_displayManager;

// The operator's general acknowledge; group 254 is the alarm list's.
void AcknowledgeAll(int group);

// Keys 3 and 4 on a loop screen step the loop's setpoint, ratio or manual
// output, faster while the key repeats; both return 0, others come back.
int HandleLoopStepKey(int loop, int key);
// direction 1 up, 2 down; repeating: the key has been held past its
// auto-repeat threshold.
void StepLoopValue(int loop, int direction, bool repeating);
// The acceleration: edit steps of the last call and its direction.
extern int32_t g_loopStepCount;
extern int32_t g_loopStepDirection;

// The name of annunciator bit 0-7 as the status line and the device state
// screen show it; null for any other bit.
const char* GetAnnunciatorBitName(int bit);
