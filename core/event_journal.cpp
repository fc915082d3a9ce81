#include "core/event_journal.h"

#include <mutex>

#include "core/clocks.h"
#include "core/display_interface.h"
#include "core/journal_events.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"

EventRecord g_eventRecords[kEventJournalSize];
int16_t g_eventCount = 0;
int16_t g_eventWriteIndex = 0;
uint32_t g_runningTime = 0;

namespace {

// Events come from the scan thread and the display thread, and the event
// archive screen walks the ring from the display thread: a record write with
// its index and count update is one step. Held only for a few stores.
std::mutex g_journalMutex;

// Passes counted towards the next tenth of an hour.
uint32_t g_runningTimePasses = 0;

// Records written since the start, whatever became of them.
uint32_t g_eventsWritten = 0;

const StateReset kStateReset([] {
    Renew(g_eventRecords);
    g_eventCount = 0;
    g_eventWriteIndex = 0;
    g_runningTime = 0;
    g_runningTimePasses = 0;
    g_eventsWritten = 0;
});

constexpr uint32_t kRunningTimeWrap = 999999;
constexpr uint32_t kPassesPerStep = 3600;   // the step comes on the 3601st pass

int HeldRecords() {
    if (g_eventCount < 0) return 0;
    return g_eventCount > kEventJournalSize ? kEventJournalSize : g_eventCount;
}

int RingIndexOfAge(int age) {
    const int i = (static_cast<int>(g_eventWriteIndex) - 1 - age) % kEventJournalSize;
    return i < 0 ? i + kEventJournalSize : i;
}

}  // namespace

void CEventJournal::LogEvent(uint32_t type, uint32_t code, uint32_t object) {
    {
        std::lock_guard<std::mutex> lock(g_journalMutex);
        // An inconsistent state empties the journal. A count or index outside
        // the ring (negative, or an index of 1000 with a full count) would
        // write outside it, so those are repaired as well.
        if (g_eventCount > kEventJournalSize || g_eventWriteIndex > g_eventCount || g_eventCount < 0 ||
            g_eventWriteIndex < 0 || g_eventWriteIndex >= kEventJournalSize) {
            g_eventCount = 0;
            g_eventWriteIndex = 0;
        }

        EventRecord record{};
        record.code = static_cast<uint16_t>(code);
        record.type = type;
        record.object = static_cast<uint8_t>(object);
        if (IsClockValid()) g_now.Pack(record.time);   // unset stamp when g_now is not valid
        else record.time = PackedTime::Unset();

        g_eventRecords[g_eventWriteIndex] = record;
        g_eventWriteIndex = static_cast<int16_t>(g_eventWriteIndex >= kEventJournalSize - 1 ? 0 : g_eventWriteIndex + 1);
        if (g_eventCount < kEventJournalSize) g_eventCount = static_cast<int16_t>(g_eventCount + 1);
        ++g_eventsWritten;
    }
    NotifyJournalView();
}

int16_t CEventJournal::GetCount() {
    std::lock_guard<std::mutex> lock(g_journalMutex);
    return g_eventCount;
}

int16_t CEventJournal::GetWriteIndex() {
    std::lock_guard<std::mutex> lock(g_journalMutex);
    return g_eventWriteIndex;
}

void CEventJournal::SetCount(int16_t n) {
    {
        std::lock_guard<std::mutex> lock(g_journalMutex);
        g_eventCount = n;
    }
    NotifyJournalView();
}

void CEventJournal::SetWriteIndex(int16_t i) {
    {
        std::lock_guard<std::mutex> lock(g_journalMutex);
        g_eventWriteIndex = i;
    }
    NotifyJournalView();
}

bool CEventJournal::FindEvent(uint32_t typeA, uint32_t typeB, uint32_t key, int& outAge) {
    const CJournalWalk walk;
    int age = 0;
    bool found = false;
    walk.NewestFirst([&](const EventRecord& r) {
        // Output switching is looked up by output number, everything else by code.
        const uint32_t value = typeA == 3 ? r.object : r.code;
        found = (r.type == typeA || r.type == typeB) && value == key;
        if (!found) ++age;
        return !found;
    });
    if (found) outAge = age;
    return found;
}

CJournalWalk::CJournalWalk()
    : lock_(g_journalMutex), held_(HeldRecords()), newest_(RingIndexOfAge(0)), written_(g_eventsWritten) {}

void CEventJournal::Clear() {
    {
        std::lock_guard<std::mutex> lock(g_journalMutex);
        g_runningTime = 0;
        g_eventCount = 0;
        g_eventWriteIndex = 0;
    }
    NotifyJournalView();
    LogEvent(kEventSystem, kSystemJournalCleared, 0);
}

bool GetEventRecord(int age, EventRecord& out) {
    std::lock_guard<std::mutex> lock(g_journalMutex);
    if (age < 0 || age >= HeldRecords()) return false;
    out = g_eventRecords[RingIndexOfAge(age)];
    return true;
}

void CountOperatingTime() {
    if (!IsStatusSet(g_runStatus, kRunEquipmentRunning)) return;
    if (++g_runningTimePasses <= kPassesPerStep) return;
    g_runningTimePasses = 0;
    g_runningTime = g_runningTime >= kRunningTimeWrap ? 0 : g_runningTime + 1;
    NotifyJournalView();
}
