#pragma once
// The cycle (process) programs: one of 13 programs runs at a time. Its
// participants (channels, outputs, loops) take states at set times after the
// program's start; programs switch by output triggers, by a successor after
// their run time, by the weekly schedule and by the operator. Program 0 is
// the idle program.
#include <cstdint>

#include "core/config_records.h"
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
    // Whole seconds, tenths dropped.
    uint32_t GetSeconds() const { return hours * 3600u + minutes * 60u + seconds; }
    // Hour, minute and second equal the time's (its action bits aside).
    bool Matches(const CycleTime& t) const {
        return t.GetHour() == hours && t.minute == minutes && t.second == seconds;
    }
};
static_assert(sizeof(ProgramTime) == 4);

// What a participant's object number + 1 names: 1-340 channel 0-339,
// 341-475 output 0-134, 476-483 loop 0-7; anything else is no object.
enum class CycleObjectKind : uint8_t { kNone, kChannel, kOutput, kLoop };
inline constexpr uint16_t kCycleFirstOutputObject = 341;
inline constexpr uint16_t kCycleFirstLoopObject = 476;
inline constexpr uint16_t kCycleLastLoopObject = 483;
CycleObjectKind GetCycleObjectKind(uint16_t objectPlusOne);

// The state a step's action (1-3) gives a participant of the kind that is
// in state `state`: channels and loops 1, 2 and 0 for action 3; outputs off,
// on, or toggled. Action 0 leaves the state.
uint8_t ApplyCycleAction(CycleObjectKind kind, uint8_t action, uint8_t state);

// The run time after which a program with a successor switches: its
// record's, but at least one second, so that a program is never left while
// it is being applied (a zero run time switching to itself would never
// end).
ProgramTime GetSuccessorTime(const CycleProgram& program);

class CCycleControl {
public:
    // State bits.
    static constexpr uint32_t kRunning = 0x1;  // a program other than 0 is active
    static constexpr uint32_t kIdle = 0x2;     // program 0
    static constexpr uint32_t kPaused = 0x4;
    // Before the first switch.
    static constexpr uint8_t kNoProgram = 255;
    static constexpr uint8_t kNoSlot = 255;
    static constexpr int kProgramCount = 13;
    static constexpr int kSlotCount = 12;

    // Every pass while program control is on: the output triggers of the
    // current program, then the weekly schedule.
    void CheckOutputTriggers();
    // Every pass while program control is on: the program clocks, and the
    // steps at each whole second of the run clock.
    void TickClocks();
    // The steps due at the run clock, the output pass when something
    // changed, the successor when the run time is over.
    void StepProgram();
    // Makes program p the current one (an undefined one or p above 12 gives
    // program 0).
    void SwitchTo(int p);
    void Pause();
    void Resume();
    // Programs 1-12 whose schedule names today and whose start time is now
    // (once per second of the current time): the first that is not running
    // starts.
    void CheckSchedule();

    // The slot 0-11 whose participant is object + 1, or kNoSlot.
    uint8_t FindParticipant(unsigned object) const;
    // The state of a slot; 0 for slots above 11.
    uint8_t GetParticipantState(unsigned slot) const { return slot < kSlotCount ? m_states[slot] : 0; }
    // The output's on state (outputs) or the loop's active parameter set
    // (loops) at the switch; 0 for channels and slots above 11.
    uint8_t GetEntryState(unsigned slot) const { return slot < kSlotCount ? m_entryStates[slot] : 0; }
    // Object number + 1 of a slot, 0 when the slot has none.
    uint16_t GetParticipantObject(unsigned slot) const { return slot < kSlotCount ? m_objects[slot] : 0; }
    // The current program's participant record of a slot that has an object.
    const CycleParticipant* GetParticipantRecord(unsigned slot) const;

    // Every value above 11 reads as 12 (also the 255 before the first switch).
    int GetCurrentProgram() const { return m_program > 11 ? 12 : m_program; }
    bool HasProgram() const { return m_program != kNoProgram; }
    bool IsRunning() const { return m_state.Test(kRunning); }
    bool IsPaused() const { return m_state.Test(kPaused); }
    uint32_t GetState() const { return m_state.Get(); }
    const ProgramTime& GetRunTime() const { return m_runTime; }
    const ProgramTime& GetPauseTime() const { return m_pauseTime; }
    // The clocks brought up to the next whole second, in the shared scratch.
    const ProgramTime& GetRunTimeRounded();
    const ProgramTime& GetPauseTimeRounded();

private:
    void ApplyProgram(int p);
    void IndexSlots();
    // Holds or releases the setpoint profiles named by the current
    // program's loop participants.
    void PauseProfiles(bool paused) const;

    uint8_t m_program = kNoProgram;
    FlagWord m_state;
    ProgramTime m_runTime;
    ProgramTime m_pauseTime;
    uint16_t m_objects[kSlotCount] = {};
    uint8_t m_states[kSlotCount] = {};
    uint8_t m_entryStates[kSlotCount] = {};
    // Slot + 1 of each object 0-482 (the first slot that names it), 0 for
    // none: the output pass asks for every channel and output in every pass.
    uint8_t m_slotOf[kCycleLastLoopObject] = {};
    ProgramTime m_scratch;
    // Day and second of the last schedule check, + 1 (0 = none yet).
    uint32_t m_scheduleStamp = 0;
};

extern CCycleControl g_cycleControl;
