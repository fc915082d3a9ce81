#include "core/outputs.h"

// The output objects come with the output pass; nothing to rebuild yet.
void RebuildOutputs(bool) {}
