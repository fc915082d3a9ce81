#pragma once
// The device state screen: order code, identifier and firmware version; a
// table of every hardware position with its type and state; the network
// nodes; the active annunciator causes and the general conditions. It has
// no keys of its own. Drawn again every 500 ms by the manager's partial
// draw, so the dynamic part stays current.
#include <cstdint>

#include "display/show_mode.h"

// States of a hardware position (the status text table is indexed by them).
enum SlotState : uint8_t {
    kSlotNormal = 0,
    kSlotWrongModule = 2,
    kSlotMissing = 3,
    kSlotEmpty = 4,
    kSlotNotConfigured = 5,
};

// The detected type of I/O slot 0-3 against the configured one.
SlotState GetSlotState(int slot);

// Network nodes whose presence the controller polls; nothing answers in the
// emulator, so none is ever present.
inline constexpr int kNetworkNodeCount = 24;
extern uint8_t g_networkNodePresent[kNetworkNodeCount];

// The three firmware version bytes as the screens print them: the first as
// two digits (or one when wideMajor is false), '.', two digits, '.', two
// digits, at the cursor.
void PutFirmwareVersion(bool wideMajor, int font);

class CStateMode final : public CShowMode {
public:
    void Draw(bool full, bool clear) override;
    void Refresh(bool) override {}
    int OnKey(int key) override { return key; }
    int GetModeId() const override { return kModeState; }
    const char* GetTitle() const override;

private:
    static void DrawStatic();
    static void DrawDynamic();
};
