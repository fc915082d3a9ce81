#include "tests/support/controller_state.h"

#include <cstring>

#include "core/clocks.h"
#include "core/config_image.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "core/startup.h"

ControllerStateGuard::ControllerStateGuard(bool clearRecords) {
    for (const ConfigBlockLayout& b : kConfigBlockLayout) {
        uint8_t* p = GetConfigBlockData(b.block);
        blocks_.insert(blocks_.end(), p, p + b.Size());
        if (clearRecords) std::memset(p, 0, b.Size());
    }
    working_ = g_hardwareWorkingCopy;
    runStatus_ = g_runStatus;
    configStatus_ = g_configStatus;
    changeStatus_ = g_changeStatus;
    annunciator_ = g_annunciator;
    for (unsigned i = 0; i < kAlarmGroupCount; ++i) groups_[i] = g_alarmGroups[i];
    keypad_ = g_keypad;
    ledPanel_ = g_ledPanel;
    clockStatus_ = g_clockStatus;
    now_ = g_now;
    for (unsigned i = 0; i < kEventTimerCount; ++i) timers_[i] = g_eventTimers[i];
    cycle_ = g_cycleControl;
    if (clearRecords) {
        std::memset(&g_hardwareWorkingCopy, 0, sizeof g_hardwareWorkingCopy);
        g_runStatus = 0;
        g_configStatus = 0;
        g_changeStatus = 0;
        g_annunciator = CAnnunciator{};
        for (AlarmGroup& g : g_alarmGroups) g = AlarmGroup{};
        g_keypad = CKeypad{};
        g_ledPanel = CLedPanel{};
        for (EventTimer& t : g_eventTimers) t = EventTimer{};
        g_cycleControl = CCycleControl{};
    }
    ClearJournal();
}

ControllerStateGuard::~ControllerStateGuard() {
    size_t at = 0;
    for (const ConfigBlockLayout& b : kConfigBlockLayout) {
        std::memcpy(GetConfigBlockData(b.block), blocks_.data() + at, b.Size());
        at += b.Size();
    }
    g_hardwareWorkingCopy = working_;
    RebuildChannelObjects(true);
    RebuildOutputs(true);
    g_runStatus = runStatus_;
    g_configStatus = configStatus_;
    g_changeStatus = changeStatus_;
    g_annunciator = annunciator_;
    for (unsigned i = 0; i < kAlarmGroupCount; ++i) g_alarmGroups[i] = groups_[i];
    g_keypad = keypad_;
    g_ledPanel = ledPanel_;
    g_clockStatus = clockStatus_;
    g_now = now_;
    for (unsigned i = 0; i < kEventTimerCount; ++i) g_eventTimers[i] = timers_[i];
    g_cycleControl = cycle_;
    ClearJournal();
}

void ControllerStateGuard::ClearJournal() {
    CEventJournal::SetCount(0);
    CEventJournal::SetWriteIndex(0);
}
