#pragma once
// Saves the controller's configuration records, status bytes, journal
// position, clock status and current time, event timers, the cycle-program
// control and the state of its global device objects; optionally starts the
// test from all-zero records; and puts everything back (rebuilding the
// channel objects) when it goes out of scope.
#include <cstdint>
#include <vector>

#include "core/alarm_groups.h"
#include "core/annunciator.h"
#include "core/config_records.h"
#include "core/cycle_programs.h"
#include "core/date_time.h"
#include "core/event_timers.h"
#include "core/indicators.h"
#include "core/keypad.h"

class ControllerStateGuard {
public:
    explicit ControllerStateGuard(bool clearRecords);
    ~ControllerStateGuard();
    ControllerStateGuard(const ControllerStateGuard&) = delete;
    ControllerStateGuard& operator=(const ControllerStateGuard&) = delete;

    // Empties the journal (count and write index).
    static void ClearJournal();

private:
    std::vector<uint8_t> blocks_;
    HardwareConfig working_{};
    uint8_t runStatus_ = 0, configStatus_ = 0, changeStatus_ = 0;
    CAnnunciator annunciator_{};
    AlarmGroup groups_[kAlarmGroupCount]{};
    CKeypad keypad_{};
    CLedPanel ledPanel_{};
    uint32_t clockStatus_ = 0;
    CDateTime now_{};
    EventTimer timers_[kEventTimerCount]{};
    CCycleControl cycle_{};
};
