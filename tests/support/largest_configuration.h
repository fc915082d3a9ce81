#pragma once
// The controller's largest legal configuration: every table of records
// filled to its limit, for the benchmarks and the tests that need the
// heaviest scan pass. tests/support/largest_configuration_image.h tells
// what it holds. The feed gives a value to every channel in use but the
// evaluated ones (network channels too), so it serves any configuration,
// the built-in one included.

// Loads a configuration image filled to its records' limits and starts the
// device on it (the clock must already be set, as for StartDevice).
void StartLargestConfiguration();
// Gives every measured input (analog and discrete, all groups) its value for
// pass number `pass`: with `changing` false the same values every pass;
// with it true values that move every pass, so that limits are crossed and
// alarms, outputs, timers and logic results keep switching.
void FeedLargestConfigurationInputs(unsigned pass, bool changing);
