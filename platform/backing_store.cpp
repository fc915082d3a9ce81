/*
 * Gives the returned struct ownership of a zeroed heap block; size stays 0 when the allocation
 * fails, matching the null data.
 */
#include "platform/backing_store.h"

#include <cstring>
#include <new>

namespace platform {

BackingStore AllocateBackingStore(size_t size, std::string* error) {
    BackingStore store;
    uint8_t* p = new (std::nothrow) uint8_t[size];
    if (!p) {
        if (error) *error = std::strerror(ENOMEM);
        return store;
    }
    std::memset(p, 0, size);
    store.data.reset(p);
    store.size = size;
    return store;
}

}  // namespace platform
