#pragma once
// The cycle (process) programs and their control.

class CCycleControl {
public:
    // Every pass while program control is on: output triggers of the programs.
    void CheckOutputTriggers();
    // Every pass while program control is on: the program clocks.
    void TickClocks();
    // Makes program p the running one.
    void SwitchTo(int p);
};

extern CCycleControl g_cycleControl;
