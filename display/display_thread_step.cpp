#include "display/display_thread_step.h"

#include "core/host_interface.h"
#include "core/keypad.h"
#include "display/display_manager.h"

bool CDisplayPass::RunKeyStep(uint16_t keyMask, bool copyRequested) {
    {
        // Key handling may apply a configuration and rebuild controller
        // objects: never while a scan pass runs.
        ControllerLockGuard lock;
        g_displayManager.PollKeys();
        g_displayManager.PollIdle();
        g_keypad.Scan(keyMask);
    }
    if (++passes_ >= 5 || copyRequested) {
        passes_ = 0;
        return true;
    }
    return false;
}

void CDisplayPass::DrawScreen() {
    // Drawing reads what a scan pass writes, and a pending switch builds a
    // mode that reads controller state: never beside a pass.
    ControllerLockGuard lock;
    // Both are always asked, in this order.
    const bool redraw = g_displayManager.TakeRedrawRequest();
    const bool switched = g_displayManager.RunPendingSwitch();
    g_displayManager.DrawScreen(redraw && !switched);
}
