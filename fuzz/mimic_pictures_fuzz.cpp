// The mimic schemes on random picture stores and element records, on the
// built-in image: the pictures loaded at an apply, the trend buffers bound
// and sampled, every configured scheme drawn in full and in part at several
// blink phases, and the operator's keys on it.
//
// Input: byte 0 flags (bits 0-3 the scheme count, bit 4 100-element
// schemes, bit 5 keep the built-in picture store), byte 1 the number of
// element records that follow (at most 48), each as a u16 slot (scheme x 50
// + element, taken modulo 400) and the 31 record bytes; the rest is the
// picture store from EEPROM address 0x20000 (size table, then streams).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/config_image.h"
#include "core/config_records.h"
#include "core/date_time.h"
#include "core/eeprom.h"
#include "core/outputs.h"
#include "core/scan_cycle.h"
#include "core/startup.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "fuzz/support/fuzz_start.h"
#include "platform/test_clock.h"
#include "views/mimic_screen.h"
#include "views/mimic_trends.h"

namespace {

platform::TestClock g_clock({2026, 5, 4, 13, 5, 9, 0});
MnemoSchemeConfig g_baselineSchemes[kMnemoSchemeCount];
CommonConfig g_baselineCommon;
constexpr uint32_t kStoreSize = kEepromSize - kPictureStoreAddress;
uint8_t g_baselineStore[kStoreSize];

constexpr size_t kRecordEntry = 2 + sizeof(MnemoElementConfig);

void Check(bool ok) {
    if (!ok) std::abort();
}

void SetHundredths(int h) {
    g_now.Set(g_now.GetYear(), g_now.GetMonth(), g_now.GetDay(), g_now.GetHour(), g_now.GetMinute(),
              g_now.GetSecond(), h, true);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartOnBuiltInImage(g_clock);
    std::memcpy(g_baselineSchemes, g_mnemoSchemes, sizeof g_baselineSchemes);
    std::memcpy(&g_baselineCommon, &g_commonConfig, sizeof g_baselineCommon);
    std::memcpy(g_baselineStore, g_eepromMemory + kPictureStoreAddress, kStoreSize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    const unsigned records = data[1] % 49u;
    size_t at = 2;
    if (size < at + kRecordEntry * records) return 0;

    std::memcpy(g_mnemoSchemes, g_baselineSchemes, sizeof g_mnemoSchemes);
    std::memcpy(&g_commonConfig, &g_baselineCommon, sizeof g_commonConfig);
    g_commonConfig.SetMnemoSchemeCount(static_cast<uint8_t>(flags & 0x0F));
    if (flags & 0x10) g_commonConfig.modeFlags |= 0x40;
    else g_commonConfig.modeFlags &= static_cast<uint8_t>(~0x40);
    for (unsigned i = 0; i < records; ++i, at += kRecordEntry) {
        const unsigned slot = (data[at] | data[at + 1] << 8) % (kMnemoSchemeCount * 50);
        std::memcpy(&g_mnemoSchemes[slot / 50].elements[slot % 50], data + at + 2, sizeof(MnemoElementConfig));
    }
    std::memcpy(g_eepromMemory + kPictureStoreAddress, g_baselineStore, kStoreSize);
    if (!(flags & 0x20)) {
        const size_t store = size - at < kStoreSize ? size - at : kStoreSize;
        std::memset(g_eepromMemory + kPictureStoreAddress, 0, kStoreSize);
        if (store) std::memcpy(g_eepromMemory + kPictureStoreAddress, data + at, store);
    }

    // The apply's own steps (the counts are repaired there first).
    ApplyConfiguration();
    Check(g_commonConfig.GetMnemoSchemeCount() <= (g_commonConfig.HasLargeMnemoSchemes() ? 4 : 8));
    for (int pass = 0; pass < 3; ++pass) {
        RunScanPass();
        g_clock.Advance(100);
    }

    const int count = GetMnemoSchemeCount();
    for (int s = 0; s < count; ++s) {
        g_displayManager.ShowMnemo(s, 0, true, 255);
        CShowMode* mode = g_displayManager.GetCurrentMode();
        Check(mode != nullptr && mode->GetModeId() == kModeMnemo);
        for (int h : {10, 40, 60, 90}) {
            SetHundredths(h);
            mode->Draw(false, false);
        }
        for (unsigned k = 0; k < 7; ++k) mode->GetSoftKeyLabel(static_cast<int>(k));
        // Select, work and leave an element; step and switch what it is. A
        // key may leave the scheme (key 9 while browsing): then the rest go.
        for (int key : {kKeyDown, kKeyEnter, kKeyUp, kKeySoft1, kKeySoft2, kKeySoft3, kKeyDown, kKeyEnter}) {
            Check(mode->OnKey(key) >= 0);
            mode = g_displayManager.GetCurrentMode();
            if (mode->GetModeId() != kModeMnemo) break;
            mode->Draw(false, false);
            Check(g_graphics.GetTargetBuffer() == g_frameBuffer);
        }
        mode->Draw(true, true);
    }
    Check(g_graphics.GetTargetBuffer() == g_frameBuffer);
    return 0;
}
