#include "core/evaluated_channels.h"

// No evaluated channel objects exist yet.
void RunEvaluatorPass() {}
