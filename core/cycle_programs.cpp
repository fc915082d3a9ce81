#include "core/cycle_programs.h"

CCycleControl g_cycleControl;

// No program runs yet.
void CCycleControl::CheckOutputTriggers() {}
void CCycleControl::TickClocks() {}
void CCycleControl::SwitchTo(int) {}
