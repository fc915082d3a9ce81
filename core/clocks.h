#pragma once
// Real-time clocks, the clock selector and the watchdog of the device layer.
// In the emulator the clock memory is plain memory and the external clock
// chip never answers.
#include <cstdint>

class CDateTime;
class CDeviceBus;

// Bit 0: the clock holds a valid time.
extern uint32_t g_clockStatus;
extern volatile uint8_t g_watchdogFeedRegister;

// Whether the controller's clock holds a valid time (clock status bit 0).
bool IsClockValid();
// Feeds the watchdog; called before every EEPROM piece and by long loops.
void FeedWatchdog();

// The on-chip clock: a current-time record and a power-fail record in clock
// memory, and a validity word that proves the memory holds the clock's data.
class CRT_Clock {
public:
    struct Record {
        int32_t second, minute, hour, day, weekday, dayOfYear, month, year;  // month 1-12
    };
    static constexpr uint32_t kValidityWord = 0x5A17C10Cu;

    virtual ~CRT_Clock() = default;
    virtual bool WriteTime(const CDateTime& dateTime, int which);
    // keep: the summer-time flag of g_now is kept rather than computed.
    virtual bool ReadTime(int which, bool keep = true);
    // At bring-up: the clock is valid when its memory carries the validity word.
    void CheckValidity() { valid_ = validityWord_ == kValidityWord ? 1 : 0; }
    bool IsValid() const { return valid_ != 0; }
    const Record& GetRecord(int which) const { return which == 1 ? powerFail_ : current_; }

protected:
    uint8_t valid_ = 0;
    Record current_{};
    Record powerFail_{};
    uint32_t validityWord_ = 0;
};

// The external serial clock chip; the emulated one never answers.
class CDallas : public CRT_Clock {
public:
    bool IsPresent() const { return false; }
    CDeviceBus* bus = nullptr;  // bound at bring-up
};

class CClockSelector {
public:
    void SelectClock();
    bool WriteClock(int which);
    bool ReadClock(int which, bool keep);
    void CommitTime(bool logIt);
    void RestoreAtPowerUp(bool keep);
    uint32_t GetTicks() const;
    CRT_Clock* GetActiveClock() const { return active_; }

private:
    CRT_Clock* active_ = nullptr;
    uint8_t flags_ = 0;
};

extern CRT_Clock g_rtClock;
extern CDallas g_dallasClock;
extern CClockSelector g_clockSelector;

// Hardware bring-up of the device layer.
void PreInitHardware();
void InitHardware();

// The network interface: its presence pin always reads high here, so it is
// never present and the network settings' address rows stay grey.
extern uint8_t g_networkPresent;
bool IsNetworkPresent();
