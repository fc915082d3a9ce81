#include "fuzz/support/fuzz_flash.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/spi_flash.h"

namespace {

// Past this many resident pages a clear hands every page back to the
// system rather than zeroing them (4 MiB at 4 KiB pages, about twice what
// one run writes: past that, zeroing costs more than the faults after a drop).
constexpr size_t kResidentLimit = 1024;

struct Block {
    uint8_t* data = nullptr;
    size_t size = 0;
    size_t pageSize = 0;
    std::vector<unsigned char> resident;
};

Block& Store() {
    static Block block = [] {
        Block b;
        SelectDataFlash();
        b.pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        b.size = (g_dataFlash->GetStoreSize() + b.pageSize - 1) / b.pageSize * b.pageSize;
        // Anonymous memory reads zero until it is written.
        void* p = mmap(nullptr, b.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) std::abort();
        b.data = static_cast<uint8_t*>(p);
        b.resident.resize(b.size / b.pageSize);
        return b;
    }();
    return block;
}

}  // namespace

void FuzzFlashStore::Attach() {
    Block& b = Store();
    SelectDataFlash();
    if (!g_dataFlash->AttachStore(b.data, b.size)) std::abort();
}

void FuzzFlashStore::Clear() {
    Block& b = Store();
    // A run writes a few hundred pages; a fresh page costs a fault each time
    // it is written again, a resident one only its zeroing. So resident pages
    // are zeroed and kept, until there are too many of them.
    if (mincore(b.data, b.size, b.resident.data()) != 0) std::abort();
    size_t count = 0;
    for (unsigned char r : b.resident) count += r & 1u;
    if (count > kResidentLimit) {
        if (madvise(b.data, b.size, MADV_DONTNEED) != 0) std::abort();
        return;
    }
    for (size_t i = 0; i < b.resident.size(); ++i) {
        if (b.resident[i] & 1u) std::memset(b.data + i * b.pageSize, 0, b.pageSize);
    }
}
