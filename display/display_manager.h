#pragma once
// The display manager owns the current mode, the popups and the status line.
// Other threads reach it only through one-byte requests, acted on by the
// display thread at its next pass.
#include <atomic>
#include <cstdint>

class CDisplayManager {
public:
    // Asks for a redraw of the view of the given kind (252 = everything).
    void NotifyChanged(uint8_t kind) { changed_.store(kind, std::memory_order_relaxed); }
    void RequestFullRedraw() { NotifyChanged(252); }
    void NotifyAlarmViewChanged() { NotifyChanged(4); }
    void NotifyLoopViewChanged() { NotifyChanged(5); }
    void NotifyProgramViewChanged() { NotifyChanged(6); }
    void NotifyJournalViewChanged() { NotifyChanged(7); }
    void NotifyReportViewChanged() { NotifyChanged(8); }

    // Start-up: the first mode.
    void Start() {}
    void RefreshMode(bool) {}
    // The screen shown after a configuration apply.
    void ShowStartMode() {}
    // The progress box of a configuration apply.
    void DrawProgressBox(int, int) {}

    // The pending request, cleared by taking it (0 = none).
    uint8_t TakeRedrawRequest() { return changed_.exchange(0, std::memory_order_relaxed); }

private:
    std::atomic<uint8_t> changed_{0};
};

extern CDisplayManager g_displayManager;
