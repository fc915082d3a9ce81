#pragma once
// Trend buffers of the mimic diagrams: SampleMnemoTrends once per scan pass,
// after the output update, and AllocateMnemoTrends after every
// configuration apply, both declared with what else the core asks of the
// display.
#include "core/display_interface.h"
