#pragma once
// Display modes: everything the controller shows full screen or in half a
// screen. Exactly one mode is current (see display/display_manager.h); a
// switch builds the next mode in a fixed storage in place of the old one
// (display/mode_factory.h).
//
// A mode must own no resources: it is replaced by building the next one in
// its storage, without a destructor call. A mode whose key handling switches
// the screen must return at once without touching its own members, since
// the switch may have built the next mode where it lived.
#include <cstddef>
#include <cstdint>

class CModeStorage;
class CDoubledShowMode;

// Mode ids: the factory's keys, the menus' targets and the redraw
// notification kinds of the display manager.
enum ModeId : int {
    kModeMnemo = 0,
    kModeTrend = 1,
    kModeBars = 2,
    kModeGrid = 3,
    kModeAlarms = 4,
    kModeLoopTrend = 5,
    kModeProgram = 6,
    kModeJournal = 7,
    kModeReports = 8,
    kModeTech = 9,
    kModeState = 10,
    kModeLimits = 11,
    kModeDebug = 12,
    kModeInputSettings = 13,
    kModeEvalSettings = 14,
    kModeOutputSettings = 15,
    kModeAnalogOutSettings = 16,
    kModeExtChanSettings = 17,
    kModeTimerSettings = 18,
    kModeArchiveSettings = 19,
    kModeLoopSettings = 20,
    kModeCycleSettings = 21,
    kModeNetSettings = 22,
    kModeNetParsSettings = 23,
    kModeCommonSettings = 24,
    kModeTrendGroupSettings = 25,
    kModeBarGroupSettings = 26,
    kModeGridSettings = 27,
    kModeCheck = 28,
};
inline constexpr int kModeIdCount = 29;

// Key codes the framework acts on.
enum KeyCode : int {
    kKeyNone = 0,
    kKeyMenu = 1,
    kKeyLeft = 2,
    kKeyUp = 3,
    kKeyDown = 4,
    kKeyRight = 6,
    kKeyEnter = 8,
    kKeySoft1 = 9,
    kKeySoft2 = 10,
    kKeySoft3 = 11,
    kKeySoft4 = 12,
    kKeyProgram3 = 13,
    kKeyProgram2 = 14,
    kKeyProgram1 = 15,
    kKeyAck = 16,
};

// Results of OnKey besides a returned key: 0 the key was used (or there was
// none), 1 the mode is finished (the manager closes the popup or opens the
// main menu). MENU is key 1, so a mode that does not use it finishes.
inline constexpr int kKeyUsed = 0;
inline constexpr int kModeFinished = 1;

// A soft-key label: six rows of at most four characters, null rows skipped.
using SoftKeyLabel = const char* const*;
inline constexpr int kSoftKeyRows = 6;
// The rows the system labels return.
extern const char* g_softKeyLabel[kSoftKeyRows];
// Titles built on the fly (up to 44 characters and a terminator).
extern char g_titleBuffer[45];

// The indicator test's stage as the header shows it: 2 after the start,
// 1 after the first acknowledge, 0 when no test runs.
int GetIndicatorTestStage();
void NoteIndicatorTestStarted();
void NoteIndicatorTestAcknowledged();

class CShowMode {
public:
    // Slot 0: the default redraws the whole screen through the manager.
    virtual void Redraw(bool full, bool clear);
    // full: everything; clear: clear the area first; (false, false) updates
    // what changes.
    virtual void Draw(bool full, bool clear) = 0;
    virtual void ClearArea();
    // Every 500 ms after Draw.
    virtual void Refresh(bool full) = 0;
    // The display step's drawing of the mode: Draw (full, full), then
    // Refresh (full). A mode whose Refresh only repeats its partial Draw
    // draws once instead.
    virtual void DrawStep(bool full);
    virtual int OnKey(int key) = 0;
    // true: the manager treats the mode as finished.
    virtual bool OnIdle(int seconds);
    // i = cell - 1; null for an empty cell.
    virtual SoftKeyLabel GetSoftKeyLabel(int i);
    virtual void DrawHeader();
    virtual void Reset(bool full);
    virtual void Enter(int index);
    virtual int GetModeId() const = 0;
    virtual void OnMenuResult(int choice);
    // The number shown in the header cell; 0 = none.
    virtual int GetNumber() const;
    // Builds the mode of id in storage; out := the mode that is now current.
    virtual void CreateMode(CShowMode*& out, CModeStorage& storage, int id, bool fullScreen);
    virtual void SwitchMode(CShowMode*& out, CModeStorage& storage, int id, bool fullScreen, int index,
                            int selection);
    virtual bool CanSplit() const;
    virtual void Validate();
    // Display codes; at most 25 are shown.
    virtual const char* GetTitle() const = 0;
    virtual bool IsHalf() const;
    virtual CShowMode* GetActiveMode();
    // A mode's own selected element; 255 = none.
    virtual void SetSelection(int n);

    // Safe downcast for the split screen.
    virtual CDoubledShowMode* AsDoubled() { return nullptr; }

    int GetIndex() const { return index_; }

protected:
    CShowMode() = default;
    CShowMode(const CShowMode&) = default;
    CShowMode& operator=(const CShowMode&) = default;
    // Modes are never destroyed through a base pointer; keeping the
    // destructor trivial lets a storage be reused without one.
    ~CShowMode() = default;

    // The group, scheme, loop or object the mode shows.
    int32_t index_ = 0;
};

// Base of the modes that may take half the screen. The upper half is always
// the active one.
class CDoubledShowMode : public CShowMode {
public:
    void Redraw(bool full, bool clear) override;
    void ClearArea() override;
    bool CanSplit() const override { return true; }
    bool IsHalf() const override { return half_ != 0; }
    CDoubledShowMode* AsDoubled() override { return this; }

    // First row of the mode's area: 9 for the upper half and full screen,
    // 244 for the lower half.
    int GetTop() const { return upper_ || !half_ ? 9 : 244; }
    bool IsUpper() const { return upper_ != 0; }
    void SetHalf(bool half) { half_ = half ? 1 : 0; }
    void SetUpper(bool upper) { upper_ = upper ? 1 : 0; }
    // The state code last drawn for item i, in the array of this mode's
    // half (views/screen_helpers.cpp keeps the arrays). The other forms
    // keep the namespace-level ones usable inside the modes.
    uint8_t& GetStateCacheByte(int i) const;
    static uint8_t& GetStateCacheByte(bool lowerHalf, int i);
    static uint8_t& GetStateCacheByte(const CDoubledShowMode& mode, int i) { return mode.GetStateCacheByte(i); }

    // Copies the whole mode into another storage (the split screen moves a
    // mode between the full screen and a half this way); null when it does
    // not fit.
    virtual CShowMode* CloneInto(void* storage, std::size_t size, std::size_t alignment) const = 0;

protected:
    CDoubledShowMode() = default;
    CDoubledShowMode(const CDoubledShowMode&) = default;
    CDoubledShowMode& operator=(const CDoubledShowMode&) = default;
    ~CDoubledShowMode() = default;

    uint8_t half_ = 0;
    uint8_t upper_ = 0;
};

// Gives a half-screen mode class its copy into a storage:
//   class CTrendMode : public CCloneableMode<CTrendMode> { ... };
//   class CRegTrendMode : public CCloneableMode<CRegTrendMode, CTrendMode> { ... };
template <class Derived, class Base = CDoubledShowMode>
class CCloneableMode : public Base {
public:
    CShowMode* CloneInto(void* storage, std::size_t size, std::size_t alignment) const override {
        if (storage == nullptr || size < sizeof(Derived) || alignment < alignof(Derived)) return nullptr;
        return ::new (storage) Derived(static_cast<const Derived&>(*this));
    }

protected:
    using Base::Base;
    CCloneableMode() = default;
    CCloneableMode(const CCloneableMode&) = default;
    CCloneableMode& operator=(const CCloneableMode&) = default;
    ~CCloneableMode() = default;
};

// The split-screen container: two half-screen modes, one of them active.
// It lives in the display manager and is current while split screen is on.
class CDoubleMode final : public CShowMode {
public:
    CDoubleMode() = default;

    void Draw(bool full, bool clear) override;
    void Refresh(bool full) override;
    void DrawStep(bool full) override;
    int OnKey(int key) override;
    bool OnIdle(int seconds) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    void DrawHeader() override;
    void Reset(bool full) override;
    void Enter(int index) override;
    int GetModeId() const override;
    void OnMenuResult(int choice) override;
    int GetNumber() const override;
    void CreateMode(CShowMode*& out, CModeStorage& storage, int id, bool fullScreen) override;
    void SwitchMode(CShowMode*& out, CModeStorage& storage, int id, bool fullScreen, int index,
                    int selection) override;
    void Validate() override;
    const char* GetTitle() const override;
    bool IsHalf() const override { return true; }
    CShowMode* GetActiveMode() override;

    // The split screen of the manager: the current mode becomes the active
    // half. False when the mode cannot be split.
    bool Begin(CShowMode& mode);
    // The active half back into the full-screen storage; the mode there.
    CShowMode* End(CModeStorage& fullScreen);

    CShowMode* GetHalf(int which) const;
    CShowMode* GetInactiveMode() const { return GetHalf(active_ ^ 1); }
    int GetActiveIndex() const { return active_; }

private:
    CModeStorage& Storage(int which) const;
    // Marks the halves: the active one upper.
    void MarkHalves();

    uint8_t active_ = 0;
    uint8_t swapPending_ = 0;
};

// Shared state of the list screens: only one list is shown at a time.
extern int32_t g_scrollIndex;     // selected item
extern int32_t g_scrollRow;       // screen row of the selected item
extern int32_t g_scrollCount;     // number of items
extern int32_t g_scrollPageRows;  // rows per page

// Base of the list screens.
class CScrollMode : public CShowMode {
public:
    void Draw(bool full, bool clear) override;
    int OnKey(int key) override;
    void Enter(int index) override;

    // When on, brings the shared state into range.
    virtual void DrawCursor(bool on);
    // Drawn when the list has no item.
    virtual void DrawEmpty() {}
    virtual void DrawListHeader(bool full);
    virtual void DrawRow(int index, int line) = 0;
    virtual int GetItemCount() = 0;
    virtual int GetPageRows() = 0;

protected:
    CScrollMode() = default;
    CScrollMode(const CScrollMode&) = default;
    CScrollMode& operator=(const CScrollMode&) = default;
    ~CScrollMode() = default;

    // index >= count gives the last item, a row below the index follows it.
    static void BringIntoRange();
};

// The system soft keys of cells 1-3 (front keys 15, 14, 13) for a mode.
SoftKeyLabel GetSystemSoftKeyLabel(const CShowMode& mode, int i);
