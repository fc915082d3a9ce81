#include "core/cycle_programs.h"

#include "core/config_records.h"
#include "core/state_reset.h"

CCycleControl g_cycleControl;

namespace {
const StateReset kStateReset([] { Renew(g_cycleControl); });
}  // namespace

bool ProgramTime::TickTenth() {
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
    ProgramTime t = *this;
    // A tenths field above 9 (never made by TickTenth) still ends: the
    // first tick wraps it.
    while (t.tenths != 0) t.TickTenth();
    return t;
}

// No program has output triggers yet.
void CCycleControl::CheckOutputTriggers() {}

void CCycleControl::TickClocks() {
    if (m_state.Test(kPaused)) {
        m_pauseTime.TickTenth();
        return;
    }
    // The program steps at whole seconds come with the programs.
    m_runTime.TickTenth();
}

void CCycleControl::SwitchTo(int p) {
    Resume();
    if (p < 0 || p >= kProgramCount || !g_cyclePrograms[p].IsEnabled()) p = 0;
    m_program = static_cast<uint8_t>(p);
    m_state = p > 0 ? kRunning : kIdle;
    m_runTime.Reset();
}

void CCycleControl::Pause() {
    m_pauseTime.Reset();
    m_state.Set(kPaused);
}

void CCycleControl::Resume() { m_state.Clear(kPaused); }

const ProgramTime& CCycleControl::GetRunTimeRounded() {
    m_scratch = m_runTime.RoundedUp();
    return m_scratch;
}

const ProgramTime& CCycleControl::GetPauseTimeRounded() {
    m_scratch = m_pauseTime.RoundedUp();
    return m_scratch;
}
