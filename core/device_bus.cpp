#include "core/device_bus.h"

#include "core/state_reset.h"

namespace {
SSP_device::Registers g_ssp1Registers{};
}  // namespace

CDeviceBus g_deviceBus;
SSP_1 g_ssp1;

namespace {
const StateReset kStateReset([] {
    g_ssp1Registers.data = 0;
    g_ssp1Registers.status = 0;
    Renew(g_deviceBus);
    Renew(g_ssp1);
});
}  // namespace

SSP_1::SSP_1() : SSP_device(&g_ssp1Registers) {}

void SSP_device::WaitReady() const {
    // Memory registers never go busy; a bound keeps a stuck bit from hanging.
    for (int i = 0; i < 1000 && (registers_->status & kBusy) != 0; ++i) {
    }
}

uint32_t SSP_device::WriteByte(uint8_t value) {
    WaitReady();
    registers_->data = value;
    WaitReady();
    return registers_->data;
}

uint32_t SSP_device::ReadByte() {
    WaitReady();
    (void)registers_->status;  // drain what an earlier transfer left
    registers_->data = 0;      // the dummy byte clocks the answer in
    WaitReady();
    return registers_->data;
}
