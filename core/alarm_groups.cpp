/*
 * Times the hold of a group's acknowledge key, journals the acknowledge when the countdown ends,
 * and steps through the presses that follow.
 */
#include "core/alarm_groups.h"

#include "core/event_journal.h"
#include "core/journal_events.h"
#include "core/state_reset.h"

AlarmGroup g_alarmGroups[kAlarmGroupCount];

namespace {
const StateReset kStateReset([] { Renew(g_alarmGroups); });
}  // namespace

void AlarmGroup::Acknowledge(uint8_t group) {
    m_group = group;
    if (m_flags.Test(kAcknowledged)) {
        // The third press drops all flags, so the press after it starts a new hold.
        if (m_flags.Test(kSecondPress)) m_flags.Assign(0);
        else m_flags.Set(kSecondPress);
        return;
    }
    m_countDown = kHoldPasses;
    m_flags.Set(kHoldRunning);
}

void AlarmGroup::TickDelay() {
    if (!m_flags.Test(kHoldRunning)) return;
    if (m_countDown > 0) --m_countDown;
    if (m_countDown == 0) {
        m_flags.Assign(kAcknowledged);
        CEventJournal::LogEvent(kEventGroupAcknowledged, 0, m_group);
    }
}
