#pragma once
// What the core needs of the display. The core only declares these; the
// display defines them (display/display_interface.cpp, over the display
// manager and the graphics) and the views define the mimic steps, as
// core/host_interface.h is for the host.
//
// The notifications and requests only leave a mark that the display thread
// acts on at its next pass, so any thread may call them. The rest runs at
// the device start, in the configuration apply and in the scan pass.
#include <cstdint>

// What a view shows has changed: it redraws at its next refresh when it is
// on the screen.
void NotifyAlarmView();
void NotifyLoopView();
void NotifyProgramView();
void NotifyJournalView();
void NotifyReportView();
void NotifyStateView();
// Whatever is shown is drawn again in full.
void RequestDisplayRedraw();
// The operator screen a channel or an output asks for when it becomes
// active: kind 1 mimic scheme, 2 trend group, 3 bar group, 4 grid screen,
// with the group's index.
void RequestDisplayJump(uint8_t kind, uint8_t index);
// Whether the I/O check screen is shown (it drives the current outputs with
// its test steps).
bool IsCheckScreenShown();

// The device start: the display manager starts and draws in full.
void StartDisplay();
// The progress box of an apply that is not the power-up one.
void ShowApplyProgress();
// After the power-up apply: the first configured operator screen.
void ShowStartScreen();
// The progress bar of a long operator action: its number of steps, then
// one step at a time.
void BeginDisplayProgress(int steps);
void StepDisplayProgress();
// A key or an apply brings the backlight back to full; the time-out step.
void WakeDisplayBacklight();
void UpdateDisplayBacklight();

// The mimic schemes' pictures from the picture store and their trend
// buffers, at every apply; the trend samples, once a scan pass.
void LoadMnemoPictures();
void AllocateMnemoTrends();
void SampleMnemoTrends();
