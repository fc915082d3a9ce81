/*
 * Zeroes each configuration block over its own layout size, then the separate hardware working
 * copy; the journal is emptied through its counters.
 */
#include "tests/support/controller_state.h"

#include <cstring>

#include "core/config_image.h"
#include "core/config_records.h"
#include "core/event_journal.h"

void ClearConfigRecords() {
    for (const ConfigBlockLayout& b : kConfigBlockLayout) std::memset(GetConfigBlockData(b.block), 0, b.Size());
    std::memset(&g_hardwareWorkingCopy, 0, sizeof g_hardwareWorkingCopy);
}

void ClearJournal() {
    CEventJournal::SetCount(0);
    CEventJournal::SetWriteIndex(0);
}
