#pragma once
// The measurement archive of sampled channels in the serial flash.

// One sampling pass, once per scan pass.
void SampleArchives();

// Sets the archive up after a configuration apply or a clock change.
void InitArchive(bool powerUp);
