#pragma once
// The settings modes: ids 13-27 show one object of a kind (an input, an
// output, a loop ...) on a settings screen (display/settings_screen.h) and
// step between objects with context keys 2 and 3; id 28 is the read-only
// I/O check page. The configuration menu enters them after an access code
// was accepted.
//
// A mode builds its screen in its own storage with BuildScreen<T>() from
// CreateScreen; a screen class must fit kScreenStorageSize.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "display/settings_screen.h"
#include "display/show_mode.h"

// Room for the largest screen class, aligned for pointers and doubles.
inline constexpr std::size_t kScreenStorageSize = 80;
inline constexpr std::size_t kScreenStorageAlignment = alignof(void*) > alignof(double) ? alignof(void*) : alignof(double);

// The participant (0-11) shown on the cycle-program screen.
extern uint8_t g_cycleParticipantIndex;
// The current-output test value of the I/O check page: 0 4 mA, 1 12 mA, 2 20 mA.
extern uint8_t g_outputTestStep;
// The output screen's condition pages (on-condition, off-condition): the
// mask channel or the logic entry shown; 0 whenever the screen is built.
extern uint16_t g_outputConditionPages[2];

class CProgMode : public CShowMode {
public:
    void Draw(bool full, bool clear) override;
    // The work area in the settings background.
    void ClearArea() override;
    // Settings screens do not refresh by themselves.
    void Refresh(bool) override {}
    int OnKey(int key) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    // The object (a negative index keeps the current one) is validated, its
    // screen built and its first selectable row selected.
    void Enter(int index) override;
    void OnMenuResult(int choice) override;
    const char* GetTitle() const override;

    // Slots 21-23.
    virtual void CreateScreen() = 0;
    // Objects the mode steps through; 0: no stepping.
    virtual int GetObjectCount() const { return 0; }
    // 1 previous, 2 next (wrapping), 3 validate the current object.
    virtual void StepObject(int direction);

    CProgScreen* GetScreen() const { return screen_; }
    // Post-commit actions 2 and 3 of the current screen, carried out when
    // the screen's method has returned (RunPendingAction).
    void RequestPostCommitAction(int action) { pendingAction_ = static_cast<uint8_t>(action); }
    void RunPendingAction();

protected:
    CProgMode() = default;
    CProgMode(const CProgMode&) = delete;
    CProgMode& operator=(const CProgMode&) = delete;
    ~CProgMode() = default;

    template <class T>
    T* BuildScreen() {
        static_assert(sizeof(T) <= kScreenStorageSize && alignof(T) <= kScreenStorageAlignment,
                      "a screen class must fit the mode's screen storage");
        static_assert(std::is_trivially_destructible_v<T>, "a screen must own nothing");
        T* screen = ::new (static_cast<void*>(screenStorage_)) T(static_cast<uint8_t>(index_), this);
        screen_ = screen;
        return screen;
    }

private:
    CProgScreen* screen_ = nullptr;
    alignas(kScreenStorageAlignment) std::byte screenStorage_[kScreenStorageSize];
    uint8_t pendingAction_ = 0;
};

template <int Id>
class CProgModeOf : public CProgMode {
public:
    int GetModeId() const override { return Id; }

protected:
    ~CProgModeOf() = default;
};

// Measured inputs: flat channel numbers 0-187, stepped over channel
// references, skipping channels without an input type.
class CProgInpMode final : public CProgModeOf<kModeInputSettings> {
public:
    int OnKey(int key) override;
    void CreateScreen() override;
    int GetObjectCount() const override { return 188; }
    void StepObject(int direction) override;
};

class CProgEvalMode final : public CProgModeOf<kModeEvalSettings> {
public:
    void CreateScreen() override;
    int GetObjectCount() const override { return 24; }
};

class CProgOutMode final : public CProgModeOf<kModeOutputSettings> {
public:
    int OnKey(int key) override;
    void CreateScreen() override;
    int GetObjectCount() const override { return 135; }
};

class CProgAnalogOutMode final : public CProgModeOf<kModeAnalogOutSettings> {
public:
    void CreateScreen() override;
};

// Network channels, 8 pages of 16.
class CProgExtChanMode final : public CProgModeOf<kModeExtChanSettings> {
public:
    void CreateScreen() override;
    int GetObjectCount() const override { return 8; }
};

class CProgTimerMode final : public CProgModeOf<kModeTimerSettings> {
public:
    void CreateScreen() override;
};

// Measurement-archive channels in use.
class CProgTrendMode final : public CProgModeOf<kModeArchiveSettings> {
public:
    void CreateScreen() override;
    int GetObjectCount() const override;
};

// The 8 loops; cascade outer loops and remote-setpoint auxiliary loops have
// no screen of their own and are stepped over.
class CProgControlMode final : public CProgModeOf<kModeLoopSettings> {
public:
    void CreateScreen() override;
    int GetObjectCount() const override { return 8; }
    void StepObject(int direction) override;
};

// The 13 cycle programs; context keys 1/2 step the program, 3/4 the
// participant shown.
class CProgCycleMode final : public CProgModeOf<kModeCycleSettings> {
public:
    int OnKey(int key) override;
    void Enter(int index) override;
    void CreateScreen() override;
    int GetObjectCount() const override { return 13; }
};

class CProgNetMode final : public CProgModeOf<kModeNetSettings> {
public:
    void CreateScreen() override;
};

class CProgNetParsMode final : public CProgModeOf<kModeNetParsSettings> {
public:
    void CreateScreen() override;
};

class CProgCommonMode final : public CProgModeOf<kModeCommonSettings> {
public:
    void CreateScreen() override;
};

class CProgInterTrendMode final : public CProgModeOf<kModeTrendGroupSettings> {
public:
    void CreateScreen() override;
    int GetObjectCount() const override;
};

class CProgInterBarMode final : public CProgModeOf<kModeBarGroupSettings> {
public:
    void CreateScreen() override;
    int GetObjectCount() const override;
};

class CProgInterAnalogMode final : public CProgModeOf<kModeGridSettings> {
public:
    void CreateScreen() override;
    int GetObjectCount() const override;
};

// The I/O check page: the index is an I/O group 0-10 (255 when none could
// be checked). Groups 0-8 are module groups, 9 the current-output board,
// 10 the current-input board (shown as group 1).
class CProgCheckMode final : public CShowMode {
public:
    void Draw(bool full, bool clear) override;
    void Refresh(bool) override { Draw(false, false); }
    int OnKey(int key) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    void Enter(int index) override;
    int GetModeId() const override { return kModeCheck; }
    const char* GetTitle() const override;

    // The group sends test currents: the current-output board or a board
    // with current outputs (codes 81, 82).
    static bool IsCurrentOutputGroup(int group);

private:
    void DrawFrame(int p);
    void DrawCurrentOutputs();
    void DrawInputValues(int p);
};

// The output module of output n: 0 for outputs 0-4, 1-3 for 5-34 in tens,
// 4-8 for 35-134 in twenties.
int GetOutputModuleIndex(int n);
