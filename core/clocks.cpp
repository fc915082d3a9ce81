/*
 * Carries the controller's time between g_now and two stored clock records: the current time (0)
 * and the power-fail time (1). InitHardware runs CheckValidity, without which a record that is
 * still in clock memory cannot be read. RestoreAtPowerUp then loads g_now from the records, and
 * CommitTime writes g_now back to both. These go through the selector's active clock, and bit 0 of
 * g_clockStatus is set once a read or a commit has gone through.
 */
#include "core/clocks.h"

#include "core/date_time.h"
#include "core/device_bus.h"
#include "core/display_interface.h"
#include "core/event_journal.h"
#include "core/firmware_tick.h"
#include "core/journal_events.h"
#include "core/keypad.h"
#include "core/measurement_archive.h"
#include "core/spi_flash.h"
#include "core/state_reset.h"

uint32_t g_clockStatus = 0;
volatile uint8_t g_watchdogFeedRegister = 0;
uint8_t g_networkPresent = 0;

CRT_Clock g_rtClock;
CDallas g_dallasClock;
CClockSelector g_clockSelector;

namespace {
const StateReset kStateReset([] {
    g_clockStatus = 0;
    g_watchdogFeedRegister = 0;
    g_networkPresent = 0;
    Renew(g_rtClock);
    Renew(g_dallasClock);
    Renew(g_clockSelector);
});
}  // namespace

bool IsClockValid() { return (g_clockStatus & 1u) != 0; }

void FeedWatchdog() {
    // Interrupts would be locked around the two writes on the device.
    g_watchdogFeedRegister = 0xAA;
    // The register is volatile, so the compiler must perform both writes, in this order.
    g_watchdogFeedRegister = 0x55;
}

bool CRT_Clock::WriteTime(const CDateTime& t, int which) {
    Record r{};
    r.second = t.GetSecond();
    r.minute = t.GetMinute();
    r.hour = t.GetHour();
    r.day = t.GetDay();
    r.weekday = t.GetWeekday();
    // Counted from 0: 1 March of a common year gives 0 + 31 + 28 = 59.
    int dayOfYear = t.GetDay() - 1;
    for (int m = 0; m < t.GetMonth() && m < 12; ++m) dayOfYear += DaysInMonth(m, t.GetYear());
    r.dayOfYear = dayOfYear;
    r.month = t.GetMonth() + 1;
    r.year = t.GetYear();
    // Writing the power-fail record does not touch the validity word, so on a clock that is not
    // yet valid ReadTime keeps failing until the current record is written.
    if (which == 1) {
        powerFail_ = r;
    } else {
        current_ = r;
        validityWord_ = kValidityWord;
        valid_ = 1;
    }
    return true;
}

namespace {

// A clock record as a date-time, or false when the record cannot be one.
bool RecordToDateTime(const CRT_Clock::Record& r, bool keep, CDateTime& out) {
    // A zeroed record is refused here because its month is 0.
    if (r.month < 1 || r.month > 12 || r.day < 1 || r.day > 31 || r.hour < 0 || r.hour > 23 || r.minute < 0 ||
        r.minute > 59 || r.second < 0 || r.second > 59) {
        return false;
    }
    out = g_now;  // the stored summer-time flag is what keep keeps
    out.Set(r.year, r.month - 1, r.day, r.hour, r.minute, r.second, 0, keep);
    return true;
}

}  // namespace

bool CRT_Clock::ReadTime(int which, bool keep) {
    if (!valid_) return false;
    CDateTime t;
    if (!RecordToDateTime(which == 1 ? powerFail_ : current_, keep, t)) return false;
    if (which == 1) {
        g_now = t;
        return true;
    }
    // Records hold whole seconds, so the hundredths are chosen to keep the jump small. With g_now
    // at 12:00:05.40, a record of 12:00:07 gives 12:00:07.00 and one of 12:00:03 gives
    // 12:00:03.99.
    if (t.IsEarlierThan(g_now) || t.IsLaterThan(g_now)) {
        const bool later = t.IsLaterThan(g_now);
        t.SetHundredths(later ? 0 : 99);
        g_now = t;
    }
    return true;
}

void CClockSelector::SelectClock() {
    active_ = g_dallasClock.IsPresent() ? static_cast<CRT_Clock*>(&g_dallasClock) : &g_rtClock;
}

bool CClockSelector::WriteClock(int which) {
    // active_ starts null, so a call that comes before InitHardware picks the clock here.
    if (!active_) SelectClock();
    return active_->WriteTime(g_now, which);
}

bool CClockSelector::ReadClock(int which, bool keep) {
    if (!active_) SelectClock();
    if (!active_->ReadTime(which, keep)) return false;
    g_clockStatus |= 1u;
    return true;
}

void CClockSelector::CommitTime(bool logIt) {
    WriteClock(0);
    WriteClock(1);
    g_clockStatus |= 1u;
    if (logIt) {
        CEventJournal::LogEvent(kEventSystem, kSystemClockSet, 0);
        InitArchive(true);
    }
    RequestDisplayRedraw();
}

void CClockSelector::RestoreAtPowerUp(bool keep) {
    g_clockStatus &= ~1u;
    if (ReadClock(1, keep)) CEventJournal::LogEvent(kEventSystem, kSystemPowerOff, 0);  // at the power-fail time
    // Must be taken between the two reads: it is the flag that belongs to the power-fail time, and
    // the next read may replace it.
    const int32_t flag = g_now.GetSummerTimeFlag();
    ReadClock(0, keep);
    CEventJournal::LogEvent(kEventSystem, kSystemPowerOn, 0);
    // The flag changed while the power was off. CommitTime(false) stores the adjusted time in both
    // records without a clock-set event or archive initialisation.
    if (g_now.GetSummerTimeFlag() != flag) {
        g_now.ApplySummerTime(keep);
        CommitTime(false);
    }
}

uint32_t CClockSelector::GetTicks() const { return GetFirmwareTick(); }

void PreInitHardware() {}

void InitHardware() {
    // The panel exchange reads a key pin that is always high: no key is down.
    g_keypad.Scan(0xFFFF);
    g_deviceBus.Init();
    SelectDataFlash();
    g_rtClock.CheckValidity();
    // The external clock and the EEPROM share the device bus.
    g_dallasClock.bus = &g_deviceBus;
    g_clockSelector.SelectClock();
    // The network interface's pin reads high: no interface, nothing to start.
    g_networkPresent = 0;
}

bool IsNetworkPresent() { return g_networkPresent != 0; }
