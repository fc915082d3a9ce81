#include "core/output_pass.h"

// No output objects exist yet: nothing switches.
void TickOutputDelays(int) {}
void RunOutputPass(int) {}
void UpdateOutputs() {}
