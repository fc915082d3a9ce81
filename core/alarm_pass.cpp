/*
 * Turns measured values, two-state inputs and state codes into alarm states, and these into relay
 * indicators and a sound level. RunAlarmPass drives each scan: it reads the front keys, checks the
 * measured channels and then the formula evaluators, adds their states to one Indication together
 * with the external channels, and writes the totals out last. A change of state updates the status
 * byte, the event timers and the journal together. SetStateFromCode makes similar transitions
 * straight from a code. The acknowledge, event-age and profile-trigger functions work on the same
 * channel objects.
 */
#include "core/alarm_pass.h"

#include "core/alarm_groups.h"
#include "core/annunciator.h"
#include "core/config_records.h"
#include "core/display_interface.h"
#include "core/event_journal.h"
#include "core/indicators.h"
#include "core/input_channels.h"
#include "core/input_hooks.h"
#include "core/journal_events.h"
#include "core/keypad.h"
#include "core/status_bytes.h"

namespace {

// Event-timer kinds of a channel event.
enum TimerKind : int { kTimerLL = 0, kTimerL = 1, kTimerH = 2, kTimerHH = 3, kTimerDiscrete = 4 };

uint32_t FlatOf(CChannelRef ref) { return static_cast<uint32_t>(ref.GetFlatIndex()); }

void Journal(bool journalOff, uint32_t type, CChannelRef ref, uint32_t object) {
    if (!journalOff) CEventJournal::LogEvent(type, FlatOf(ref), object);
}

void Timers(CChannelRef ref, bool begins, int kind) { NotifyEventTimers(ref.GetFlatIndex(), begins, kind); }

bool ActiveLow(const CAbstractInput& o) { return o.IsActive() && !o.IsHighAlarm(); }
bool ActiveHigh(const CAbstractInput& o) { return o.IsActive() && o.IsHighAlarm(); }

// ---------------------------------------------------------------------------
// Analog limits

// Current state: 0 normal, 1 L, 2 LL, 3 H, 4 HH.
int CurrentState(const CAbstractInput& o) {
    if (!o.IsActive()) return 0;
    return (o.IsHighAlarm() ? 3 : 1) + (o.IsOuterAlarm() ? 1 : 0);
}

void ReturnToNormal(CAnalogInput& o, const ChannelConfig& rec, CChannelRef ref) {
    if (!o.IsActive()) {
        o.ClearStatusBits(kStatusDelay);
        return;
    }
    o.LoadDelay(false, rec);
    if (!o.IsDelayDue()) return;
    const bool high = o.IsHighAlarm();
    if (o.IsOuterAlarm()) Timers(ref, false, high ? kTimerHH : kTimerLL);
    // A latched channel holds until silenced, on its warning limit when it
    // has one; without one the latch cannot hold.
    if (rec.IsLatching() && !o.IsSilenced() && rec.IsLimitEnabled(high ? kLimitH : kLimitL)) {
        if (o.IsOuterAlarm()) {
            o.ClearStatusBits(kStatusOuter);
            o.StampStateChange();
        }
        return;
    }
    Timers(ref, false, high ? kTimerH : kTimerL);
    Journal(rec.IsJournalOff(), kEventBackToNormal, ref, 0);
    o.Deactivate(ref, rec);
}

// Enters LL through the on-delay. An L warning is raised in place, its L timer not ended; only an
// active high side is first sent through ReturnToNormal. Object 0 in the journal marks the low
// side, 1 the high side.
void EnterLowAlarm(CAnalogInput& o, const ChannelConfig& rec, CChannelRef ref) {
    if (ActiveLow(o) && o.IsOuterAlarm()) {
        o.ClearStatusBits(kStatusDelay);
        return;
    }
    o.LoadDelay(true, rec);
    if (!o.IsDelayDue()) return;
    if (ActiveHigh(o)) ReturnToNormal(o, rec, ref);
    o.Activate(ref, rec);
    o.SetStatusBits(kStatusOuter);
    Journal(rec.IsJournalOff(), kEventAlarm, ref, 0);
    Timers(ref, true, kTimerLL);
}

void EnterHighAlarm(CAnalogInput& o, const ChannelConfig& rec, CChannelRef ref) {
    if (ActiveHigh(o) && o.IsOuterAlarm()) {
        o.ClearStatusBits(kStatusDelay);
        return;
    }
    o.LoadDelay(true, rec);
    if (!o.IsDelayDue()) return;
    // An H warning is raised to HH without passing through normal. For a channel that is not
    // active the call does no more than clear the delay bit.
    if (!ActiveHigh(o)) ReturnToNormal(o, rec, ref);
    o.Activate(ref, rec);
    Journal(rec.IsJournalOff(), kEventAlarm, ref, 1);
    o.SetStatusBits(kStatusOuter | kStatusHigh);
    Timers(ref, true, kTimerHH);
}

// The warning of one side: from the alarm limit of that side it drops back
// through the off-delay, from normal or the other side it begins through
// the on-delay.
void EnterWarning(CAnalogInput& o, const ChannelConfig& rec, CChannelRef ref, bool high) {
    if (high ? ActiveHigh(o) : ActiveLow(o)) {
        if (o.IsOuterAlarm()) {
            Timers(ref, false, high ? kTimerHH : kTimerLL);
            o.LoadDelay(false, rec);
            if (o.IsDelayDue()) {
                o.ClearStatusBits(kStatusOuter | kStatusDelay);
                o.StampStateChange();
            }
        } else {
            o.ClearStatusBits(kStatusDelay);
        }
        return;
    }
    o.LoadDelay(true, rec);
    if (!o.IsDelayDue()) return;
    if (o.IsActive()) ReturnToNormal(o, rec, ref);
    o.Activate(ref, rec);
    if (high) o.SetStatusBits(kStatusHigh);
    Journal(rec.IsJournalOff(), kEventWarning, ref, high ? 1 : 0);
    Timers(ref, true, high ? kTimerH : kTimerL);
}

// The outer limits are tested before the warning limits, so a value beyond both ends in the alarm.
// The hysteresis only keeps a side already active and never begins one. With HH 90, H 80 and
// hysteresis 2, a channel in HH stays there at 89 (89 + 2 > 90), drops to the warning at 88
// through the off-delay, keeps the warning at 79 and heads for normal at 78. In configuration mode
// or with a fault the state stays as it was.
void CheckAnalogLimits(CAnalogInput& o, const ChannelConfig& rec, CChannelRef ref) {
    if (IsConfigurationMode() || o.HasFault()) return;
    const float v = NarrowToFloat(o.GetStoredValue());
    const float h = o.GetHysteresis();
    const int c = CurrentState(o);
    int hold = 0;

    if (rec.IsLimitEnabled(kLimitLL)) {
        const float ll = rec.GetLimit(kLimitLL);
        if (ll > v) return EnterLowAlarm(o, rec, ref);
        if (ll > v - h && c == 2) hold = 1;
    }
    if (rec.IsLimitEnabled(kLimitHH)) {
        const float hh = rec.GetLimit(kLimitHH);
        if (v > hh) return EnterHighAlarm(o, rec, ref);
        if (v + h > hh && c == 4) hold = 4;
    }
    if (rec.IsLimitEnabled(kLimitL)) {
        const float l = rec.GetLimit(kLimitL);
        if (l > v) return hold == 1 ? EnterLowAlarm(o, rec, ref) : EnterWarning(o, rec, ref, false);
        // c < 3 also lets a normal channel through; the test of c at the end discards that hold,
        // so the band cannot start a warning.
        if (l > v - h && c < 3) hold = 2;
    }
    if (rec.IsLimitEnabled(kLimitH)) {
        const float hl = rec.GetLimit(kLimitH);
        if (v > hl) return hold == 4 ? EnterHighAlarm(o, rec, ref) : EnterWarning(o, rec, ref, true);
        if (v + h > hl && c > 2) hold = 3;
    }
    // Reached when no enabled limit is exceeded. With HH 90 as the only limit and hysteresis 2, a
    // channel in HH at 89 arrives here with hold 4 and stays in HH.
    if (hold != 0 && c != 0) {
        switch (hold) {
        case 1: return EnterLowAlarm(o, rec, ref);
        case 2: return EnterWarning(o, rec, ref, false);
        case 3: return EnterWarning(o, rec, ref, true);
        default: return EnterHighAlarm(o, rec, ref);
        }
    }
    ReturnToNormal(o, rec, ref);
}

// ---------------------------------------------------------------------------
// Two-state channels

void CheckDiscreteState(CInput& o, const DiscreteInputConfig& rec, CChannelRef ref) {
    if (IsConfigurationMode() || o.HasFault()) return;
    if (!rec.IsEnabled()) {
        o.SetStatusFlags(kStatusNotInUse);
        return;
    }
    // An inverted input is on while its raw state is false, as false != true.
    const bool on = o.GetRawState() != rec.IsInverted();
    if (on) {
        if (o.IsActive()) {
            o.ClearStatusBits(kStatusDelay);
            return;
        }
        o.LoadDelay(true, rec);
        if (o.IsDelayDue()) o.Activate(ref, rec);
    } else {
        if (!o.IsActive()) {
            o.ClearStatusBits(kStatusDelay);
            return;
        }
        o.LoadDelay(false, rec);
        if (!o.IsDelayDue()) return;
        // A latched input stays active after the off-delay until it has been silenced; the test is
        // repeated on each pass that finds it off.
        if (rec.IsLatching() && !o.IsSilenced()) return;
        o.Deactivate(ref, rec);
    }
}

// Front keys 13, 14 and 15 may stand in for discrete inputs 7, 6 and 5 of
// group 3. A key that is up writes nothing.
void ReadFrontKeys() {
    const CommonConfig& cc = g_commonConfig;
    struct FrontKey {
        bool wired;
        bool latching;
        int code;
        uint32_t channel;
    };
    const FrontKey keys[3] = {
        {cc.IsKey13Input(), cc.IsKey13Latching(), 13, 7},
        {cc.IsKey14Input(), cc.IsKey14Latching(), 14, 6},
        {cc.IsKey15Used() && cc.IsKey15Input(), cc.IsKey15Latching(), 15, 5},
    };
    for (const FrontKey& key : keys) {
        if (!key.wired) continue;
        const bool state = key.latching ? g_keypad.GetToggleState(key.code) != 0 : g_keypad.IsKeyDown(key.code);
        if (!state) continue;
        // The value that counts as on is written: false for an inverted input, since
        // CheckDiscreteState compares the raw state with the inversion.
        if (CAbstractInput* object = GetInputObject(CChannelRef(3, key.channel)))
            object->SetDiscreteState(!g_discreteConfigs[key.channel].IsInverted());
    }
}

// ---------------------------------------------------------------------------
// Indication

struct Indication {
    bool anyFault = false;
    uint8_t active = 0;   // one bit per relay
    uint8_t alarm = 0;
    uint8_t warning = 0;
    int maxLevel = 0;

    void Add(const CAbstractInput& o, unsigned relay) {
        if (o.HasFault()) anyFault = true;
        const int level = Accumulate(o, relay);
        if (level > maxLevel) maxLevel = level;
    }

    // Sets the relay bits and returns the sound level. Relay 2 sets bit 0x04; kNoRelay sets no
    // bit, yet the channel can still sound. A silenced channel keeps only its active bit; an
    // acknowledged one keeps its alarm or warning bit but returns 0. An active fault sets no relay
    // bits, yet it sounds even when signalling is off.
    int Accumulate(const CAbstractInput& o, unsigned relay) {
        if (!o.IsActive()) return 0;
        const bool fault = o.HasFault();
        if (!o.IsAlarmSignalled() && !fault) return 0;
        const uint8_t b = relay < 4 ? static_cast<uint8_t>(1u << relay) : 0;
        if (!fault) active |= b;
        if (o.IsSilenced()) return 0;
        if (!fault) {
            if (o.IsOuterAlarm()) alarm |= b;
            else warning |= b;
        }
        if (o.IsAcknowledged()) return 0;
        return o.IsOuterAlarm() ? 4 : 3;
    }
};

constexpr unsigned kNoRelay = 4;

}  // namespace

// ---------------------------------------------------------------------------
// Activation of measured and evaluated channels

void CInput::Activate(CChannelRef ref, const ChannelConfigBase& config) {
    const bool signallingOff = config.IsSignallingOff();
    SetActiveState(ref, signallingOff);
    if (config.GetJumpMode() != 0 && !signallingOff && !IsAcknowledgeKey(ref))
        RequestDisplayJump(config.GetJumpMode(), config.GetJumpObject());
}

void CInput::Deactivate(CChannelRef, const ChannelConfigBase&) {
    // Only the raw state bit survives, so the acknowledged and silenced marks do not carry over
    // into the next activation.
    m_status = m_status.Get() & kStatusRawState;
    StampStateChange();
}

void CDscInput::Activate(CChannelRef ref, const ChannelConfigBase& config) {
    CInput::Activate(ref, config);
    Timers(ref, true, kTimerDiscrete);
    const DiscreteInputConfig* rec = GetDiscreteConfig(ref);
    if (!rec) return;
    if (rec->DrivesRunStatus()) SetStatus(g_runStatus, kRunEquipmentRunning);
    if (rec->IsAcknowledgeKey()) {
        m_status = (m_status.Get() & kStatusRawState) | 0xE6u;
        const uint8_t group = rec->GetAlarmGroup();
        // Output groups count from 1 here and alarm groups from 0: group 0 acknowledges the
        // outputs of group 1 and uses g_alarmGroups[0].
        AcknowledgeGroupOutputs(group + 1);
        g_alarmGroups[group].Acknowledge(group);
        Journal(rec->IsJournalOff(), kEventWarning, ref, 0);
        return;
    }
    const uint8_t kind = rec->GetAlarmKind();
    // Side and severity must be in the status before the journal call, which reads IsHighAlarm().
    // Kind HH sets both bits and logs an alarm with object 1; kind L sets neither and logs a
    // warning with object 0.
    if (kind == kLimitH || kind == kLimitHH) m_status.Set(kStatusHigh);
    if (kind == kLimitHH || kind == kLimitLL) m_status.Set(kStatusOuter);
    Journal(rec->IsJournalOff(), (kind == kLimitLL || kind == kLimitHH) ? kEventAlarm : kEventWarning, ref, IsHighAlarm() ? 1 : 0);
}

void CDscInput::Deactivate(CChannelRef ref, const ChannelConfigBase& config) {
    CInput::Deactivate(ref, config);
    Timers(ref, false, kTimerDiscrete);
    const DiscreteInputConfig* rec = GetDiscreteConfig(ref);
    if (!rec) return;
    if (rec->DrivesRunStatus()) ClearStatus(g_runStatus, kRunEquipmentRunning);
    // Letting the key go cancels a running hold, but an acknowledge already reached stays. The key
    // writes no back-to-normal entry.
    if (rec->IsAcknowledgeKey()) g_alarmGroups[rec->GetAlarmGroup()].Release();
    else Journal(rec->IsJournalOff(), kEventBackToNormal, ref, 0);
}

// ---------------------------------------------------------------------------
// Network channel states

void CAbstractInput::SetStateFromCode(uint8_t code, CChannelRef ref) {
    if (!IsEnabled(ref)) {
        m_status = kStatusNotInUse | kStatusNoValue;
        return;
    }
    if (code == kStateNotInUse) code = 0;
    const bool alarm = (code & 0x0F) == 0x0F;
    const bool fault = (code & 0x4F) == 0x4B;
    const bool active = (code & 0x4F) != 0;
    const bool high = (code & 0x80) != 0;
    const uint8_t flags = GetConfigByte(ref, 10);
    const bool journalOff = (flags & 0x01) != 0;
    const bool signallingOff = (flags & 0x10) != 0;

    if (m_status.Test(kStatusNoValue)) {
        m_status.Clear(kStatusNoValue);
        SetStatus(g_runStatus, kRunOutputsChanged);
    }
    if (fault) {
        // A repeated fault code changes nothing. BeginFault runs only when no other fault bit was
        // set, so one fault begins once.
        if (m_status.Test(kStatusSensorFault)) return;
        if (!m_status.Test(kStatusFaultMask)) BeginFault(ref);
        m_status.Set(kStatusSensorFault | kStatusActive);
        return;
    }
    if (HasFault()) {
        Journal(journalOff, kEventFaultCleared, ref, 0);
        // With the status at 0 the code below sees an inactive channel, so a state that outlasted
        // the fault is entered and journalled again.
        m_status = 0;
        StampStateChange();
    }
    if (active && alarm) {
        if (!high) {
            if (ActiveLow(*this) && IsOuterAlarm()) return;
            SetActiveState(ref, signallingOff);
            Journal(journalOff, kEventAlarm, ref, 0);
            m_status.Set(kStatusOuter);
            Timers(ref, true, kTimerLL);
        } else {
            if (ActiveHigh(*this) && IsOuterAlarm()) return;
            SetActiveState(ref, signallingOff);
            Journal(journalOff, kEventAlarm, ref, 1);
            m_status.Set(kStatusOuter | kStatusHigh);
            Timers(ref, true, kTimerHH);
        }
    } else if (active) {
        // On the same side, going from 0x8F to 0x81 clears the outer bit and ends the HH timer
        // without a new journal entry. From normal or the other side a new warning begins below.
        if (high ? ActiveHigh(*this) : ActiveLow(*this)) {
            if (IsOuterAlarm()) {
                m_status.Clear(kStatusOuter);
                Timers(ref, false, high ? kTimerHH : kTimerLL);
                StampStateChange();
            }
            return;
        }
        SetActiveState(ref, signallingOff);
        if (high) m_status.Set(kStatusHigh);
        Journal(journalOff, kEventWarning, ref, high ? 1 : 0);
        Timers(ref, true, high ? kTimerH : kTimerL);
    } else if (IsActive()) {
        const bool wasHigh = IsHighAlarm();
        if (IsOuterAlarm()) Timers(ref, false, wasHigh ? kTimerHH : kTimerLL);
        Timers(ref, false, wasHigh ? kTimerH : kTimerL);
        Journal(journalOff, kEventBackToNormal, ref, 0);
        m_status = m_status.Get() & kStatusRawState;
        StampStateChange();
    }
}

// ---------------------------------------------------------------------------

bool RunProfileTriggers(unsigned object) {
    // Triggers are stored as object + 1 and compared in their low 12 bits, so 0 there matches no
    // object: output 0 is object 340 and has trigger 341.
    const unsigned trigger = object + 1;
    bool changed = false;
    for (unsigned i = 0; i < kEvaluatorCount; ++i) {
        const EvalConfig& config = g_evalConfigs[i];
        if (config.GetKind() != EvalConfig::kProfile) continue;
        CEval* eval = GetEvaluatorObject(i);
        // The record may have changed kind since the last apply.
        if (!eval || eval->GetTypeCode() != kTypeProfile) continue;
        CTaskEval* profile = static_cast<CTaskEval*>(eval);
        const CChannelRef ref(kCalculatedGroup, i);
        if ((config.GetStartTrigger() & 0x0FFFu) == trigger) {
            NotifyLoopsOfProfile(i, true);
            // Start stands on the left of || so that it runs for every matching profile, even when
            // an earlier one already set changed.
            changed = profile->Start(ref) || changed;
        } else if ((config.GetStopTrigger() & 0x0FFFu) == trigger) {
            NotifyLoopsOfProfile(i, false);
            profile->Stop(ref);
            changed = true;
        }
    }
    return changed;
}

void AcknowledgeInputAlarms(int count) {
    if (count > kFlatChannelCount) count = kFlatChannelCount;
    bool any = false;
    for (int flat = 0; flat < count; ++flat) {
        CAbstractInput* o = GetInputObject(CChannelRef::FromFlatIndex(flat));
        if (o && o->IsActive() && !o->IsAcknowledged()) {
            o->SetStatusBits(kStatusAcknowledged);
            any = true;
        }
    }
    // New alarms are marked first: with A acknowledged and B new, this press marks only B, and the
    // next one silences both.
    if (any) return;
    for (int flat = 0; flat < count; ++flat) {
        CAbstractInput* o = GetInputObject(CChannelRef::FromFlatIndex(flat));
        if (o && o->IsActive()) o->SetStatusBits(kStatusSilenced);
    }
}

bool GetAlarmEventType(CChannelRef ref, uint32_t& type) {
    const CAbstractInput* o = GetInputObject(ref);
    if (!o || (o->GetConfigByte(ref, 10) & 0x01) || o->IsAcknowledgeKey(ref) || o->TestStatus(kStatusNoValue))
        return false;
    // A fault outranks the limits. Activity is not tested: a channel in its normal state answers
    // kEventWarning.
    type = o->HasFault() ? kEventChannelFault : o->IsOuterAlarm() ? kEventAlarm : kEventWarning;
    return true;
}

uint16_t GetAlarmEventAge(CChannelRef ref) {
    uint32_t type = 0;
    if (!GetAlarmEventType(ref, type)) return 0xFFFF;
    int age = 0;
    // 0xFFFF stands for no event, so an age of 65535 or more is reported the same way; 65534 is
    // the largest age returned.
    if (!CEventJournal::FindEvent(type, kEventSearchedWith, FlatOf(ref), age) || age < 0 || age >= 0xFFFF) return 0xFFFF;
    return static_cast<uint16_t>(age);
}

void RunAlarmPass() {
    // This comes before the channel loop, so a pressed key is judged in the same pass.
    ReadFrontKeys();

    Indication ind;
    for (int flat = 0; flat < kFlatFirstCalculated; ++flat) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
        CAbstractInput* o = GetInputObject(ref);
        if (!o || o->IsOff()) continue;
        const ChannelConfigBase* head = GetChannelHead(ref);
        if (o->IsDiscrete(ref)) {
            CInput* input = o->AsInput();
            const DiscreteInputConfig* rec = GetDiscreteConfig(ref);
            if (input && rec) CheckDiscreteState(*input, *rec, ref);
        } else if (CAnalogInput* analog = o->AsAnalog()) {
            if (const ChannelConfig* rec = GetAnalogConfig(ref)) CheckAnalogLimits(*analog, *rec, ref);
        }
        // Added after its check, so the indication shows the state just reached. Faulted channels
        // get here too and set anyFault.
        ind.Add(*o, head ? head->GetRelayIndicator() : kNoRelay);
    }

    CountOperatingTime();

    for (unsigned j = 0; j < kEvaluatorCount; ++j) {
        const CChannelRef ref(kCalculatedGroup, j);
        CEval* o = GetEvaluatorObject(j);
        const EvalConfig& rec = g_evalConfigs[j];
        if (!o || o->IsOff() || rec.GetKind() != EvalConfig::kFormula) continue;
        CheckAnalogLimits(*o, rec, ref);
        ind.Add(*o, rec.GetRelayIndicator());
    }

    for (unsigned n = 0; n < kExternChannelCount; ++n) {
        const CAbstractInput* o = GetInputObject(CChannelRef(kExternalGroup, n));
        if (o && !o->IsOff()) ind.Add(*o, kNoRelay);
    }

    // This pass only withdraws the fault message, once no channel added above has a fault; it does
    // not raise it.
    if (!ind.anyFault) g_annunciator.Clear(CAnnunciator::kChannelFault);

    for (unsigned r = 0; r < 4; ++r) {
        const uint8_t bit = static_cast<uint8_t>(1u << r);
        const int element = kAlarmRelayElements[r];
        // The worst unsilenced state wins: relay 2 with a silenced HH alarm and an unsilenced H
        // warning gets kind 3, and kind 1 once both are silenced.
        if (ind.active & bit) g_ledPanel.SwitchOn(element, (ind.alarm & bit) ? 4 : (ind.warning & bit) ? 3 : 1, 0);
        else g_ledPanel.SwitchOff(element);
    }

    if (ind.maxLevel > 0) g_annunciator.SetSoundLevel(CAnnunciator::kChannelSound, ind.maxLevel);
    else g_annunciator.ClearSoundLevel(CAnnunciator::kChannelSound);
}
