#include "core/accounting_archive.h"

// The accounting archive is not kept yet.
void AccountingArchiveTick() {}

void RestoreAccountingArchive(bool) {}
