#pragma once
// The display thread's 100 ms pass as plain steps: the thread calls them on
// its period, the tests call them directly.
#include <cstdint>

class CDisplayPass {
public:
    // Every pass, under the controller lock: the manager's key step, its
    // idle step and the keypad scan with the host's key word (bit k - 1
    // clear = key k down). Returns whether the screen is due: every fifth
    // pass, or at once when the host asked for a copy (a key changed).
    bool RunKeyStep(uint16_t keyMask, bool copyRequested);
    // When the screen is due, before the frame copy and under the controller
    // lock: the redraw request, a pending switch, then the one drawing of
    // the current mode (in full after a request that no switch took).
    static void DrawScreen();

    void Reset() { passes_ = 0; }

private:
    int passes_ = 0;
};
