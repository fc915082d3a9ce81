#pragma once
// The event journal: a ring of the newest 1000 events, kept in memory only,
// and the running-time counter shown beside it.
#include <cstdint>
#include <mutex>

#include "core/date_time.h"

#pragma pack(push, 1)
struct EventRecord {
    uint16_t code;          // what the event is about (a flat channel number for channel events)
    uint8_t reserved1[2];
    uint32_t type;
    uint8_t object;         // detail: side, output, loop, access level, program
    PackedTime time;        // FF FF FF FF when the clock was not valid
    uint8_t reserved2[3];
};
#pragma pack(pop)
static_assert(sizeof(EventRecord) == 16);

inline constexpr int kEventJournalSize = 1000;

extern EventRecord g_eventRecords[kEventJournalSize];
extern int16_t g_eventCount;        // records held, 0-1000
extern int16_t g_eventWriteIndex;   // next record to write, 0-999
extern uint32_t g_runningTime;      // tenths of an hour, 0-999999

class CEventJournal {
public:
    // Appends one record; once the ring is full the oldest is overwritten.
    // Safe to call from the scan and the display thread.
    static void LogEvent(uint32_t type, uint32_t code, uint32_t object);

    static int16_t GetCount();
    static int16_t GetWriteIndex();
    static void SetCount(int16_t n);
    static void SetWriteIndex(int16_t i);

    // Newest first: a record of type typeA or typeB whose object (typeA 3,
    // output switching) or code (otherwise) equals key.
    static bool FindEvent(uint32_t typeA, uint32_t typeB, uint32_t key, int& outAge);

    // The operator's journal clear: running time and ring emptied, then the
    // clear itself is logged.
    static void Clear();
};

// A walk over the records held, newest first, in place: the journal stays
// locked while the walk lives. For a search of many keys in one walk.
class CJournalWalk {
public:
    CJournalWalk();
    CJournalWalk(const CJournalWalk&) = delete;
    CJournalWalk& operator=(const CJournalWalk&) = delete;

    // visit(record) for each record, newest first, until it returns false.
    template <typename Visit>
    void NewestFirst(Visit&& visit) const {
        int index = newest_;
        for (int age = 0; age < held_; ++age) {
            if (!visit(g_eventRecords[index])) return;
            index = index == 0 ? kEventJournalSize - 1 : index - 1;
        }
    }

    int GetHeld() const { return held_; }
    // Ring index of the newest record.
    int GetNewestIndex() const { return newest_; }
    // Records written since the start (LogEvent), held or not.
    uint32_t GetWrittenCount() const { return written_; }

private:
    std::unique_lock<std::mutex> lock_;
    int held_ = 0;
    int newest_ = 0;
    uint32_t written_ = 0;
};

// The record age steps back from the newest (0 = newest); false when there
// is no such record.
bool GetEventRecord(int age, EventRecord& out);

// One alarm pass of the running-time counter: while the equipment runs
// (run status bit 0), every 3601 passes add a tenth of an hour.
void CountOperatingTime();
