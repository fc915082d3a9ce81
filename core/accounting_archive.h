#pragma once
// The accounting archive of hourly, shift, daily and monthly values.

// Once per scan pass.
void AccountingArchiveTick();

// After a configuration apply; with powerUp the statistics are restored.
void RestoreAccountingArchive(bool powerUp);
