/*
 * Holds one live output object per slot in fixed storage and swaps its class in place when the
 * configured type changes. Every slot starts as a signalling output, built before main and again
 * at a state reset. RebuildOutputs then compares each object with its record, builds the wanted
 * class where they differ and lets Init clear the running state or bring a latched blocking output
 * back on. A COutput pointer kept across a rebuild must be fetched again, since its object may
 * have been replaced.
 */
#include "core/outputs.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <type_traits>

#include "core/channel_ref.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/journal_events.h"
#include "core/object_slot.h"
#include "core/output_pass.h"
#include "core/pulse_outputs.h"
#include "core/state_reset.h"

// The live object of every slot, as placement new returned it.
COutput* g_outputs[kOutputCount];

namespace {

using OutputSlot = ObjectSlot<CSigOutput, CDscOutput, CBlockOutput, CEnableOutput, CPWMOutput>;

OutputSlot g_outputSlots[kOutputCount];

template <class T>
COutput* Construct(unsigned n) {
    return BuildInSlot<T>(g_outputSlots[n], g_outputs[n]);
}

void BuildDefaultOutputs() {
    for (unsigned n = 0; n < kOutputCount; ++n) Construct<CSigOutput>(n);
}

// Built once before main; every slot holds an object from then on.
struct OutputTableBuilder {
    OutputTableBuilder() { BuildDefaultOutputs(); }
};
// Static objects of one source file are constructed in order of definition, so this builder has to
// stay below g_outputSlots, which it fills.
const OutputTableBuilder g_outputTableBuilder;
const StateReset kStateReset(BuildDefaultOutputs);

enum class OutputClass { Signal, Discrete, Block, Enable, Pwm };

OutputClass ClassOfType(uint8_t type) {
    switch (type) {
    case OutputConfig::kSignal: return OutputClass::Signal;
    case OutputConfig::kDiscrete: return OutputClass::Discrete;
    case OutputConfig::kBlock: return OutputClass::Block;
    case OutputConfig::kPwm: return OutputClass::Pwm;
    default: return OutputClass::Enable;  // 3, and 5-7 without inversion
    }
}

OutputClass ClassOfObject(const COutput& o) {
    if (o.IsSignal()) return OutputClass::Signal;
    if (o.IsDiscrete()) return OutputClass::Discrete;
    if (o.IsBlock()) return OutputClass::Block;
    if (o.IsPWM()) return OutputClass::Pwm;
    return OutputClass::Enable;
}

COutput* ConstructClass(unsigned n, OutputClass c) {
    switch (c) {
    case OutputClass::Signal: return Construct<CSigOutput>(n);
    case OutputClass::Discrete: return Construct<CDscOutput>(n);
    case OutputClass::Block: return Construct<CBlockOutput>(n);
    case OutputClass::Pwm: return Construct<CPWMOutput>(n);
    case OutputClass::Enable: break;
    }
    return Construct<CEnableOutput>(n);
}

}  // namespace

void RebuildOutputs(bool changed) {
    for (unsigned n = 0; n < kOutputCount; ++n) {
        const OutputClass wanted = ClassOfType(g_outputConfigs[n].GetType());
        COutput* object = g_outputs[n];
        bool replaced = false;
        if (ClassOfObject(*object) != wanted) {
            object = ConstructClass(n, wanted);
            replaced = true;
        }
        // With changed false, an object of the right class returns from Init at once and keeps its
        // status, delay and logic results. A pulse-width output is reset even then, together with
        // its pulse generator.
        object->Init(n, replaced || wanted == OutputClass::Pwm || changed);
    }
}

void COutput::Init(unsigned index, bool changed) {
    if (!changed) return;
    m_status = 0;
    // A new start forgets the countdown and the logic results of whatever
    // the slot held before (a set/reset entry would otherwise carry over).
    m_delay = 0;
    std::fill(std::begin(m_logicResults), std::end(m_logicResults), uint8_t{0});

    const OutputConfig& config = g_outputConfigs[index];
    // Everything but a latching blocking output whose latch bit is set ends here, off and with no
    // delay running.
    if (config.GetType() != OutputConfig::kBlock || !config.IsLatching() || !config.IsLatchSet()) return;
    // A latched blocking output comes back on and blocked at once.
    uint32_t status = kOutputOn | kOutputAcknowledged | kOutputSilenced | kOutputBlocked |
                      kOutputGroupAcknowledged | kOutputGroupSilenced;
    if (config.IsNotAlarm()) status |= kOutputNotAlarm;
    if (config.IsRelayInverted()) status |= kOutputInverted;
    m_status = status;
    // The present time is only the fallback: a journal entry for this output replaces it if one is
    // found, can be read and has its time set.
    m_switchTime.CopyFrom(g_now);
    if (!IsOutputJournalled(config)) return;
    int age = 0;
    EventRecord record{};
    if (CEventJournal::FindEvent(kEventOutputOn, kEventSearchedWith, index, age) && GetEventRecord(age, record) && record.time.IsSet())
        m_switchTime.Unpack(record.time, true);
}

void CPWMOutput::Init(unsigned index, bool changed) {
    COutput::Init(index, changed);
    if (changed) InitPulseState(index, 0, kPulseRoleSingle);
}

// PulseTick writes the relay bit of this class, so it is only reported here and not worked out
// from the on state.
bool CPWMOutput::UpdateRelay(unsigned) { return IsRelayEnergised(); }

// The off path skips an output that is still blocked, so kOutputBlocked has to go before
// OnConditionFalse runs. The latch bit goes too, because Init would otherwise bring the output
// back on at a forced start.
void ReleaseBlockedOutput(unsigned n) {
    COutput* output = GetOutput(n);
    if (!output) return;
    g_outputConfigs[n].SetLatch(false);
    output->ClearStatusBits(kOutputBlocked);
    output->OnConditionFalse(n);
    RequestOutputEvaluation();
}

// ---------------------------------------------------------------------------
// Event mask numbering

bool IsObjectNotInUse(int c) {
    if (c < 0) return true;
    if (c < kFlatChannelCount) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(c);
        const CAbstractInput* input = GetInputObject(ref);
        return !input || !input->IsEnabled(ref);
    }
    // By the numbering in the header, 342 is output 2 and 476 is event timer 1.
    if (c < kFlatFirstTimer) return COutput::IsConfigDisabled(static_cast<unsigned>(c - kFlatFirstOutput));
    if (c < kFlatFirstTimer + kFlatTimerCount) return !g_eventTimerConfigs[c - kFlatFirstTimer].IsEnabled();
    return true;
}
