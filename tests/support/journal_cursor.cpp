/*
 * Reads the journal incrementally by remembering the event count of the last call and turning the
 * difference into ages.
 */
#include "tests/support/journal_cursor.h"

#include "core/event_journal.h"

std::ostream& operator<<(std::ostream& os, const JournalEvent& e) {
    return os << "{" << e.type << ", " << e.code << ", " << e.object << "}";
}

std::vector<JournalEvent> JournalCursor::NewEvents() {
    std::vector<JournalEvent> out;
    const int count = CEventJournal::GetCount();
    // With 3 seen and 5 now, ages 1 and 0 are read. If the count has dropped, nothing is returned
    // and seen_ follows it down.
    for (int age = count - seen_ - 1; age >= 0; --age) {
        EventRecord r{};
        if (GetEventRecord(age, r)) out.push_back({r.type, r.code, r.object});
    }
    seen_ = count;
    return out;
}

std::vector<JournalEvent> JournalCursor::NewEvents(uint32_t type) {
    std::vector<JournalEvent> out;
    // This moves the cursor past events of other types too; a later call does not return them.
    for (const JournalEvent& e : NewEvents()) {
        if (e.type == type) out.push_back(e);
    }
    return out;
}
