#pragma once
// What the program hands to its answers to the firmware's host functions
// (host_bindings.cpp).
class buzzer;

// The sounder's level goes to this buzzer from now on (nullptr: nowhere).
// Set it before the device's threads start and clear it after they end.
void set_host_buzzer(buzzer* sounder);
