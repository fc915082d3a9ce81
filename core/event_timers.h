#pragma once
// The ten event timers.

// Once per scan pass: running timers count down.
void TickEventTimers();

// An event of an object begins or ends (object -1: timers on no object).
void TimersOnEvent(int object, bool begins, int code);
