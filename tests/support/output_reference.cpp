/*
 * Works out, from the live channel, output and timer objects, the three bitmaps of a pass and the
 * logic results of one output. The bitmaps are gathered source by source, and the state bitmap
 * among them is what the table evaluation takes as its `state`. Table operands read channels and
 * timers straight from their objects and outputs from that bitmap. A source's part in the running
 * program is looked up first, because it can mask the source.
 */
#include "tests/support/output_reference.h"

#include "core/channel_ref.h"
#include "core/cycle_programs.h"
#include "core/event_timers.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"

namespace {

// The state byte of a program participant; -1 for none.
int Participant(int object) {
    const uint8_t slot = g_cycleControl.FindParticipant(static_cast<unsigned>(object));
    return slot == CCycleControl::kNoSlot ? -1 : g_cycleControl.GetParticipantState(slot);
}

// An analog source owns four consecutive bits from m: m and m+1 for the low side, m+2 and m+3 for
// the high side, with the outer alarm at either end. With m = 40, a high outer alarm sets 42 and
// 43, a plain low alarm only 41. Participant state 2 masks the source altogether.
void Add(ReferenceBitmaps& maps, CChannelRef ref, int m, bool singleBit) {
    const int flat = ref.GetFlatIndex();
    const int participant = Participant(flat);
    if (participant == 2) return;
    const CAbstractInput* input = GetInputObject(ref);
    if (input == nullptr || input->IsExcludedFromOutputs()) return;
    if (!input->IsActive() || input->HasFault()) return;
    unsigned bits[2];
    int count = 0;
    if (singleBit || input->IsDiscrete(ref) || input->IsStatusSignal(ref)) {
        bits[count++] = static_cast<unsigned>(m);
    } else if (!input->IsHighAlarm()) {
        bits[count++] = static_cast<unsigned>(m + 1);
        if (input->IsOuterAlarm()) bits[count++] = static_cast<unsigned>(m);
    } else {
        bits[count++] = static_cast<unsigned>(m + 2);
        if (input->IsOuterAlarm()) bits[count++] = static_cast<unsigned>(m + 3);
    }
    for (int i = 0; i < count; ++i) {
        maps.state.Set(bits[i]);
        // A participant in a state above 0 still shows in the state bitmap but not in the blocking
        // one; -1 (no participant) and 0 pass.
        if (participant <= 0) maps.blocking.Set(bits[i]);
        if (input->TestStatus(kStatusOnset)) maps.newEvents.Set(bits[i]);
    }
}

// An operand's object as a channel: false when masked by the program,
// unusable, or not in the alarm state the selector asks for.
bool ChannelOperand(int flat, unsigned selector, bool blockingOutput) {
    const int participant = Participant(flat);
    if (participant == 2 || (blockingOutput && participant > 0)) return false;
    const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
    const CAbstractInput* input = GetInputObject(ref);
    if (input == nullptr || input->IsOff() || !input->IsActive() || input->IsExcludedFromOutputs()) return false;
    const bool fault = input->HasFault();
    if (!input->IsAnalog(ref)) return !fault;
    // Selector 0 asks for the fault itself, so it must be answered before the next line turns a
    // faulty channel away.
    if (selector == 0) return fault;
    if (fault) return false;
    const bool high = input->IsHighAlarm();
    const bool outer = input->IsOuterAlarm();
    // The selector bits combine as alternatives: 0x2000 accepts any low alarm, 0x4000 any high
    // one, 0x1000 and 0x8000 only the outer ones. So 0x6000 is true for an alarm on either side.
    return ((selector & 0x2000) != 0 && !high) || ((selector & 0x4000) != 0 && high) ||
           ((selector & 0x1000) != 0 && !high && outer) || ((selector & 0x8000) != 0 && high && outer);
}

bool Bit(const uint8_t (&results)[16], unsigned i) { return ((results[i / 8] >> (i % 8)) & 1u) != 0; }
void SetBit(uint8_t (&results)[16], unsigned i, bool on) {
    const auto mask = static_cast<uint8_t>(1u << (i % 8));
    results[i / 8] = static_cast<uint8_t>(on ? results[i / 8] | mask : results[i / 8] & ~mask);
}

// The on-table of a discrete output keeps its results in bits 0-49 and the off-table in 50-99;
// other types have one table of 100 entries. Results are updated in place, entry by entry.
void EvaluateTable(const OutputConfig& config, bool offTable, const EventMask& state, uint8_t (&results)[16],
                   EventMask& cause) {
    const unsigned entries = config.GetType() == OutputConfig::kDiscrete ? 50 : 100;
    const unsigned base = offTable ? 50 : 0;
    const bool blocking = config.GetType() == OutputConfig::kBlock;
    // An empty last entry skips the whole table, and its old result bits stay.
    if (config.GetLogicEntry(offTable, entries - 1).IsEmpty()) return;
    auto operand = [&](uint16_t raw, bool invert) {
        // The low 12 bits hold the object number plus one, so 0 means no operand: false, or true
        // when inverted.
        const int object = static_cast<int>(raw & 0x0FFFu) - 1;
        if (object < 0) return invert;
        // Objects from 485 on are results of the same table: raw 486 is entry 0, which is bit 50
        // in the off-table. An earlier entry gives this pass's result, the entry itself or a later
        // one still the previous result.
        if (object >= 485) {
            const auto entry = static_cast<unsigned>(object - 485);
            return (entry < entries && Bit(results, base + entry)) != invert;
        }
        bool value = false;
        if (object < 340) value = ChannelOperand(object, raw & 0xF000u, blocking);
        else if (object < 475) value = state.Test(static_cast<unsigned>(object + 604));
        else value = IsEventTimerActive(object - 475);
        value = value != invert;
        // The cause is noted after inversion, so an inverted operand whose source is off counts as
        // found true.
        if (value) cause.Set(static_cast<unsigned>(GetChannelMaskBit(object)));
        return value;
    };
    for (unsigned i = 0; i < entries; ++i) {
        const LogicEntry e = config.GetLogicEntry(offTable, i);
        const bool old = Bit(results, base + i);
        bool result = false;
        if (!e.IsEmpty()) {
            // Both operands are worked out before the operation, so b's source reaches `cause`
            // even where a alone decides.
            const bool a = operand(e.GetOperandA(), e.IsInvertA());
            const bool b = operand(e.GetOperandB(), e.IsInvertB());
            switch (e.GetOperation()) {
            case 0: result = a || b; break;
            case 1: result = a && b; break;
            case 2: result = a != b; break;
            // A latch: a sets it, b clears it, a wins when both are true, and with neither the old
            // result holds.
            default: result = a || (!b && old); break;
            }
        }
        SetBit(results, base + i, result);
    }
}

}  // namespace

ReferenceBitmaps BuildReferenceBitmaps() {
    ReferenceBitmaps maps;
    for (uint32_t group = 0; group < kCalculatedGroup; ++group) {
        const CChannelRef first(group, 0);
        const bool analogSlot = first.IsAnalog();
        const uint32_t size = first.GetGroupSize();
        for (uint32_t n = 0; n < (analogSlot ? 8u : size); ++n) {
            const CChannelRef ref(group, n);
            const int m = GetChannelMaskBit(ref.GetFlatIndex());
            Add(maps, ref, m, !analogSlot);
            const CAbstractInput* input = GetInputObject(ref);
            // When an analog slot's channel serves as a discrete input, channel n + 8 shares its
            // place and takes the next bit, m + 1.
            if (analogSlot && n + 8 < size && input != nullptr && input->IsDiscrete(ref))
                Add(maps, CChannelRef(group, n + 8), m + 1, true);
        }
    }
    for (int flat = kFlatFirstCalculated; flat < kFlatChannelCount; ++flat) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
        Add(maps, ref, GetChannelMaskBit(flat), false);
    }
    for (unsigned k = 0; k < kOutputCount; ++k) {
        const COutput* output = GetOutput(k);
        if (!output->IsOn()) continue;
        const auto bit = static_cast<unsigned>(GetChannelMaskBit(kFlatFirstOutput + static_cast<int>(k)));
        maps.state.Set(bit);
        maps.blocking.Set(bit);
        if (output->TestStatus(kOutputSwitchedOn)) maps.newEvents.Set(bit);
    }
    for (int k = 0; k < static_cast<int>(kEventTimerCount); ++k) {
        if (!IsEventTimerActive(k)) continue;
        const auto bit = static_cast<unsigned>(GetChannelMaskBit(kFlatFirstTimer + k));
        maps.state.Set(bit);
        maps.blocking.Set(bit);
        if (IsEventTimerNew(k)) maps.newEvents.Set(bit);
    }
    return maps;
}

// On a false return neither `results` nor `cause` has been touched. Being a program participant in
// any state, even 0, rules the tables out.
bool EvaluateReferenceTables(unsigned n, const EventMask& state, uint8_t (&results)[16], EventMask& cause) {
    const OutputConfig& config = g_outputConfigs[n];
    if (!config.IsActive() || Participant(kFlatFirstOutput + static_cast<int>(n)) >= 0) return false;
    const bool discrete = GetOutput(n)->IsDiscrete();
    const bool onTable = config.IsOnLogic();
    const bool offTable = discrete && config.IsOffLogic();
    if (!onTable && !offTable) return false;
    cause.Clear();
    if (onTable) EvaluateTable(config, false, state, results, cause);
    if (offTable) EvaluateTable(config, true, state, results, cause);
    return true;
}
