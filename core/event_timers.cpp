#include "core/event_timers.h"

// No timer is configured yet.
void TickEventTimers() {}
void TimersOnEvent(int, bool, int) {}
