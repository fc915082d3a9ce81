// The display's side of core/display_interface.h.
#include "core/display_interface.h"

#include "display/display_manager.h"
#include "display/graphics.h"

void NotifyAlarmView() { g_displayManager.NotifyAlarmViewChanged(); }
void NotifyLoopView() { g_displayManager.NotifyLoopViewChanged(); }
void NotifyProgramView() { g_displayManager.NotifyProgramViewChanged(); }
void NotifyJournalView() { g_displayManager.NotifyJournalViewChanged(); }
void NotifyReportView() { g_displayManager.NotifyReportViewChanged(); }
void NotifyStateView() { g_displayManager.NotifyStateViewChanged(); }
void RequestDisplayRedraw() { g_displayManager.RequestFullRedraw(); }
// Nothing is switched in the caller's context: the request waits until RunPendingSwitch takes it
// on the display thread, and a later request made before then replaces it.
void RequestDisplayJump(uint8_t kind, uint8_t index) { g_displayManager.RequestSwitch(kind, index); }
bool IsCheckScreenShown() { return g_displayManager.IsCheckModeShown(); }

void StartDisplay() {
    g_displayManager.Start();
    // Must follow Start, which makes the first mode current; without a current mode RefreshMode
    // returns at once.
    g_displayManager.RefreshMode(true);
}

// Caption 1 selects the loading text; 20 goes to BeginProgress as the number of steps, as in
// BeginDisplayProgress.
void ShowApplyProgress() { g_displayManager.DrawProgressBox(1, 20); }
void ShowStartScreen() { g_displayManager.ShowStartMode(); }
void BeginDisplayProgress(int steps) { g_graphics.BeginProgress(steps); }
void StepDisplayProgress() { g_graphics.StepProgress(); }
void WakeDisplayBacklight() { g_graphics.WakeBacklight(); }
void UpdateDisplayBacklight() { g_graphics.UpdateBacklight(); }
