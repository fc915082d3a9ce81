#include "tests/support/flash_store.h"

#include <cstring>

#include "core/measurement_archive.h"
#include "core/spi_flash.h"
#include "core/startup.h"
#include "platform/backing_store.h"

namespace {

// One block for the whole run: 48 MiB is cleared for each test rather than
// allocated again.
platform::BackingStore& Store() {
    static platform::BackingStore store = platform::AllocateBackingStore(g_winbondFlash.GetStoreSize());
    return store;
}

}  // namespace

void AttachEmptyFlashStore() {
    platform::BackingStore& store = Store();
    std::memset(store.data.get(), 0, store.size);
    SelectDataFlash();
    g_dataFlash->AttachStore(store.data.get(), store.size);
}

FlashStoreGuard::FlashStoreGuard() { AttachEmptyFlashStore(); }

FlashStoreGuard::~FlashStoreGuard() {
    g_dataFlash->DetachStore();
    InitArchive(false);  // no store: every channel off
}

uint8_t* FlashStoreGuard::Page(unsigned p) {
    return Store().data.get() + kFlashStoreHeader + size_t{p} * g_dataFlash->GetPageSize();
}

void FlashStoreGuard::FormatArchive() {
    MarkArchiveForFormat();
    InitArchive(true);
}
