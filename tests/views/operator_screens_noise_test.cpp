// The bar graphs, current alarms, event archive, reports, I/O overview,
// device state and diagnostics over records of any bytes (an image from
// elsewhere): group counts, sources, hardware codes and journal records past
// every table. Each screen draws, takes its keys and stays inside its work
// area; the sanitizers watch the reads.
#include <gtest/gtest.h>

#include <cstring>

#include "core/config_records.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "tests/support/display_fixture.h"
#include "tests/support/flash_store.h"

namespace {

class OperatorScreensNoiseTest : public DisplayFixture {
protected:
    uint8_t Next() {
        seed_ = seed_ * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed_ >> 16);
    }
    template <class T>
    void Noise(T& object) {
        auto* bytes = reinterpret_cast<uint8_t*>(&object);
        for (std::size_t i = 0; i < sizeof object; ++i) bytes[i] = Next();
    }
    // Everything the screens read as tables and indexes.
    void FillRecords() {
        Noise(g_barGroups);
        Noise(g_gridScreens);
        Noise(g_trendGroups);
        Noise(g_mnemoSchemes);
        Noise(g_archiveConfigs);
        Noise(g_hardwareWorkingCopy);
        Noise(g_hardwareConfig);
        Noise(g_eventRecords);
        g_eventCount = kEventJournalSize;
        g_commonConfig.SetMnemoSchemeCount(Next());
        g_commonConfig.SetTrendGroupCount(Next());
        g_commonConfig.SetBarGroupCount(200);
        g_commonConfig.SetGridScreenCount(Next());
        g_commonConfig.controlFlags = Next();
        g_commonConfig.reportOffset = Next();
        g_commonConfig.modeFlags = Next();
        // Channels in every state, so that lists fill and markers show.
        for (int flat = 0; flat < kFlatChannelCount; ++flat) {
            if (CAbstractInput* input = GetInputObject(CChannelRef::FromFlatIndex(flat)))
                input->SetStatusFlags(Next() | static_cast<uint32_t>(Next()) << 8);
        }
    }
    // The screen's own drawing leaves the status line and the soft-key
    // column as the manager's frame drew them (a mode may redraw the frame,
    // which gives the same picture).
    static void ExpectInsideWorkArea(CShowMode& mode) {
        g_displayManager.RefreshFrame(true);
        static uint16_t frame[kScreenPixels];
        std::memcpy(frame, g_frameBuffer, sizeof frame);
        mode.Draw(true, true);
        mode.Draw(false, false);
        mode.Refresh(false);
        int outside = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const std::size_t i = static_cast<std::size_t>(x + kScreenWidth * y);
                if ((x < 27 || y < 9) && g_frameBuffer[i] != frame[i]) ++outside;
            }
        EXPECT_EQ(outside, 0) << "mode " << mode.GetModeId() << " page " << mode.GetIndex();
    }

    uint32_t seed_ = 4711;
    FlashStoreGuard store_;
};

TEST_F(OperatorScreensNoiseTest, EveryScreenDrawsAndTakesItsKeysWithinBounds) {
    for (int round = 0; round < 2; ++round) {
        FillRecords();
        for (int id : {kModeBars, kModeAlarms, kModeJournal, kModeReports, kModeTech, kModeState, kModeDebug}) {
            for (int index : {0, 1, 2, 3, 200}) {
                g_displayManager.SwitchMode(id, false, index, 255);
                DrawNow();
                CShowMode* mode = g_displayManager.GetCurrentMode()->GetActiveMode();
                ASSERT_NE(mode, nullptr);
                if (mode->GetModeId() != id) continue;  // the chain went on elsewhere
                ExpectInsideWorkArea(*mode);
                for (int key : {kKeyRight, kKeyDown, kKeySoft1, kKeyLeft, kKeySoft2, kKeyUp, kKeySoft3, kKeyEnter}) {
                    Press(key);
                    if (g_displayManager.GetPopupFlags() != 0) Press(kKeyMenu);
                }
                DrawNow();
            }
        }
    }
}

}  // namespace
