#pragma once
// The cycle (process) programs and their control.
//
// So far only the program clocks and the current program are kept: the
// screens show them. The schedules, steps and triggers come with the
// programs themselves.
#include <cstdint>

#include "core/flags.h"

// A program clock: hours 0-23, minutes, seconds, tenths.
struct ProgramTime {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t tenths = 0;

    void Reset() { *this = ProgramTime{}; }
    // One tenth on; true when a whole second completed.
    bool TickTenth();
    // A copy brought up to the next whole second (a clock on a whole
    // second is unchanged).
    ProgramTime RoundedUp() const;
};
static_assert(sizeof(ProgramTime) == 4);

class CCycleControl {
public:
    // State bits.
    static constexpr uint32_t kRunning = 0x1;  // a program other than 0 is active
    static constexpr uint32_t kIdle = 0x2;     // program 0
    static constexpr uint32_t kPaused = 0x4;
    // Before the first switch.
    static constexpr uint8_t kNoProgram = 255;
    static constexpr int kProgramCount = 13;

    // Every pass while program control is on: output triggers of the programs.
    void CheckOutputTriggers();
    // Every pass while program control is on: the program clocks.
    void TickClocks();
    // Makes program p the running one.
    void SwitchTo(int p);
    void Pause();
    void Resume();

    // Every value above 11 reads as 12 (also the 255 before the first switch).
    int GetCurrentProgram() const { return m_program > 11 ? 12 : m_program; }
    bool IsRunning() const { return m_state.Test(kRunning); }
    bool IsPaused() const { return m_state.Test(kPaused); }
    const ProgramTime& GetRunTime() const { return m_runTime; }
    const ProgramTime& GetPauseTime() const { return m_pauseTime; }
    // The clocks brought up to the next whole second, in the shared scratch.
    const ProgramTime& GetRunTimeRounded();
    const ProgramTime& GetPauseTimeRounded();

private:
    uint8_t m_program = kNoProgram;
    FlagWord m_state;
    ProgramTime m_runTime;
    ProgramTime m_pauseTime;
    ProgramTime m_scratch;
};

extern CCycleControl g_cycleControl;
