/*
 * Brings the device up and turns the configuration records into running state. StartDevice
 * prepares hardware, clocks and display, sets the power-up flag and calls ApplyConfiguration,
 * which also serves later configuration changes. Each apply first repairs the records in RAM
 * through PrepareConfiguration, then rebuilds channels, outputs, loops and archives from them. The
 * commit functions copy parts of the hardware working copy into the live record and write them to
 * the EEPROM.
 */
#include "core/startup.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/accounting_archive.h"
#include "core/clocks.h"
#include "core/control_loops.h"
#include "core/cycle_programs.h"
#include "core/date_time.h"
#include "core/display_interface.h"
#include "core/eeprom.h"
#include "core/event_journal.h"
#include "core/event_timers.h"
#include "core/general_settings.h"
#include "core/input_channels.h"
#include "core/annunciator.h"
#include "core/journal_events.h"
#include "core/config_image.h"
#include "core/state_reset.h"
#include "core/measurement_archive.h"
#include "core/output_pass.h"
#include "core/outputs.h"
#include "core/pulse_outputs.h"
#include "platform/clock.h"

namespace {

// The whole configuration area, from the first record to the end of the last.
constexpr uint32_t kConfigAreaSize = kImageBlocksEnd - kImageHeaderSize;

// False until the first apply, which only records the quiet state; later applies compare with it
// and log a change.
bool g_quietRemembered = false;
bool g_quietValue = false;

const StateReset kStateReset([] {
    g_quietRemembered = false;
    g_quietValue = false;
});

bool InList(uint8_t v, const uint8_t* list, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (list[i] == v) return true;
    }
    return false;
}

uint8_t Clamp(uint8_t v, uint8_t max) { return v > max ? max : v; }

// Range repair of every physical channel on an analog group, and only the
// first discrete channel keeps the flag that drives run status bit 0.
void CheckInputSettings() {
    bool runDriverSeen = false;
    for (CChannelRef ref = CChannelRef::FromFlatIndex(0); ref.IsValid() && ref.IsMeasured(); ref.Next()) {
        if (!ref.IsAnalog()) continue;
        const uint8_t kind = QueryChannelKind(ref, false);
        // Kinds above 3 have their range repaired, kind 1 has its run status flag checked, and the
        // other kinds are left as they are.
        if (kind > 3) {
            if (ChannelConfig* c = GetAnalogConfig(ref)) {
                float low = c->GetRangeLow(), high = c->GetRangeHigh();
                RepairRange(low, high);
                c->SetRangeLow(low);
                c->SetRangeHigh(high);
            }
        } else if (kind == 1) {
            // Kind 3 (a current input used as discrete) reads its discrete
            // flags from its analog record, where byte 18 is part of the
            // range: clearing a bit there would change the range.
            DiscreteInputConfig* d = GetDiscreteConfig(ref);
            if (d && d->DrivesRunStatus()) {
                // The flag stays with the first channel in flat index order; each later one that
                // has it loses it.
                if (runDriverSeen) d->SetDrivesRunStatus(false);
                runDriverSeen = true;
            }
        }
    }
}

}  // namespace

// Leaves low < high on return, changing only bounds that break this. An equal or reversed pair
// keeps low and gets a new high: 5 and 5 become 5 and 6, and 50 and 10 become 50 and 51.
void RepairRange(float& low, float& high) {
    // NaN bounds can't be ordered: give them a plain 0-100 range.
    if (std::isnan(low) || std::isnan(high)) {
        low = 0.0f;
        high = 100.0f;
        return;
    }
    if (low < high) return;
    // At low = 1e9 neighbouring floats are 64 apart, so adding 1 changes nothing and the next
    // float, 1000000064, becomes high.
    high = low + 1.0f;
    // For large magnitudes low + 1 rounds back to low: take the next float.
    if (!(high > low)) high = std::nextafter(low, std::numeric_limits<float>::infinity());
    if (!(high > low)) {  // low is the largest float
        // With low at infinity there is no float above it, so high stays infinite and low steps
        // down to the largest finite value.
        low = std::nextafter(high, -std::numeric_limits<float>::infinity());
    }
}

// Checks four bytes of two decimal digits each, in place. One bad byte clears the whole code to
// zeros and returns false.
bool CheckAccessCode(uint8_t* code) {
    if (!code) return false;
    for (int i = 0; i < 4; ++i) {
        // The low half must be at most 9, and 159 is 0x9F, which holds the high half to 9 as well:
        // 0x9A fails the first test and 0xA0 the second.
        if ((code[i] & 0x0F) > 9 || code[i] > 159) {
            std::memset(code, 0, 4);
            return false;
        }
    }
    return true;
}

// Without repair the first invalid byte ends the check with false and the record is untouched.
// With repair each invalid byte becomes 0 and the check goes on; the result is then false if
// anything was changed, although the record has been put right.
bool ValidateHardwareConfig(HardwareConfig& record, bool repair) {
    static const uint8_t kBoards[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 20, 21, 81, 82};
    static const uint8_t kModules[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 44, 48};
    uint8_t* b = reinterpret_cast<uint8_t*>(&record);
    bool ok = true;
    // Returns whether to go on, not whether the byte was valid: a repaired byte returns true and
    // is remembered in ok.
    auto check = [&](int i, bool valid) {
        if (valid) return true;
        if (!repair) return false;
        b[i] = 0;
        ok = false;
        return true;
    };
    for (int i = 0; i <= 2; ++i) {
        // The normalised code is only compared with the list; a valid byte keeps its stored form.
        if (!check(i, InList(NormaliseModuleCode(b[i]), kBoards, sizeof kBoards))) return false;
    }
    for (int i = 7; i <= 11; ++i) {
        if (!check(i, InList(NormaliseModuleCode(b[i]), kModules, sizeof kModules))) return false;
    }
    for (int i = 12; i <= 14; ++i) {
        if (!check(i, b[i] <= 1)) return false;
    }
    for (int i = 20; i <= 22; ++i) {
        if (!check(i, b[i] <= 2)) return false;
    }
    for (int i = 3; i <= 6; ++i) {
        if (!check(i, b[i] <= 6)) return false;
    }
    return ok;
}

void CheckSettings() {
    CheckInputSettings();

    for (EvalConfig& e : g_evalConfigs) {
        float low = e.GetRangeLow(), high = e.GetRangeHigh();
        RepairRange(low, high);
        e.SetRangeLow(low);
        e.SetRangeHigh(high);
        // Byte 43 is a formula length only in formula records; in a profile
        // it is the start trigger and in a table a step value.
        if ((e.GetKind() == 0 || e.GetKind() == 3) && e.GetFormulaLength() > 159) e.SetFormulaLength(0);
    }

    for (ArchiveChannelConfig& a : g_archiveConfigs) {
        float low = a.GetScaleLow(), high = a.GetScaleHigh();
        RepairRange(low, high);
        a.SetScaleLow(low);
        a.SetScaleHigh(high);
    }

    // Both counts are taken once here because checkLoop uses them for every auxiliary and main
    // loop.
    const unsigned analogOutputs = CountAnalogOutputs();
    const unsigned pwmOutputs = CountPwmOutputs();
    auto checkLoop = [&](LoopConfig& l) {
        float low = l.GetOutputLow(), high = l.GetOutputHigh();
        if (std::isnan(low) || low < 0) low = 0;
        if (low > 100) low = 100;
        if (std::isnan(high) || high < 0) high = 0;
        if (high > 100) high = 100;
        // This also catches limits that clamping made equal: 120 and 150 both become 100, and the
        // loop gets the full 0 to 100.
        if (!(low < high)) {
            low = 0;
            high = 100;
        }
        l.SetOutputLow(low);
        l.SetOutputHigh(high);
        for (unsigned n = 0; n < 2; ++n) {
            // The negated comparisons here and below are deliberate in effect: NaN fails every
            // comparison, so it is replaced too, which a plain "less than" test would let through.
            if (!(l.GetProportionalFactor(n) >= 0)) l.SetProportionalFactor(n, 0);
            if (!(l.GetIntegralTime(n) >= 0.1f)) l.SetIntegralTime(n, 0.1f);
            if (!(l.GetDerivativeFactor(n) >= 0)) l.SetDerivativeFactor(n, 0);
        }
        // The pulse period is 360000 / rate ticks: a rate below 1 would divide by zero.
        if (!(l.GetPulsesPerHour() >= 1.0f)) l.SetPulsesPerHour(1.0f);
        // Without current outputs a loop must use discrete ones, even if there are no pulse-width
        // outputs either. Its own choice survives only when both kinds exist.
        if (analogOutputs == 0) l.SetDiscreteOutputs(true);
        else if (pwmOutputs == 0) l.SetDiscreteOutputs(false);
    };
    for (LoopConfig& l : g_auxLoopConfigs) checkLoop(l);
    for (MainLoopConfig& l : g_mainLoopConfigs) {
        checkLoop(l);
        if (!(l.GetAltProportionalFactor() >= 0)) l.SetAltProportionalFactor(0);
        if (!(l.GetAltIntegralTime() >= 0.1f)) l.SetAltIntegralTime(0.1f);
    }

    g_cyclePrograms[0].MakeIdle();

    // The group counts size loops over fixed tables and picture buffers.
    CommonConfig& c = g_commonConfig;
    // Large schemes halve the number allowed.
    const uint8_t schemeMax = c.HasLargeMnemoSchemes() ? kMnemoSchemeCount / 2 : kMnemoSchemeCount;
    c.SetMnemoSchemeCount(Clamp(c.GetMnemoSchemeCount(), schemeMax));
    c.SetTrendGroupCount(Clamp(c.GetTrendGroupCount(), kTrendGroupCount));
    c.SetBarGroupCount(Clamp(c.GetBarGroupCount(), kBarGroupCount));
    c.SetGridScreenCount(Clamp(c.GetGridScreenCount(), kGridScreenCount));
}

// Returns false when the hardware record needed a repair; the other repairs are not reported. The
// working copy is taken first, so it keeps the hardware record as it was before that repair.
bool PrepareConfiguration(bool checkSettings) {
    std::memcpy(&g_hardwareWorkingCopy, &g_hardwareConfig, sizeof g_hardwareConfig);
    if (checkSettings) CheckSettings();
    uint8_t* common = reinterpret_cast<uint8_t*>(&g_commonConfig);
    if (common[0] > 30) common[0] = 0;
    if (g_deviceAddress[0] == 0) {
        static const uint8_t kDefault[4] = {192, 168, 0, 172};
        std::memcpy(g_deviceAddress, kDefault, 4);
        // The default address is also stored in the EEPROM, unlike the other repairs made here,
        // which change RAM only.
        WriteEeprom(GetConfigRecordAddress(g_deviceAddress), 4, g_deviceAddress);
    }
    for (unsigned level = 1; level <= 3; ++level) CheckAccessCode(g_commonConfig.GetAccessCode(level));
    return ValidateHardwareConfig(g_hardwareConfig, true);
}

// Takes over bytes 0 to 6 of the working copy; CommitModuleConfig takes the rest from byte 7, so
// together they cover the record without overlap.
void CommitHardwareConfig() {
    std::memcpy(&g_hardwareConfig, &g_hardwareWorkingCopy, 7);
    WriteEeprom(GetConfigRecordAddress(&g_hardwareConfig), 7, &g_hardwareConfig);
    UpdateLoopsStoppedFlag();
}

void CommitModuleConfig() {
    constexpr uint32_t kFirst = 7;
    constexpr uint32_t kLength = sizeof(HardwareConfig) - kFirst;
    uint8_t* modules = reinterpret_cast<uint8_t*>(&g_hardwareConfig) + kFirst;
    std::memcpy(modules, reinterpret_cast<const uint8_t*>(&g_hardwareWorkingCopy) + kFirst, kLength);
    // The address is looked up for the pointer within the record, so the write begins at byte 7
    // and leaves the first seven bytes in the EEPROM alone.
    WriteEeprom(GetConfigRecordAddress(modules), kLength, modules);
}

// One write covers all records, so they must lie in memory from g_inputConfigs on without gaps, in
// the same layout as the stored image.
void WriteConfigToEeprom() {
    // Refused by the EEPROM: the records are kept in RAM only.
    WriteEeprom(GetConfigRecordAddress(&g_inputConfigs[0]), kConfigAreaSize, &g_inputConfigs[0]);
}

void ApplyConfiguration() {
    SetStatus(g_configStatus, kConfigApplyRunning);
    ClearStatus(g_runStatus, kRunConfigurationMode);
    SetStatus(g_runStatus, kRunOutputsChanged);
    // Read once and handed to the rebuild steps, so all of them agree on whether this is a
    // power-up or a change on a running device.
    const bool powerUp = IsStatusSet(g_configStatus, kConfigPowerUp);
    if (!powerUp) ShowApplyProgress();

    // The repairs must come before the rebuilds below, which work from the repaired records. The
    // result is not used: a repaired hardware record does not stop the apply.
    PrepareConfiguration(true);
    WakeDisplayBacklight();
    UpdateDisplayBacklight();

    RebuildChannelObjects(powerUp);
    RebuildOutputs(powerUp);
    BindAnalogOutputs();
    UpdateOutputs();
    StepPulseOutputs();
    InitAllLoops(powerUp);
    InitArchive(powerUp);
    RestoreAccountingArchive(powerUp);

    // An apply that is neither a power-up nor a change of program settings leaves the current
    // program selected. Otherwise program 0 is chosen, which CheckSettings has just made idle.
    if (powerUp || IsStatusSet(g_changeStatus, kChangeProgramSettings)) {
        ClearStatus(g_changeStatus, kChangeProgramSettings);
        g_cycleControl.SwitchTo(0);
    }

    LoadMnemoPictures();
    AllocateMnemoTrends();
    TimersOnEvent(-1, false, 4);

    ClearStatus(g_configStatus, kConfigApplyRunning);
    g_annunciator.UpdateLeds();

    const bool quiet = IsQuiet();
    if (!g_quietRemembered) {
        g_quietRemembered = true;
        g_quietValue = quiet;
    } else if (quiet != g_quietValue) {
        g_quietValue = quiet;
        CEventJournal::LogEvent(kEventSystem, quiet ? kSystemQuietOn : kSystemQuietOff, 0);
    }

    // The power-up flag is cleared last, so it is still set while the start screen is shown, and
    // the next apply counts as a change on a running device.
    if (IsStatusSet(g_configStatus, kConfigPowerUp)) ShowStartScreen();
    ClearStatus(g_configStatus, kConfigPowerUp);
}

void StartDevice() {
    PreInitHardware();
    InitHardware();
    const platform::LocalDateTime t = platform::LocalTime();
    g_now.Set(t.year, t.month - 1, t.day, t.hour, t.minute, t.second, t.millisecond / 10, true);
    g_clockSelector.WriteClock(0);
    g_clockSelector.WriteClock(1);
    g_clockSelector.RestoreAtPowerUp(true);
    StartDisplay();
    // Must be set before the apply, which reads the flag to choose power-up handling.
    SetStatus(g_configStatus, kConfigPowerUp);
    ApplyConfiguration();
}
