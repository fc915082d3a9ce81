#pragma once
// Trend buffers of the mimic diagrams.

// Once per scan pass, after the output update.
void SampleMnemoTrends();

// Sets up the trend buffers of the mimic schemes after a configuration apply.
void AllocateMnemoTrends();
