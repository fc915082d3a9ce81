/*
 * Brings the device up on an image with storage ready before the start, then closes its loops in
 * two rounds.
 */
#include "tests/support/image_start.h"

#include "core/accounting_archive.h"
#include "core/config_image.h"
#include "core/control_loops.h"
#include "core/input_channels.h"
#include "core/startup.h"
#include "tests/support/flash_store.h"

void CloseActiveLoops() {
    for (unsigned n = 0; n < kLoopCount; ++n) {
        CBaseControl* loop = GetLoop(n);
        if (loop->IsActive()) StorePlantValue(loop->GetPvChannel(), 50.0f);
    }
    // A separate round, so that both loops of a cascade have their process value before either
    // changes mode.
    for (unsigned n = 0; n < kLoopCount; ++n) {
        CBaseControl* loop = GetLoop(n);
        // The outer loop is left alone; its partner is the one switched to Cascade.
        if (!loop->IsActive() || loop->IsCascadeOuter()) continue;
        loop->SetMode(loop->HasCascadeLoop() ? kLoopCascade : kLoopAutomatic, 0);
    }
}

void StartOnImageWithLoopsClosed(const uint8_t* image, std::size_t size) {
    LoadConfigImage(image, size);
    AttachEmptyFlashStore();
    FlashStoreGuard::FormatArchive();
    ResetAccountingArchive();
    StartDevice();
    CloseActiveLoops();
}
