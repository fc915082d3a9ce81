#pragma once
// The journal as tests read it: events as {type, code, object}, printed
// readably in assertion messages.
#include <cstdint>
#include <ostream>
#include <vector>

struct JournalEvent {
    uint32_t type = 0;
    uint32_t code = 0;
    uint32_t object = 0;
    bool operator==(const JournalEvent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const JournalEvent& e);

// Walks forward through the journal: each call gives what was written since
// the one before (since the journal was empty, for the first), oldest first.
class JournalCursor {
public:
    std::vector<JournalEvent> NewEvents();
    // The same, keeping only the events of one type.
    std::vector<JournalEvent> NewEvents(uint32_t type);

private:
    int seen_ = 0;
};
