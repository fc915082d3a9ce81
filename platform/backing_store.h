#pragma once
// A large zero-filled block of memory (the emulated flash lives in one).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct BackingStore {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
};

// A zero-filled block of size bytes; on failure data is null and error holds
// the system's reason.
BackingStore AllocateBackingStore(size_t size, std::string* error = nullptr);

}  // namespace platform
