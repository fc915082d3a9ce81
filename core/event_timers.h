#pragma once
// The ten event timers: each turns an event of one channel or output into a
// delayed or extended signal, object 475 + k of the output conditions.
#include <cstdint>

#include "core/config_records.h"
#include "core/date_time.h"
#include "core/flags.h"

// Run-time state of one timer. Counts scan passes of 100 ms.
class EventTimer {
public:
    static constexpr uint8_t kRunning = 0x01;
    static constexpr uint8_t kOutputOn = 0x02;
    static constexpr uint8_t kNewEvent = 0x04;  // came on since the last output pass
    static constexpr uint8_t kModeBits = 0x78;  // 8 << started mode

    bool IsRunning() const { return m_flags.Test(kRunning); }
    bool IsOutputOn() const { return m_flags.Test(kOutputOn); }
    bool HasNewEvent() const { return m_flags.Test(kNewEvent); }
    // The mode it was last started with; a timer without a mode bit reads 3.
    int GetStartedMode() const;
    uint16_t GetCountdown() const { return m_countdown; }
    uint8_t GetFlags() const { return m_flags.Get(); }
    // When the output last came on; unset while the clock was not valid.
    const PackedTime& GetOutputTime() const { return m_outputTime; }

    // Flags cleared; the outputs are evaluated again.
    void Reset();
    // Loads the count-down; modes 2 and 3 switch the output on at once.
    void Start(const EventTimerConfig& config);
    // One scan pass.
    void Tick();
    // The output pass has seen the output: a single-pass pulse ends, others
    // only lose the new-event bit. Returns whether anything was taken.
    bool TakeOutputPass();

private:
    void SwitchOutputOn();

    uint16_t m_countdown = 0;
    FlagByte m_flags;
    PackedTime m_outputTime = PackedTime::Unset();
    [[maybe_unused]] uint8_t m_unused = 0;
};

extern EventTimer g_eventTimers[kEventTimerCount];

// Once per scan pass, before the evaluated channels.
void TickEventTimers();

// An event of an object begins or ends. object: flat channel number 0-339 or
// 340 + output; -1 (0xFFFF) is the configuration apply's event. code: 0 LL,
// 1 L, 2 H, 3 HH of an analog channel; 4 a discrete channel or an output.
void TimersOnEvent(int object, bool begins, int code);

// Object 475 + k of the output conditions: timer k's output is on. False for
// a k outside 0-9.
bool IsEventTimerActive(int k);
// Timer k's output came on since the last output pass.
bool IsEventTimerNew(int k);
// When timer k's output last came on (unset for a k outside 0-9).
PackedTime GetEventTimerOutputTime(int k);
// End of each output pass: the timers whose new output the pass has seen.
void TakeEventTimerOutputs();
