#pragma once
// The diagnostics screen: a readings page (firmware version, hardware type
// codes, converted and raw values of the analog channels of three I/O
// groups with their modules' reference temperatures) and one page per
// flash chip with a hexadecimal dump of 312 bytes of a page.
#include <cstdint>

#include "display/show_mode.h"

// Kept across visits (display thread).
extern uint16_t g_debugPage;           // flash page within a chip
extern uint16_t g_debugPart;           // 312-byte part of the page, 0-4
extern uint16_t g_debugModuleGroups;   // the readings show groups 4-6 instead of 0-2
extern uint16_t g_debugRawThermo;      // thermocouples without cold-junction correction

class CDebugMode final : public CShowMode {
public:
    static constexpr int kReadings = 0;
    static constexpr int kPartBytes = 312;
    static constexpr int kLastPart = 4;

    void Draw(bool full, bool clear) override;
    void Refresh(bool) override {}
    int OnKey(int key) override;
    int GetModeId() const override { return kModeDebug; }
    void Validate() override;
    const char* GetTitle() const override;

private:
    void DrawReadings() const;
    void DrawFlashPage() const;
};
