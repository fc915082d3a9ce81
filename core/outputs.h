#pragma once
// The output objects (discrete, signalling, blocking, enabling and
// pulse-width outputs), rebuilt in place by their configured types.

// For each output, keeps the object when its class matches the configured
// type and rebuilds it otherwise; powerUp is the start-up flag.
void RebuildOutputs(bool powerUp);
