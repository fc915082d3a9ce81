#include "core/measurement_archive.h"

// No archive channel is set up yet.
void SampleArchives() {}

void InitArchive(bool) {}
