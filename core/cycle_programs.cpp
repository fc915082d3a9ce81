/*
 * Runs cycle programs, which step digital outputs, loops and other objects through timed actions.
 * Each tenth of a second advances either the run clock or, while paused, the pause clock; a
 * completed run second applies the steps due at that time and may hand over to a successor. Output
 * triggers and the weekly schedule can also change the program, and every change goes through
 * SwitchTo and ApplyProgram. The slot arrays, their reverse index, the program number and the run
 * clock describe one program together, so ApplyProgram replaces them in a fixed order, using the
 * old values first.
 */
#include "core/cycle_programs.h"

#include <cstring>

#include "core/channel_ref.h"
#include "core/control_loops.h"
#include "core/date_time.h"
#include "core/display_interface.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/journal_events.h"
#include "core/output_pass.h"
#include "core/outputs.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"

CCycleControl g_cycleControl;

namespace {

const StateReset kStateReset([] { Renew(g_cycleControl); });

// A program number outside the table falls back to record 0, so the reference is valid for any p.
const CycleProgram& Record(int p) { return g_cyclePrograms[p >= 0 && p < CCycleControl::kProgramCount ? p : 0]; }

// Object number + 1 of a participant record, 0 when it names no object.
uint16_t ObjectOf(const CycleParticipant& participant) {
    // Objects of unknown kind become 0 here, so later code can treat a nonzero slot as an
    // indexable object.
    const uint16_t object = participant.GetObject();
    return GetCycleObjectKind(object) == CycleObjectKind::kNone ? 0 : object;
}

// Only valid for an object of kind kLoop; a smaller number would wrap around as unsigned.
unsigned LoopOf(uint16_t object) { return object - kCycleFirstLoopObject; }

// The setpoint profiles named by the tasks of the loop participants among
// `objects` (the slots of program `record`), as a bit per evaluated channel.
uint32_t TaskProfiles(const CycleProgram& record, const uint16_t* objects) {
    // A task holds a flat channel number plus 1, so 0 means no task. Tasks outside the evaluator
    // range, or whose evaluator is not a CTaskEval, set no bit. Two loops that name the same
    // profile share one bit, so it is started or stopped once.
    uint32_t mask = 0;
    for (int slot = 0; slot < CCycleControl::kSlotCount; ++slot) {
        if (GetCycleObjectKind(objects[slot]) != CycleObjectKind::kLoop) continue;
        const uint16_t task = record.participants[slot].GetTask();
        if (task == 0) continue;
        const int flat = task - 1;
        if (flat < kFlatFirstCalculated || flat >= kFlatFirstCalculated + static_cast<int>(kEvaluatorCount)) continue;
        const unsigned n = static_cast<unsigned>(flat - kFlatFirstCalculated);
        if (dynamic_cast<CTaskEval*>(GetEvaluatorObject(n)) != nullptr) mask |= 1u << n;
    }
    return mask;
}

template <class F>
void ForEachProfile(uint32_t mask, F&& f) {
    for (unsigned n = 0; n < kEvaluatorCount; ++n) {
        if (!(mask & (1u << n))) continue;
        if (auto* profile = dynamic_cast<CTaskEval*>(GetEvaluatorObject(n)))
            f(*profile, CChannelRef::FromFlatIndex(kFlatFirstCalculated + static_cast<int>(n)));
    }
}

bool HasLoops(const uint16_t* objects) {
    for (int slot = 0; slot < CCycleControl::kSlotCount; ++slot)
        if (GetCycleObjectKind(objects[slot]) == CycleObjectKind::kLoop) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Clocks and records

bool ProgramTime::TickTenth() {
    // Returns true only on the tick that completes a second, which is what paces StepProgram. The
    // clock wraps after a day: 23:59:59 with 9 tenths becomes 0:00:00 with 0.
    if (++tenths < 10) return false;
    tenths = 0;
    if (++seconds >= 60) {
        seconds = 0;
        if (++minutes >= 60) {
            minutes = 0;
            if (++hours >= 24) hours = 0;
        }
    }
    return true;
}

ProgramTime ProgramTime::RoundedUp() const {
    // Works on a copy, so the running clock is untouched. 5 s and 3 tenths takes seven ticks to
    // reach 6 s; exactly 5 s stays 5 s.
    ProgramTime t = *this;
    // A tenths field above 9 (never made by TickTenth) still ends: the
    // first tick wraps it.
    while (t.tenths != 0) t.TickTenth();
    return t;
}

CycleObjectKind GetCycleObjectKind(uint16_t objectPlusOne) {
    // The ranges ascend and each test relies on the ones before it. The last loop number is itself
    // a loop; anything above it is no object.
    if (objectPlusOne == 0) return CycleObjectKind::kNone;
    if (objectPlusOne < kCycleFirstOutputObject) return CycleObjectKind::kChannel;
    if (objectPlusOne < kCycleFirstLoopObject) return CycleObjectKind::kOutput;
    if (objectPlusOne <= kCycleLastLoopObject) return CycleObjectKind::kLoop;
    return CycleObjectKind::kNone;
}

uint8_t ApplyCycleAction(CycleObjectKind kind, uint8_t action, uint8_t state) {
    // An output has states 0 and 1, and action 3 toggles it. For other kinds actions 1, 2 and 3
    // select states 1, 2 and 0 whatever the old state was. Unknown actions leave the state alone.
    switch (action) {
    case 1: return kind == CycleObjectKind::kOutput ? 0 : 1;
    case 2: return kind == CycleObjectKind::kOutput ? 1 : 2;
    case 3:
        if (kind == CycleObjectKind::kOutput) return state == 0 ? 1 : 0;
        return 0;
    default: return state;
    }
}

ProgramTime GetSuccessorTime(const CycleProgram& program) {
    // A zero run time counts as 1 s. ApplyProgram calls StepProgram at 0:00:00, and an end time of
    // zero would match there and switch again from inside the switch.
    ProgramTime t;
    t.hours = program.runTime.GetHour();
    t.minutes = program.runTime.minute;
    t.seconds = program.runTime.second;
    if (t.hours == 0 && t.minutes == 0 && t.seconds == 0) t.seconds = 1;
    return t;
}

// ---------------------------------------------------------------------------
// Queries

uint8_t CCycleControl::FindParticipant(unsigned object) const {
    // The object number here counts from 0, while m_objects holds it plus 1. The index holds slot
    // + 1, so a zeroed entry means the object takes no part.
    if (object >= kCycleLastLoopObject || m_slotOf[object] == 0) return kNoSlot;
    return static_cast<uint8_t>(m_slotOf[object] - 1);
}

void CCycleControl::IndexSlots() {
    std::memset(m_slotOf, 0, sizeof m_slotOf);
    // Filled from the last slot down so that, when an object appears twice, the lowest slot is the
    // one found.
    for (int slot = kSlotCount - 1; slot >= 0; --slot)
        if (m_objects[slot] != 0) m_slotOf[m_objects[slot] - 1] = static_cast<uint8_t>(slot + 1);
}

const CycleParticipant* CCycleControl::GetParticipantRecord(unsigned slot) const {
    if (slot >= kSlotCount || m_objects[slot] == 0) return nullptr;
    return &g_cyclePrograms[GetCurrentProgram()].participants[slot];
}

const ProgramTime& CCycleControl::GetRunTimeRounded() {
    // Both rounded getters return the same scratch member, so a result must be copied before the
    // other is called.
    m_scratch = m_runTime.RoundedUp();
    return m_scratch;
}

const ProgramTime& CCycleControl::GetPauseTimeRounded() {
    m_scratch = m_pauseTime.RoundedUp();
    return m_scratch;
}

// ---------------------------------------------------------------------------
// Scan cycle

void CCycleControl::CheckOutputTriggers() {
    if (!HasProgram()) return;
    const CycleProgram& record = Record(m_program);
    // The first trigger in record order whose output is on wins, and the schedule is then not
    // looked at in this pass.
    for (const CycleOutputTrigger& trigger : record.triggers) {
        if (trigger.output < 1 || trigger.output > kOutputCount) continue;
        const COutput* output = GetOutput(trigger.output - 1u);
        if (output == nullptr || !output->IsOn()) continue;
        // An output that stays on switches again in every pass.
        SwitchTo(trigger.program);
        return;
    }
    CheckSchedule();
}

void CCycleControl::CheckSchedule() {
    if (!g_now.IsValid()) return;
    const unsigned day = g_now.GetWeekday();
    // A number for the second within the week, never 0: weekday 1 at 00:00:10 gives 86411. Further
    // passes in the same second stop at the comparison below, so a start time is acted on once.
    const uint32_t stamp =
        day * 86400u + g_now.GetHour() * 3600u + g_now.GetMinute() * 60u + g_now.GetSecond() + 1u;
    if (stamp == m_scheduleStamp) return;
    m_scheduleStamp = stamp;
    // Program 0 is the idle state and is not scheduled. When several programs start in the same
    // second the lowest number wins, and the running program is not restarted.
    for (int p = 1; p < kProgramCount; ++p) {
        if (HasProgram() && p == m_program) continue;
        const CycleProgram& record = g_cyclePrograms[p];
        // An undefined program would only stop the running one.
        if (!record.IsEnabled() || !record.IsScheduled() || !record.IsScheduledOn(day)) continue;
        const CycleTime& start = record.startTime;
        if (start.GetHour() != g_now.GetHour() || start.minute != g_now.GetMinute() ||
            start.second != g_now.GetSecond())
            continue;
        SwitchTo(p);
        return;
    }
}

void CCycleControl::TickClocks() {
    // The run clock stands still during a pause, so steps and the switch to the successor are
    // delayed by its length.
    if (m_state.Test(kPaused)) {
        m_pauseTime.TickTenth();
        return;
    }
    if (m_runTime.TickTenth()) StepProgram();
}

void CCycleControl::StepProgram() {
    const CycleProgram& record = Record(GetCurrentProgram());
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const CycleObjectKind kind = GetCycleObjectKind(m_objects[slot]);
        if (kind == CycleObjectKind::kNone) continue;
        // Steps due in the same second apply in record order, each to the result of the one
        // before: an output with actions 2 and then 3 goes to 1 and back to 0.
        for (const CycleTime& step : record.participants[slot].steps) {
            const uint8_t action = step.GetAction();
            if (action == 0 || !m_runTime.Matches(step)) continue;
            m_states[slot] = ApplyCycleAction(kind, action, m_states[slot]);
            RequestOutputEvaluation();
        }
    }
    // Not inside a configuration apply: its outputs, timers and loops are
    // not all set up yet, and the scan pass that follows evaluates anyway.
    if (IsOutputEvaluationRequested() && !IsStatusSet(g_configStatus, kConfigApplyRunning))
        RunOutputPass(static_cast<int>(kOutputCount));

    if (!m_state.Test(kRunning) || !record.SwitchesToSuccessor()) return;
    const ProgramTime end = GetSuccessorTime(record);
    if (m_runTime.hours == end.hours && m_runTime.minutes == end.minutes && m_runTime.seconds == end.seconds)
        SwitchTo(record.GetSuccessor());
}

// ---------------------------------------------------------------------------
// Switching

void CCycleControl::SwitchTo(int p) {
    // After a device start nothing of the program that ran before is left.
    if (IsStatusSet(g_configStatus, kConfigPowerUp)) *this = CCycleControl{};
    // Must come before ApplyProgram, because the paused profiles are found through the old program
    // number and slots.
    Resume();
    ApplyProgram(p);
    SetStatus(g_changeStatus, kChangeProgramSwitched);
    NotifyProgramView();
    RequestOutputEvaluation();
}

void CCycleControl::ApplyProgram(int p) {
    // An invalid or disabled program selects program 0, which stops the running one.
    if (p < 0 || p >= kProgramCount || !g_cyclePrograms[p].IsEnabled()) p = 0;
    const CycleProgram& next = g_cyclePrograms[p];
    if (next.IsSwitchJournalled() && HasProgram()) CEventJournal::LogEvent(kEventSystem, kSystemProgramSwitched, p);

    uint16_t nextObjects[kSlotCount];
    for (int slot = 0; slot < kSlotCount; ++slot) nextObjects[slot] = ObjectOf(next.participants[slot]);
    const bool hadLoops = HasLoops(m_objects);
    uint32_t oldProfiles = 0;
    if (HasProgram()) {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (GetCycleObjectKind(m_objects[slot]) != CycleObjectKind::kLoop) continue;
            // Loops leave Remote and Cascade while the slots still name the old participants, and
            // before the profiles they may follow are stopped.
            CBaseControl* loop = GetLoop(LoopOf(m_objects[slot]));
            if (loop != nullptr && (loop->GetMode() == kLoopRemote || loop->GetMode() == kLoopCascade))
                loop->SetMode(kLoopAutomatic, 0);
        }
        oldProfiles = TaskProfiles(Record(m_program), m_objects);
    }
    const uint32_t nextProfiles = TaskProfiles(next, nextObjects);
    // Only profiles the next program does not use are stopped: with old bits 0110 and next bits
    // 0100, just bit 1. A shared one is started again below without a stop.
    ForEachProfile(oldProfiles & ~nextProfiles, [](CTaskEval& profile, CChannelRef ref) { profile.Stop(ref); });

    m_program = static_cast<uint8_t>(p);
    m_state = p > 0 ? kRunning : kIdle;
    std::memcpy(m_objects, nextObjects, sizeof m_objects);
    IndexSlots();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const uint16_t object = nextObjects[slot];
        m_states[slot] = 0;
        m_entryStates[slot] = 0;
        switch (GetCycleObjectKind(object)) {
        case CycleObjectKind::kOutput: {
            const COutput* output = GetOutput(object - kCycleFirstOutputObject);
            // An output keeps its present state on entry, so a first toggle step acts on what it
            // really is.
            m_states[slot] = m_entryStates[slot] = output != nullptr && output->IsOn() ? 1 : 0;
            break;
        }
        case CycleObjectKind::kLoop: {
            // A loop starts from its configured set (state 0), not from
            // whatever the slot held in the program before.
            const CBaseControl* loop = GetLoop(LoopOf(object));
            m_entryStates[slot] = loop != nullptr ? static_cast<uint8_t>(loop->GetActiveParameterSet()) : 0;
            break;
        }
        default: break;
        }
    }

    m_runTime.Reset();
    // Applies steps set for 0:00:00 at once; the clock's next call comes only after a full second.
    StepProgram();

    ForEachProfile(nextProfiles, [](CTaskEval& profile, CChannelRef ref) { profile.Start(ref); });
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (GetCycleObjectKind(m_objects[slot]) != CycleObjectKind::kLoop) continue;
        if (next.participants[slot].GetTask() == 0) continue;
        // The profiles are already started when the loops go to Cascade. Any nonzero task is
        // enough, even one that names no setpoint profile.
        if (CBaseControl* loop = GetLoop(LoopOf(m_objects[slot]))) loop->SetMode(kLoopCascade, 0);
    }
    if (hadLoops || HasLoops(m_objects)) NotifyLoopView();
}

void CCycleControl::PauseProfiles(bool paused) const {
    if (!HasProgram()) return;
    ForEachProfile(TaskProfiles(Record(m_program), m_objects),
                   [paused](CTaskEval& profile, CChannelRef) { profile.SetPaused(paused); });
}

void CCycleControl::Pause() {
    // Each pause is timed from zero; Resume leaves the value standing.
    m_pauseTime.Reset();
    m_state.Set(kPaused);
    PauseProfiles(true);
}

void CCycleControl::Resume() {
    m_state.Clear(kPaused);
    PauseProfiles(false);
}
