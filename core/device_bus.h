#pragma once
// The device layer's buses: the bus that the EEPROM and the external clock
// chip sit on, and the synchronous serial ports. On the device they drive
// registers; here the register blocks are plain memory that is never busy,
// so nothing ever waits.
#include <cstdint>

#include "core/shared_resource.h"

// A bus shared by the devices bound to it.
class CDeviceBus : public shared_resource {
public:
    struct Registers {
        volatile uint32_t control;
        volatile uint32_t data;
    };

    // Nothing to set up in the emulator.
    void Init() {}
    Registers* GetRegisters() const { return registers_; }

private:
    Registers* registers_ = nullptr;
};

class serial_device : public shared_resource {
public:
    virtual ~serial_device() = default;
    virtual void Init() = 0;
    virtual uint32_t WriteByte(uint8_t value) = 0;
    virtual uint32_t ReadByte() = 0;
    virtual void Select() = 0;
    virtual void Release() = 0;
};

// A port driven through a data word and a status byte.
class SSP_device : public serial_device {
public:
    struct Registers {
        volatile uint32_t data;
        volatile uint8_t status;
    };
    // Status bit: a transfer is still running.
    static constexpr uint8_t kBusy = 0x10;

    explicit SSP_device(Registers* registers) : registers_(registers) {}

    uint32_t WriteByte(uint8_t value) override;
    uint32_t ReadByte() override;

protected:
    void WaitReady() const;

    Registers* registers_;
};

// The first port: selecting and releasing a device take no pin here.
class SSP_1 : public SSP_device {
public:
    SSP_1();
    void Init() override {}
    void Select() override {}
    void Release() override {}
};

extern CDeviceBus g_deviceBus;
// Built with the device layer; nothing talks through it.
extern SSP_1 g_ssp1;
