#pragma once
// The mode factory and the mode storages: the full-screen storage of the
// display manager and the two halves of the split screen. Each storage is
// sized and aligned for the largest mode class the factory builds (the
// class list is in mode_factory.cpp).
#include <cstddef>

#include "display/show_mode.h"

// Builds the mode of id (any id outside 0-28 gives the I/O overview) in the
// storage, in place of whatever was there; its fields start as its
// constructor leaves them (index 0, not half).
CShowMode* BuildMode(CModeStorage& storage, int id);
// Copies a half-screen mode with its whole state into the storage; null
// when the mode cannot be copied.
CShowMode* CloneMode(CShowMode& mode, CModeStorage& storage);
// The mode a storage holds (null before the first build).
CShowMode* GetStoredMode(const CModeStorage& storage);

CModeStorage& GetFullScreenStorage();
// which: 0 first, 1 second half of the split screen.
CModeStorage& GetSplitStorage(int which);

// Bytes of one storage (for tests and diagnostics).
std::size_t GetModeStorageSize();
std::size_t GetModeStorageAlignment();

// The title of a mode id as the modes with a fixed title show it.
const char* GetModeTitle(int id);
