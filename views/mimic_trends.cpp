#include "views/mimic_trends.h"

// No mimic trend buffer is allocated yet.
void SampleMnemoTrends() {}
void AllocateMnemoTrends() {}
