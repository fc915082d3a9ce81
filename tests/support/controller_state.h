#pragma once
// Helpers for tests that build a configuration of their own on top of the
// reset that runs around every test (tests/support/controller_reset.h).

// Every configuration record zero, and the hardware working copy with them.
void ClearConfigRecords();
// Empties the journal (count and write index).
void ClearJournal();

// Kept for tests written before the reset: clearRecords clears the records
// as ClearConfigRecords does; the reset after the test puts everything back,
// so the guard itself restores nothing. New tests call ClearConfigRecords().
class ControllerStateGuard {
public:
    explicit ControllerStateGuard(bool clearRecords) {
        if (clearRecords) ClearConfigRecords();
    }
    ControllerStateGuard(const ControllerStateGuard&) = delete;
    ControllerStateGuard& operator=(const ControllerStateGuard&) = delete;

    static void ClearJournal() { ::ClearJournal(); }
};
