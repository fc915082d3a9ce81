#include "core/output_pass.h"

#include <array>
#include <cstring>

#include "core/alarm_groups.h"
#include "core/alarm_pass.h"
#include "core/channel_ref.h"
#include "core/cycle_programs.h"
#include "core/display_interface.h"
#include "core/event_journal.h"
#include "core/event_timers.h"
#include "core/firmware_tick.h"
#include "core/input_channels.h"
#include "core/input_hooks.h"
#include "core/journal_events.h"
#include "core/output_logic.h"
#include "core/outputs.h"
#include "core/pulse_outputs.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"

namespace {

EventMask g_stateBits;
EventMask g_blockingStateBits;
EventMask g_newEventBits;
EventMask g_causeBits;

const StateReset kStateReset([] {
    Renew(g_stateBits);
    Renew(g_blockingStateBits);
    Renew(g_newEventBits);
    Renew(g_causeBits);
});

int OutputMaskBit(unsigned k) { return kFlatFirstOutput + static_cast<int>(k) + 604; }
int TimerMaskBit(unsigned k) { return kFlatFirstTimer + static_cast<int>(k) + 604; }

// ---------------------------------------------------------------------------
// Bitmaps

// Adds the bits of one channel at mask bit m. A position of four bits takes
// the alarm sides of an analog channel; a single bit only an active state.
void AddChannel(CChannelRef ref, int flat, int m, bool singleBit) {
    const int participant = GetProgramParticipantState(flat);
    if (participant == 2) return;
    CAbstractInput* input = GetInputObject(ref);
    if (!input || input->IsExcludedFromOutputs()) return;

    int bits[2];
    int count = 0;
    if (input->IsActive() && !input->HasFault()) {
        if (singleBit || input->IsDiscrete(ref) || input->IsStatusSignal(ref)) {
            bits[count++] = m;
        } else if (input->IsHighAlarm()) {
            bits[count++] = m + 2;
            if (input->IsOuterAlarm()) bits[count++] = m + 3;
        } else {
            bits[count++] = m + 1;
            if (input->IsOuterAlarm()) bits[count++] = m;
        }
    }
    if (input->TestStatus(kStatusOnset)) {
        for (int i = 0; i < count; ++i) g_newEventBits.Set(static_cast<unsigned>(bits[i]));
        input->ClearStatusBits(kStatusOnset);
    }
    for (int i = 0; i < count; ++i) {
        g_stateBits.Set(static_cast<unsigned>(bits[i]));
        if (participant <= 0) g_blockingStateBits.Set(static_cast<unsigned>(bits[i]));
    }
}

void BuildBitmaps() {
    g_stateBits.Clear();
    g_blockingStateBits.Clear();
    g_newEventBits.Clear();

    for (uint32_t group = 0; group < kCalculatedGroup; ++group) {
        const CChannelRef first(group, 0);
        const uint32_t size = first.GetGroupSize();
        const bool analogSlot = first.IsAnalog();
        for (uint32_t n = 0; n < (analogSlot ? 8u : size); ++n) {
            const CChannelRef ref(group, n);
            const int flat = ref.GetFlatIndex();
            const int m = GetChannelMaskBit(flat);
            AddChannel(ref, flat, m, !analogSlot);
            if (!analogSlot) continue;
            // A discrete module in an analog slot: channel n + 8 is the
            // second bit of the position, where the group has such a channel.
            const CAbstractInput* input = GetInputObject(ref);
            if (input && input->IsDiscrete(ref) && n + 8 < size) {
                const CChannelRef companion(group, n + 8);
                AddChannel(companion, companion.GetFlatIndex(), m + 1, true);
            }
        }
    }
    for (int flat = kFlatFirstCalculated; flat < kFlatChannelCount; ++flat)
        AddChannel(CChannelRef::FromFlatIndex(flat), flat, GetChannelMaskBit(flat), false);

    for (unsigned k = 0; k < kOutputCount; ++k) {
        COutput* output = GetOutput(k);
        if (!output->IsOn()) continue;
        const auto bit = static_cast<unsigned>(OutputMaskBit(k));
        g_stateBits.Set(bit);
        g_blockingStateBits.Set(bit);
        if (output->TestStatus(kOutputSwitchedOn)) {
            g_newEventBits.Set(bit);
            output->ClearStatusBits(kOutputSwitchedOn);
        }
    }
    for (unsigned k = 0; k < kEventTimerCount; ++k) {
        if (!IsEventTimerActive(static_cast<int>(k))) continue;
        const auto bit = static_cast<unsigned>(TimerMaskBit(k));
        g_stateBits.Set(bit);
        g_blockingStateBits.Set(bit);
        if (IsEventTimerNew(static_cast<int>(k))) g_newEventBits.Set(bit);
    }
}

// ---------------------------------------------------------------------------
// Conditions

// Some bit of m is set in s; the common bits go into the cause bitmap.
bool AnyOf(const EventMask& m, const EventMask& s) {
    bool any = false;
    for (unsigned i = 0; i < sizeof m.bits; ++i) {
        const auto common = static_cast<uint8_t>(m.bits[i] & s.bits[i]);
        if (common == 0) continue;
        any = true;
        g_causeBits.bits[i] = static_cast<uint8_t>(g_causeBits.bits[i] | common);
    }
    return any;
}

// Every bit of m is set in s; m goes into the cause bitmap.
bool AllOf(const EventMask& m, const EventMask& s) {
    bool all = true;
    for (unsigned i = 0; i < sizeof m.bits; ++i) {
        g_causeBits.bits[i] = static_cast<uint8_t>(g_causeBits.bits[i] | m.bits[i]);
        if ((m.bits[i] & s.bits[i]) != m.bits[i]) all = false;
    }
    return all;
}

bool Intersects(const EventMask& a, const EventMask& b) {
    for (unsigned i = 0; i < sizeof a.bits; ++i)
        if ((a.bits[i] & b.bits[i]) != 0) return true;
    return false;
}

int EvaluateMasks(const EventMask& m1, const EventMask& m2, unsigned kind, uint8_t type, const EventMask& s) {
    if (m1.IsEmpty() || m2.IsEmpty()) return 0;
    const bool signal = type == OutputConfig::kSignal;
    bool result = false;
    switch (kind) {
    case 0: result = AnyOf(m1, s) && AnyOf(m2, s); break;
    case 1:
        result = AllOf(m1, s);
        if (!result) {
            g_causeBits.Clear();
            result = AllOf(m2, s);
        }
        break;
    case 2: result = AnyOf(m1, s) && AllOf(m2, s); break;
    default:
        // A source of a signalling output that came on anew is a new cause.
        if (signal && (Intersects(m1, g_newEventBits) || Intersects(m2, g_newEventBits))) return 2;
        result = AnyOf(m1, s);
        if (!result) {
            g_causeBits.Clear();
            result = signal ? AnyOf(m2, s) : AllOf(m2, s);
        }
        break;
    }
    if (type == OutputConfig::kEnable) result = !result;
    return result ? 1 : 0;
}

// The on-condition or (discrete outputs) the off-condition of output index.
int EvaluateCondition(unsigned index, COutput& output, const OutputConfig& config, bool offCondition,
                      const EventMask& state) {
    const bool blocking = config.GetType() == OutputConfig::kBlock;
    if (offCondition ? config.IsOffLogic() : config.IsOnLogic())
        return EvaluateLogicTable(index, output, config, offCondition, blocking, g_causeBits);
    const EventMask* masks = offCondition ? config.offMasks : config.onMasks;
    const unsigned kind = offCondition ? config.GetOffMaskKind() : config.GetOnMaskKind();
    return EvaluateMasks(masks[0], masks[1], kind, config.GetType(), state);
}

// ---------------------------------------------------------------------------
// The cause of a blocking output's switch-on

bool LaterOrEqual(const PackedTime& t, const CDateTime& best) {
    CDateTime d;
    d.Unpack(t, true);
    return !d.IsEarlierThan(best);
}

// Every source of the cause bitmap in mask order (channel, 340 + output,
// 475 + event timer) with its bits: a position never crosses a byte.
struct CauseSource {
    uint16_t object;
    uint8_t byte;
    uint8_t shift;
    uint8_t bits;
};
constexpr int kCauseSourceCount = kFlatFirstTimer + kFlatTimerCount;
constexpr auto kCauseSources = [] {
    std::array<CauseSource, kCauseSourceCount> sources{};
    int i = 0;
    auto add = [&](int object) {
        const int first = GetChannelMaskBit(object);
        const int width = GetChannelMaskWidth(object);
        sources[static_cast<size_t>(i++)] = {static_cast<uint16_t>(object), static_cast<uint8_t>(first / 8),
                                             static_cast<uint8_t>(first % 8), static_cast<uint8_t>((1u << width) - 1u)};
    };
    for (uint32_t group = 0; group < kCalculatedGroup; ++group) {
        const CChannelRef first(group, 0);
        const uint32_t size = first.GetGroupSize();
        if (!first.IsAnalog()) {
            for (uint32_t n = 0; n < size; ++n) add(CChannelRef(group, n).GetFlatIndex());
            continue;
        }
        for (uint32_t n = 0; n < 8; ++n) {
            add(CChannelRef(group, n).GetFlatIndex());
            if (n + 8 < size) add(CChannelRef(group, n + 8).GetFlatIndex());
        }
    }
    for (int object = kFlatFirstCalculated; object < kCauseSourceCount; ++object) add(object);
    return sources;
}();
// In mask order the sources' bytes never go down: where each byte's
// sources begin, so that a walk passes over the bytes of the cause that are
// empty.
static_assert([] {
    bool seen[kCauseSourceCount] = {};
    unsigned byte = 0;
    for (const CauseSource& s : kCauseSources) {
        if (seen[s.object] || s.shift + (s.bits == 1 ? 1 : 4) > 8 || s.byte < byte) return false;
        seen[s.object] = true;
        byte = s.byte;
    }
    return true;
}());
constexpr unsigned kCauseBytes = sizeof(EventMask::bits);
constexpr auto kCauseByteStart = [] {
    std::array<uint16_t, kCauseBytes + 1> start{};
    unsigned i = 0;
    for (unsigned byte = 0; byte <= kCauseBytes; ++byte) {
        while (i < kCauseSources.size() && kCauseSources[i].byte < byte) ++i;
        start[byte] = static_cast<uint16_t>(i);
    }
    return start;
}();

// The sources whose bits are set in the cause bitmap, in mask order.
template <typename Visit>
void ForEachCauseSource(Visit&& visit) {
    for (unsigned byte = 0; byte < kCauseBytes; ++byte) {
        const unsigned bits = g_causeBits.bits[byte];
        if (bits == 0) continue;
        for (unsigned i = kCauseByteStart[byte]; i < kCauseByteStart[byte + 1]; ++i) {
            const CauseSource& s = kCauseSources[i];
            if ((bits >> s.shift) & s.bits) visit(static_cast<int>(s.object));
        }
    }
}

// The newest journal records that can date a cause's sources: for every
// channel its newest warning, alarm, fault and searched-with record, for
// every output its newest switch-on (or searched-with) record, each with a
// serial number that grows by one with every record written. A blocking
// output's switch-on needs it: brought up to date by the records written
// since the last one, it saves a walk of the whole journal. A copy of the
// ring proves that nothing else changed it (a cleared or loaded journal, a
// record changed in place); otherwise it is built anew. A record known here
// whose serial lies more than the records held back has been overwritten,
// and with it every older record of its kind.
struct DatedRecord {
    uint32_t serial;  // 0: none
    PackedTime time;
};
struct CauseIndex {
    bool built;
    // Proven against the copy of the ring in this output pass: within a pass
    // only the pass itself writes the journal, and only at its newest end.
    bool provenInPass;
    int held;
    int newestIndex;
    uint32_t written;  // the journal's count of records written, when last brought up
    uint32_t newestSerial;
    DatedRecord channel[kFlatChannelCount][4];
    DatedRecord output[kOutputCount];
    EventRecord ring[kEventJournalSize];  // the journal as the index last saw it
};
CauseIndex g_causeIndex;

const StateReset kCauseIndexReset([] { Renew(g_causeIndex); });

// The slot of a channel event type in the index; -1 for other types.
constexpr int ChannelEventSlot(uint32_t type) {
    return type == kEventWarning ? 0 : type == kEventAlarm ? 1 : type == kEventChannelFault ? 2
         : type == kEventSearchedWith ? 3 : -1;
}

void Keep(DatedRecord& kept, const EventRecord& r, uint32_t serial) {
    if (serial <= kept.serial) return;
    kept.serial = serial;
    kept.time = r.time;
}

// Channel events are known by their code, output switching by its object.
void TakeRecord(CauseIndex& index, const EventRecord& r, uint32_t serial) {
    const int slot = ChannelEventSlot(r.type);
    if (slot >= 0 && r.code < kFlatChannelCount) Keep(index.channel[r.code][slot], r, serial);
    if ((r.type == kEventOutputOn || r.type == kEventSearchedWith) && r.object < kOutputCount)
        Keep(index.output[r.object], r, serial);
}

void BuildCauseIndex(CauseIndex& index, const CJournalWalk& walk) {
    std::memset(index.channel, 0, sizeof index.channel);
    std::memset(index.output, 0, sizeof index.output);
    index.held = walk.GetHeld();
    index.newestIndex = walk.GetNewestIndex();
    index.written = walk.GetWrittenCount();
    index.newestSerial = static_cast<uint32_t>(index.held);
    uint32_t serial = index.newestSerial;
    walk.NewestFirst([&](const EventRecord& r) {
        TakeRecord(index, r, serial--);
        return true;
    });
    std::memcpy(index.ring, g_eventRecords, sizeof index.ring);
    index.built = true;
    index.provenInPass = IsLogicPassRunning();
}

// The index brought up to the journal as it is: the records written since
// it was last brought up, when the journal only grew at its newest end.
void UpdateCauseIndex(CauseIndex& index) {
    const CJournalWalk walk;
    if (!index.built) {
        BuildCauseIndex(index, walk);
        return;
    }
    const uint32_t count = walk.GetWrittenCount() - index.written;
    const int written = count < static_cast<uint32_t>(kEventJournalSize) ? static_cast<int>(count) : kEventJournalSize;
    const int held = index.held + written < kEventJournalSize ? index.held + written : kEventJournalSize;
    if (written == kEventJournalSize || walk.GetHeld() != held ||
        walk.GetNewestIndex() != (index.newestIndex + written) % kEventJournalSize) {
        BuildCauseIndex(index, walk);
        return;
    }
    uint32_t serial = index.newestSerial + static_cast<uint32_t>(written);
    int left = written;
    walk.NewestFirst([&](const EventRecord& r) {
        if (left-- == 0) return false;
        TakeRecord(index, r, serial--);
        index.ring[&r - g_eventRecords] = r;
        return true;
    });
    // Anything else that changed the ring: the index does not know it.
    if (!(index.provenInPass && IsLogicPassRunning()) &&
        std::memcmp(index.ring, g_eventRecords, sizeof index.ring) != 0) {
        BuildCauseIndex(index, walk);
        return;
    }
    index.held = held;
    index.newestIndex = walk.GetNewestIndex();
    index.written = walk.GetWrittenCount();
    index.newestSerial += static_cast<uint32_t>(written);
    index.provenInPass = IsLogicPassRunning();
}

// The time of a record the index knows, if the journal still holds it.
PackedTime HeldTime(const CauseIndex& index, const DatedRecord& r) {
    if (r.serial == 0 || index.newestSerial - r.serial >= static_cast<uint32_t>(index.held)) return PackedTime::Unset();
    return r.time;
}
const DatedRecord& Newer(const DatedRecord& a, const DatedRecord& b) { return a.serial >= b.serial ? a : b; }

// The source of the cause bitmap whose alarm or switch-on is the oldest,
// walked in mask order; 255 when none has a time.
uint16_t FindBlockingCause() {
    CauseIndex& index = g_causeIndex;
    UpdateCauseIndex(index);
    uint16_t cause = 255;
    CDateTime best;
    bool found = false;
    ForEachCauseSource([&](int object) {
        PackedTime t = PackedTime::Unset();
        if (object < kFlatChannelCount) {
            uint32_t type = 0;
            const int slot = GetAlarmEventType(CChannelRef::FromFlatIndex(object), type) ? ChannelEventSlot(type) : -1;
            if (slot >= 0) t = HeldTime(index, Newer(index.channel[object][slot], index.channel[object][3]));
        } else if (object < kFlatFirstTimer) {
            const auto k = static_cast<unsigned>(object - kFlatFirstOutput);
            if (IsOutputJournalled(g_outputConfigs[k])) t = HeldTime(index, index.output[k]);
        } else {
            t = GetEventTimerOutputTime(object - kFlatFirstTimer);
        }
        if (!t.IsSet() || (found && LaterOrEqual(t, best))) return;
        best.Unpack(t, true);
        found = true;
        cause = static_cast<uint16_t>(object);
    });
    return cause;
}

// ---------------------------------------------------------------------------
// Relays

bool BlinkPhase(unsigned mode) {
    const unsigned second = g_now.GetSecond();
    const unsigned hundredths = g_now.GetHundredths();
    switch (mode) {
    case 0: return second % 2 == 1;
    case 1: return hundredths < 50;
    case 2: return second % 3 == 1 || (second % 3 == 0 && hundredths < 50);
    default: return true;
    }
}


}  // namespace

// ---------------------------------------------------------------------------
// Requests and bitmaps

void RequestOutputEvaluation() { SetStatus(g_runStatus, kRunOutputsChanged); }
bool IsOutputEvaluationRequested() { return IsStatusSet(g_runStatus, kRunOutputsChanged); }

const EventMask& GetOutputStateBits() { return g_stateBits; }
const EventMask& GetBlockingStateBits() { return g_blockingStateBits; }
const EventMask& GetNewEventBits() { return g_newEventBits; }
const EventMask& GetCauseBits() { return g_causeBits; }

// ---------------------------------------------------------------------------
// Processing

void COutput::StartDelay(const OutputConfig& config, bool onTime, bool forced) {
    if (forced) {
        m_delay = 0;
        return;
    }
    m_delay = onTime ? GetOnTimeLimitPasses(config) : GetOnDelayPasses(config);
    if (m_delay != 0) m_status.Set(kOutputDelay);
}

void COutput::StampSwitch() {
    m_switchTick = GetFirmwareTick();
    m_switchTime.CopyFrom(g_now);
}

void COutput::Process(unsigned index) {
    OutputConfig& config = g_outputConfigs[index];
    if (!config.IsActive()) {
        m_status = 0;
        return;
    }
    const int participant = GetProgramParticipantState(kFlatFirstOutput + static_cast<int>(index));
    const bool forced = participant != kNoProgramParticipant;
    int result = participant;
    if (!forced) {
        g_causeBits.Clear();
        const bool blocking = config.GetType() == OutputConfig::kBlock;
        result = EvaluateCondition(index, *this, config, false, blocking ? g_blockingStateBits : g_stateBits);
    }
    if (result != 0) OnPath(index, config, result, forced);
    else OffPath(index, config);
}

void CDscOutput::Process(unsigned index) {
    OutputConfig& config = g_outputConfigs[index];
    if (!config.IsActive()) {
        m_status = 0;
        return;
    }
    const int participant = GetProgramParticipantState(kFlatFirstOutput + static_cast<int>(index));
    const bool forced = participant != kNoProgramParticipant;
    int on = participant;
    bool off = participant == 0;
    if (forced) {
        m_status.Clear(kOutputSwitchOnRequest | kOutputSwitchOffRequest);
    } else {
        g_causeBits.Clear();
        on = EvaluateCondition(index, *this, config, false, g_stateBits);
        off = EvaluateCondition(index, *this, config, true, g_stateBits) != 0;
    }

    if (on != 0) {
        OnPath(index, config, on, forced);
    } else if (m_status.Test(kOutputSwitchOnRequest)) {
        // The operator's switch-on acts at once: the request lives for one
        // pass only, so waiting out an on-delay would lose it.
        if (m_status.Test(kOutputOn)) OnPath(index, config, 1, forced);
        else SwitchOn(index, config);
    } else if (off || m_status.Test(kOutputSwitchOffRequest | kOutputTimeLimitReached)) {
        OffPath(index, config);
    }

    if (m_status.Test(kOutputDelay) && m_delay == 0) {
        if (IsOn() && on == 0) SwitchOff(index, config);
        m_status.Clear(kOutputDelay);
    }
    m_status.Clear(kOutputSwitchOnRequest | kOutputSwitchOffRequest);
}

void COutput::OnPath(unsigned index, OutputConfig& config, int cause, bool forced) {
    if (m_status.Test(kOutputOn)) {
        Retrigger(config, index, cause, forced);
        if (!m_status.Test(kOutputTimeLimitReached) && m_status.Test(kOutputDelay) && m_delay == 0) {
            // The on-time limit ran out: off, and held so until the condition drops.
            SwitchOff(index, config);
            m_status = kOutputOn | kOutputTimeLimitReached | kOutputAcknowledged | kOutputSilenced |
                       kOutputGroupAcknowledged | kOutputGroupSilenced;
        }
        return;
    }
    if (!m_status.Test(kOutputDelay)) StartDelay(config, false, forced);
    if (m_delay == 0) SwitchOn(index, config);
}

void COutput::OffPath(unsigned index, OutputConfig& config) {
    if (m_status.Test(kOutputOn)) {
        if (m_status.Test(kOutputBlocked)) return;
        if (!m_status.Test(kOutputTimeLimitReached)) {
            SwitchOff(index, config);
            // A latching blocking output stays on, blocked.
            if (m_status.Test(kOutputBlocked)) return;
        }
    }
    m_status = m_status.Get() & kOutputRelay;
}

void COutput::OnConditionFalse(unsigned index) {
    if (index < kOutputCount) OffPath(index, g_outputConfigs[index]);
}

void COutput::Retrigger(OutputConfig&, unsigned, int, bool) { m_status.Clear(kOutputBlocked); }

void CSigOutput::Retrigger(OutputConfig& config, unsigned index, int cause, bool forced) {
    COutput::Retrigger(config, index, cause, forced);
    if (cause != 2) return;
    // A new cause while on: unacknowledged again, and the time limit anew.
    m_status.Clear(kOutputAcknowledged | kOutputSilenced | kOutputTimeLimitReached | kOutputGroupAcknowledged |
                   kOutputGroupSilenced);
    if (config.IsNotAlarm()) m_status.Set(kOutputNotAlarm | kOutputAcknowledged | kOutputSilenced);
    if (config.GetOnTimeLimit() != 0 && !m_status.Test(kOutputDelay)) StartDelay(config, true, forced);
}

void COutput::SwitchOn(unsigned index, OutputConfig& config) {
    const int object = kFlatFirstOutput + static_cast<int>(index);
    const bool participant = GetProgramParticipantState(object) != kNoProgramParticipant;
    if (IsOutputJournalled(config)) {
        uint32_t code = kOutputCauseNone;
        if (IsBlock()) code = participant ? kOutputCauseProgram : FindBlockingCause();
        CEventJournal::LogEvent(kEventOutputOn, code, index);
    }
    if (RunProfileTriggers(static_cast<unsigned>(object))) RefreshLogicEvaluatedChannels();
    TimersOnEvent(object, true, 4);
    RefreshLogicTimers();

    uint32_t status = kOutputOn | kOutputSwitchedOn;
    if (config.IsNotAlarm()) status |= kOutputNotAlarm | kOutputAcknowledged | kOutputSilenced;
    if (IsEnable()) status |= kOutputAcknowledged | kOutputGroupAcknowledged;
    m_status = status;
    if (!IsBlock() && config.GetOnTimeLimit() != 0) StartDelay(config, true, participant);

    const uint8_t jump = GetOutputJumpKind(config);
    if (jump != 0) RequestDisplayJump(jump, config.GetJumpIndex());
    StampSwitch();
    RequestOutputEvaluation();
    NotifyAlarmView();
}

void COutput::SwitchOff(unsigned index, OutputConfig& config) {
    if (IsOutputJournalled(config)) CEventJournal::LogEvent(kEventOutputOff, index, index);
    TimersOnEvent(kFlatFirstOutput + static_cast<int>(index), false, 4);
    RefreshLogicTimers();
    m_status = m_status.Get() & kOutputRelay;
    NotifyAlarmView();
    StampSwitch();
    RequestOutputEvaluation();
}

void CBlockOutput::SwitchOn(unsigned index, OutputConfig& config) {
    // Tried again every pass while the general settings forbid blocking.
    if (!g_commonConfig.IsBlockingEnabled()) return;
    COutput::SwitchOn(index, config);
    Retrigger(config, index, 0, false);
}

void CBlockOutput::SwitchOff(unsigned index, OutputConfig& config) {
    if (config.IsLatching() && config.IsLatchSet()) {
        m_status.Set(kOutputBlocked);
        NotifyAlarmView();
        return;
    }
    COutput::SwitchOff(index, config);
}

void CBlockOutput::Retrigger(OutputConfig& config, unsigned index, int cause, bool forced) {
    COutput::Retrigger(config, index, cause, forced);
    // The latch is kept in the record; only the operator's release clears it.
    if (config.IsLatching() && !config.IsLatchSet()) config.SetLatch(true);
}

bool COutput::UpdateRelay(unsigned index) {
    const OutputConfig& config = g_outputConfigs[index < kOutputCount ? index : 0];
    bool relay = IsOn();
    if (config.IsRelayInverted()) {
        m_status.Set(kOutputInverted);
        relay = !relay;
    } else {
        m_status.Clear(kOutputInverted);
    }
    SetRelayEnergised(relay);
    return relay;
}

bool CSigOutput::UpdateRelay(unsigned index) {
    const OutputConfig& config = g_outputConfigs[index < kOutputCount ? index : 0];
    const unsigned source = config.GetSignalSource();
    const uint8_t groupFlags = g_alarmGroups[config.GetAlarmGroup()].GetFlags();
    bool signal = false;
    if (config.IsActive() && (groupFlags & AlarmGroup::kAcknowledged)) {
        // The group's acknowledge key is held: the group's signals are on.
        signal = !(source == 1 && (groupFlags & AlarmGroup::kSecondPress));
    } else if (IsOn()) {
        if (source == 1) signal = !m_status.Test(kOutputGroupAcknowledged) && BlinkPhase(config.GetBlinkMode());
        else signal = m_status.Test(kOutputGroupSilenced) || BlinkPhase(config.GetBlinkMode());
    }
    const bool inverted = config.IsRelayInverted();
    if (inverted) m_status.Set(kOutputInverted);
    else m_status.Clear(kOutputInverted);
    const bool relay = signal != inverted;
    SetRelayEnergised(relay);
    return relay;
}

// ---------------------------------------------------------------------------
// The pass and its neighbours

void TickOutputDelays(int count) {
    if (count > static_cast<int>(kOutputCount)) count = static_cast<int>(kOutputCount);
    for (int i = 0; i < count; ++i) {
        COutput* output = GetOutput(static_cast<unsigned>(i));
        if (!output->TestStatus(kOutputDelay) || output->GetDelayCount() <= 0) continue;
        output->SetDelayCount(output->GetDelayCount() - 1);
        if (output->GetDelayCount() == 0) RequestOutputEvaluation();
    }
}

void RunOutputPass(int count) {
    if (count > static_cast<int>(kOutputCount)) count = static_cast<int>(kOutputCount);
    ClearStatus(g_runStatus, kRunOutputsChanged);
    BuildBitmaps();
    BeginLogicPass(g_stateBits, count);
    g_causeIndex.provenInPass = false;
    for (int i = 0; i < count; ++i) GetOutput(static_cast<unsigned>(i))->Process(static_cast<unsigned>(i));
    EndLogicPass();
    TakeEventTimerOutputs();
}

void UpdateOutputs() {
    for (unsigned i = 0; i < kOutputCount; ++i) GetOutput(i)->UpdateRelay(i);
    SendAnalogOutputFrame();
}

void AcknowledgeOutputs(int group) {
    if (group < 0 || group > static_cast<int>(kAlarmGroupCount)) return;
    if (group == 0) {
        bool any = false;
        for (unsigned i = 0; i < kOutputCount; ++i) {
            COutput* output = GetOutput(i);
            if (!output->IsOn() || output->IsAcknowledged()) continue;
            output->SetStatusBits(kOutputAcknowledged);
            any = true;
        }
        if (any) return;
        for (unsigned i = 0; i < kOutputCount; ++i) {
            COutput* output = GetOutput(i);
            if (output->IsOn()) output->SetStatusBits(kOutputSilenced);
        }
        return;
    }
    const auto alarmGroup = static_cast<uint8_t>(group - 1);
    auto member = [alarmGroup](unsigned i) {
        const COutput* output = GetOutput(i);
        return output->IsSignal() && output->IsOn() && g_outputConfigs[i].GetAlarmGroup() == alarmGroup;
    };
    bool any = false;
    for (unsigned i = 0; i < kOutputCount; ++i) {
        if (!member(i)) continue;
        COutput* output = GetOutput(i);
        if (output->TestStatus(kOutputGroupAcknowledged)) continue;
        output->SetStatusBits(kOutputGroupAcknowledged);
        if (g_outputConfigs[i].IsGroupAckSilencing()) output->SetStatusBits(kOutputGroupSilenced);
        any = true;
    }
    if (any) return;
    for (unsigned i = 0; i < kOutputCount; ++i)
        if (member(i)) GetOutput(i)->SetStatusBits(kOutputGroupSilenced);
}
