#pragma once
// The menu tree: the items of the main menu pages and the configuration
// menus, which item a menu starts on, which items are disabled, and the
// controller state those rules read. What a choice does is the display
// manager's (menus.cpp holds those members too).
#include <cstdint>

// Items of a menu kind (0 main page 1, 1 main page 2, 2 configuration,
// 3 restricted configuration); null for any other kind.
const char* const* GetMenuItems(int kind, int& count);
const char* GetMenuCaption(int kind);
// The 0-based item a menu of the kind starts on over a mode of the id.
int GetMenuPreselection(int kind, int modeId);
// Disabled flags (one byte per item, from item 1) of a menu kind.
void FillMenuDisabledFlags(int kind, uint8_t* flags, int size);

// Choice 10 of the configuration menu and the check page: the first I/O
// group 0-10 that can be checked, from start in direction (1 back, 2
// forward, 3 start itself first); 255 when none. Groups 0-8 need a module
// code above 1, group 9 a current-output board in an I/O slot, group 10 a
// current-input board (type 5).
int FindCheckTarget(int start, int direction);

// Controller state the menus, the status line and the shortcuts show.
// Where the code that keeps them is not built yet these read what exists.
namespace display_state {
// Channels 0-339 in alarm (active, no fault, signalling on) and outputs
// that count as alarms; only the unsilenced ones with the flag.
int CountAlarms(bool onlyUnsilenced);
// Enable outputs that are on and count as alarms.
int CountActiveEnableOutputs();
bool IsCycleProgramRunning();
bool IsAnyLoopActive();
bool HasAccountingChannel();
// An active annunciator bit (0-7) not yet acknowledged.
bool HasUnacknowledgedAnnunciatorBit();
}  // namespace display_state
