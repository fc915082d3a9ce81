#pragma once
// The built-in emulator settings document (resources/settings/emuldemo.xml),
// used when no settings file goes with the configuration image.
#include <cstddef>

extern const unsigned char kBuiltinSettings[];
extern const std::size_t kBuiltinSettingsSize;
