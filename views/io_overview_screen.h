#pragma once
// The I/O overview: one small cell per channel, output, current output and
// event timer, with its label, a state marker and its value or state,
// coloured by alarm state. Three pages (keys 9-11): the base unit, the I/O
// modules and the network channels. It is the display manager's first mode
// and its last resort.
#include <cstdint>

#include "display/show_mode.h"

class CAbstractInput;
class CChannelRef;

// The state marker of a channel cell and its colours: '*' for a fault, the
// alarm arrows (outer ones on red, inner on yellow, on grey when the alarm
// signals nothing), 'K' for an acknowledge key, else a blank on the work
// area colour.
uint8_t GetChannelStateMark(const CAbstractInput& input, CChannelRef ref, unsigned& foreground,
                            unsigned& background);

class CTechMode final : public CShowMode {
public:
    static constexpr int kPageBase = 0;
    static constexpr int kPageModules = 1;
    static constexpr int kPageNetwork = 2;

    void Draw(bool full, bool clear) override;
    void Refresh(bool) override { Draw(false, false); }
    // The refresh is the partial draw: one draw a step.
    void DrawStep(bool full) override { Draw(full, full); }
    int OnKey(int key) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    int GetModeId() const override { return kModeTech; }
    void Validate() override;
    const char* GetTitle() const override;

private:
    void DrawHeadings() const;
    void DrawBasePage(bool full) const;
    void DrawModulePage(bool full) const;
    void DrawNetworkPage(bool full) const;
};
