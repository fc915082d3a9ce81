#pragma once
// The data flash's backing store for fuzz targets: one block for the whole
// process, mapped once. After a run only the pages that were written are
// handed back, so the next run finds the store empty again without clearing
// 48 MiB.
class FuzzFlashStore {
public:
    // Attaches the store to the data flash, as the host does with a new one
    // (the full reset detaches it).
    static void Attach();
    // Every page of the store reads zero again.
    static void Clear();
};
