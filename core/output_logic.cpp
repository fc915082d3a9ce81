#include "core/output_logic.h"

#include <array>
#include <bit>
#include <cstring>

#include "core/channel_ref.h"
#include "core/cycle_programs.h"
#include "core/event_timers.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/output_pass.h"
#include "core/outputs.h"
#include "core/state_reset.h"

namespace {

// ---------------------------------------------------------------------------
// The operand area: one byte (0 or 1) for every value an operand can read.
// A channel has 16 bytes, one for each alarm-state selector nibble (operand
// bits 12-15), and a second 16 for blocking outputs, which a program
// participant with any non-zero state masks (the others only state 2). The
// results area holds the logic results of the table being evaluated.

constexpr unsigned kSelectors = 16;
constexpr unsigned kAreaChannels = 0;
constexpr unsigned kAreaBlocking = kAreaChannels + kFlatChannelCount * kSelectors;
constexpr unsigned kAreaOutputs = kAreaBlocking + kFlatChannelCount * kSelectors;
constexpr unsigned kAreaTimers = kAreaOutputs + kFlatOutputCount;
constexpr unsigned kAreaResults = kAreaTimers + kFlatTimerCount;
constexpr unsigned kAreaFalse = kAreaResults + COutput::kLogicResultBits;
constexpr unsigned kAreaSize = kAreaFalse + 1;
static_assert(kAreaSize <= 0xFFFF, "operand offsets are 16 bits");

constexpr unsigned kResultBytes = COutput::kLogicResultBits / 8;

// Byte b spread over eight bytes, bit i into byte i, and back (the eight
// bytes read as one little-endian word).
static_assert(std::endian::native == std::endian::little);
constexpr auto kSpread = [] {
    std::array<uint64_t, 256> spread{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i)
            if ((b >> i) & 1u) spread[b] |= uint64_t{1} << (8 * i);
    return spread;
}();
inline uint8_t Gather(uint64_t bytes) { return static_cast<uint8_t>((bytes * 0x0102040810204080ull) >> 56); }

// A channel's truth words: bit s is its value as an operand with selector
// nibble s. An analog channel in alarm answers the selectors of its side
// (0x2000 low, 0x4000 high) and, on the outer limit, 0x1000 LL or 0x8000 HH;
// without a selector it answers whether it has a fault.
constexpr uint16_t AnalogTruth(bool high, bool outer) {
    uint16_t truth = 0;
    for (unsigned s = 1; s < kSelectors; ++s) {
        const bool on = ((s & 2) && !high) || ((s & 4) && high) || ((s & 1) && !high && outer) ||
                        ((s & 8) && high && outer);
        if (on) truth = static_cast<uint16_t>(truth | (1u << s));
    }
    return truth;
}
constexpr uint16_t kAnalogTruth[4] = {AnalogTruth(false, false), AnalogTruth(false, true), AnalogTruth(true, false),
                                      AnalogTruth(true, true)};
constexpr uint16_t kFaultTruth = 0x0001;

// For most outputs in the low half, for blocking outputs in the high half.
uint32_t ChannelOperandTruth(int flat) {
    const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
    const CAbstractInput* input = GetInputObject(ref);
    uint32_t truth = 0;
    if (input && !input->IsOff() && input->IsActive() && !input->IsExcludedFromOutputs()) {
        if (!input->IsAnalog(ref)) truth = input->HasFault() ? 0 : 0xFFFF;
        else if (input->HasFault()) truth = kFaultTruth;
        else truth = kAnalogTruth[(input->IsHighAlarm() ? 2 : 0) | (input->IsOuterAlarm() ? 1 : 0)];
    }
    const int participant = GetProgramParticipantState(flat);
    const uint32_t normal = participant == 2 ? 0 : truth;
    const uint32_t blocking = participant > 0 ? 0 : truth;
    return normal | blocking << 16;
}

// ---------------------------------------------------------------------------
// Compiled tables

// An entry with both operands resolved to their place in the operand area
// and its operation, inversions folded in, as a truth table over the two
// values read and the old result. The cause bit of an operand that names no
// object (none, a logic result) has mask 0.
struct CompiledEntry {
    uint16_t value[2];
    uint8_t invert[2];
    uint8_t causeByte[2];
    uint8_t causeMask[2];
    uint8_t truth;  // bit a + 2b + 4 old: the new result
};
// Result of each operation by (A, B, old result) as bit A + 2B + 4 old.
constexpr uint8_t kOperationTruth[4] = {
    0xEE,  // OR
    0x88,  // AND
    0x66,  // XOR
    0xBA,  // set/reset: A sets, else B clears, else the old result
};

// The truth table of an operation on operands read with these inversions.
constexpr uint8_t FoldInversions(uint8_t truth, bool invertA, bool invertB) {
    uint8_t folded = 0;
    for (unsigned i = 0; i < 8; ++i) {
        const unsigned source = i ^ (invertA ? 1u : 0u) ^ (invertB ? 2u : 0u);
        if ((truth >> source) & 1u) folded = static_cast<uint8_t>(folded | (1u << i));
    }
    return folded;
}

struct CompiledTable {
    bool valid;
    bool lastEmpty;
    bool blocking;
    uint8_t type;
    uint8_t size;
    uint8_t resultBase;
    uint8_t source[OutputConfig::kLogicEntries * sizeof(LogicEntry)];
    CompiledEntry entries[OutputConfig::kLogicEntries];
};

struct LogicState {
    uint8_t area[kAreaSize];
    bool inPass;
    // The last output of the pass that evaluates its condition: the cause
    // bitmap each output clears and fills is read by a blocking output's
    // switch-on, and after the pass holds this output's.
    int causeOwner;
    // The channels that some compiled table reads; taken at each pass start.
    bool channelsDirty;
    uint16_t channelCount;
    uint16_t channels[kFlatChannelCount];
};

// On-table and (discrete outputs) off-table of every output.
CompiledTable g_tables[kOutputCount][2];
LogicState g_logic;

const StateReset kStateReset([] {
    for (auto& output : g_tables)
        for (CompiledTable& table : output) table.valid = false;
    Renew(g_logic);
});

void FillChannel(int flat) {
    const uint32_t truth = ChannelOperandTruth(flat);
    uint8_t* normal = g_logic.area + kAreaChannels + flat * kSelectors;
    uint8_t* blocking = g_logic.area + kAreaBlocking + flat * kSelectors;
    std::memcpy(normal, &kSpread[truth & 0xFF], 8);
    std::memcpy(normal + 8, &kSpread[(truth >> 8) & 0xFF], 8);
    std::memcpy(blocking, &kSpread[(truth >> 16) & 0xFF], 8);
    std::memcpy(blocking + 8, &kSpread[truth >> 24], 8);
}

// The channel an operand offset reads; -1 for any other value.
int ChannelOfOffset(unsigned offset) {
    if (offset >= kAreaOutputs) return -1;
    const unsigned slot = offset < kAreaBlocking ? offset - kAreaChannels : offset - kAreaBlocking;
    return static_cast<int>(slot / kSelectors);
}

// fn(flat) for each channel operand of the table (repeats included).
template <typename Fn>
void ForEachTableChannel(const CompiledTable& table, Fn&& fn) {
    for (unsigned i = 0; i < table.size; ++i)
        for (uint16_t value : table.entries[i].value) {
            const int flat = ChannelOfOffset(value);
            if (flat >= 0) fn(flat);
        }
}

void FillTableChannels(const CompiledTable& table) { ForEachTableChannel(table, FillChannel); }

void CollectChannels() {
    bool read[kFlatChannelCount] = {};
    for (const auto& output : g_tables)
        for (const CompiledTable& table : output)
            if (table.valid) ForEachTableChannel(table, [&read](int flat) { read[flat] = true; });
    g_logic.channelCount = 0;
    for (int flat = 0; flat < kFlatChannelCount; ++flat)
        if (read[flat]) g_logic.channels[g_logic.channelCount++] = static_cast<uint16_t>(flat);
    g_logic.channelsDirty = false;
}

void CompileOperand(CompiledEntry& entry, unsigned k, uint16_t operand, bool invert, const CompiledTable& table) {
    const int object = LogicEntry::OperandObject(operand) - 1;
    unsigned offset = kAreaFalse;
    entry.invert[k] = invert ? 1 : 0;
    entry.causeByte[k] = 0;
    entry.causeMask[k] = 0;
    if (object >= kFlatFirstLogicResult) {
        // Only entries of this table; a number beyond it reads false.
        const auto result = static_cast<unsigned>(object - kFlatFirstLogicResult);
        if (result < table.size) offset = kAreaResults + table.resultBase + result;
    } else if (object >= 0) {
        if (object >= kFlatFirstTimer) offset = kAreaTimers + static_cast<unsigned>(object - kFlatFirstTimer);
        else if (object >= kFlatFirstOutput) offset = kAreaOutputs + static_cast<unsigned>(object - kFlatFirstOutput);
        else offset = (table.blocking ? kAreaBlocking : kAreaChannels) + static_cast<unsigned>(object) * kSelectors +
                      (LogicEntry::OperandSelector(operand) >> 12);
        const auto bit = static_cast<unsigned>(GetChannelMaskBit(object));
        entry.causeByte[k] = static_cast<uint8_t>(bit / 8);
        entry.causeMask[k] = static_cast<uint8_t>(1u << (bit % 8));
    }
    entry.value[k] = static_cast<uint16_t>(offset);
}

void Compile(CompiledTable& table, const uint8_t* source, unsigned size, unsigned resultBase, bool blocking,
             uint8_t type) {
    table.size = static_cast<uint8_t>(size);
    table.resultBase = static_cast<uint8_t>(resultBase);
    table.blocking = blocking;
    table.type = type;
    std::memcpy(table.source, source, size * sizeof(LogicEntry));
    for (unsigned i = 0; i < size; ++i) {
        LogicEntry e;
        std::memcpy(&e, source + i * sizeof e, sizeof e);
        CompiledEntry& entry = table.entries[i];
        const bool empty = e.IsEmpty();
        const bool invertA = !empty && e.IsInvertA();
        const bool invertB = !empty && e.IsInvertB();
        // An empty entry clears its result.
        entry.truth = empty ? 0 : FoldInversions(kOperationTruth[e.GetOperation()], invertA, invertB);
        CompileOperand(entry, 0, e.GetOperandA(), invertA, table);
        CompileOperand(entry, 1, e.GetOperandB(), invertB, table);
        if (i == size - 1) table.lastEmpty = empty;
    }
    table.valid = true;
    g_logic.channelsDirty = true;
    // The pass took its channels before this table was known.
    if (g_logic.inPass) FillTableChannels(table);
}

// The entries in order: each reads its two values, writes its result where
// later entries read it, and (with Cause) puts its true operands into
// cause. Non-zero when a result changed.
template <bool Cause>
unsigned RunEntries(const CompiledTable& table, uint8_t* area, unsigned resultBase, EventMask& cause) {
    uint8_t* causeBits = cause.bits;
    uint8_t* own = area + kAreaResults + resultBase;
    unsigned changed = 0;
    const unsigned size = table.size;  // not reread after each store into cause
    for (unsigned i = 0; i < size; ++i) {
        const CompiledEntry& e = table.entries[i];
        const unsigned a = area[e.value[0]];
        const unsigned b = area[e.value[1]];
        if constexpr (Cause) {
            // A true operand (after its inversion) is a cause.
            causeBits[e.causeByte[0]] = static_cast<uint8_t>(causeBits[e.causeByte[0]] | (e.causeMask[0] & (0u - (a ^ e.invert[0]))));
            causeBits[e.causeByte[1]] = static_cast<uint8_t>(causeBits[e.causeByte[1]] | (e.causeMask[1] & (0u - (b ^ e.invert[1]))));
        }
        const unsigned old = own[i];
        const unsigned result = (e.truth >> (a | b << 1 | old << 2)) & 1u;
        own[i] = static_cast<uint8_t>(result);
        changed |= result ^ old;
    }
    return changed;
}

}  // namespace

int GetProgramParticipantState(int object) {
    if (object < 0) return kNoProgramParticipant;
    const uint8_t slot = g_cycleControl.FindParticipant(static_cast<unsigned>(object));
    return slot == CCycleControl::kNoSlot ? kNoProgramParticipant : g_cycleControl.GetParticipantState(slot);
}

void BeginLogicPass(const EventMask& stateBits, int count) {
    g_logic.causeOwner = -1;
    for (int i = count - 1; i >= 0; --i) {
        if (g_outputConfigs[i].IsActive() &&
            GetProgramParticipantState(kFlatFirstOutput + i) == kNoProgramParticipant) {
            g_logic.causeOwner = i;
            break;
        }
    }
    if (g_logic.channelsDirty) CollectChannels();
    for (unsigned i = 0; i < g_logic.channelCount; ++i) FillChannel(g_logic.channels[i]);
    // The outputs' bits start on a byte of the state bitmap; the bytes spread
    // past the last output are overwritten by the timers.
    constexpr unsigned kFirstOutputBit = kFlatFirstOutput + 604;
    static_assert(kFirstOutputBit % 8 == 0 && (kFlatOutputCount + 7) / 8 * 8 <= kFlatOutputCount + kFlatTimerCount);
    for (unsigned j = 0; j < (kFlatOutputCount + 7) / 8; ++j)
        std::memcpy(g_logic.area + kAreaOutputs + 8 * j, &kSpread[stateBits.bits[kFirstOutputBit / 8 + j]], 8);
    RefreshLogicTimers();
    g_logic.inPass = true;
}

void EndLogicPass() { g_logic.inPass = false; }

bool IsLogicPassRunning() { return g_logic.inPass; }

void RefreshLogicTimers() {
    for (unsigned k = 0; k < kEventTimerCount; ++k)
        g_logic.area[kAreaTimers + k] = IsEventTimerActive(static_cast<int>(k)) ? 1 : 0;
}

void RefreshLogicEvaluatedChannels() {
    if (!g_logic.inPass) return;
    for (int flat = kFlatFirstCalculated; flat < kFlatFirstExternal; ++flat) FillChannel(flat);
}

int EvaluateLogicTable(unsigned index, COutput& output, const OutputConfig& config, bool offTable, bool blocking,
                       EventMask& cause) {
    if (index >= kOutputCount) return 0;
    const uint8_t type = config.GetType();
    // Only a discrete output has an off-table.
    if (offTable && type != OutputConfig::kDiscrete) return 0;
    const unsigned size = config.GetLogicEntryCount();
    const unsigned resultBase = offTable ? OutputConfig::kDiscreteLogicEntries : 0;
    const uint8_t* source = reinterpret_cast<const uint8_t*>(&config) +
                            (offTable ? OutputConfig::kOffConditionOffset : OutputConfig::kOnConditionOffset);
    CompiledTable& table = g_tables[index][offTable ? 1 : 0];
    if (!table.valid || table.type != type || table.blocking != blocking ||
        std::memcmp(table.source, source, size * sizeof(LogicEntry)) != 0)
        Compile(table, source, size, resultBase, blocking, type);
    if (table.lastEmpty) return 0;

    uint8_t* area = g_logic.area;
    if (!g_logic.inPass) {
        // Called on its own: what it reads as it is now.
        FillTableChannels(table);
        RefreshLogicTimers();
    }
    // Only the table's own results can be read (a number beyond it reads false).
    const unsigned firstByte = resultBase / 8;
    const unsigned endByte = (resultBase + size + 7) / 8;
    uint8_t resultBits[kResultBytes];
    output.GetLogicResultBytes(resultBits);
    uint8_t* results = area + kAreaResults;
    for (unsigned j = firstByte; j < endByte; ++j) std::memcpy(results + 8 * j, &kSpread[resultBits[j]], 8);

    // The sources go into the cause bitmap only where it can be read: a
    // blocking output's switch-on, the last output of the pass, a table
    // evaluated on its own. Any other output's is cleared by the next one's.
    const bool wantCause = !g_logic.inPass || blocking || output.IsBlock() || static_cast<int>(index) == g_logic.causeOwner;
    const unsigned changed = wantCause ? RunEntries<true>(table, area, resultBase, cause)
                                       : RunEntries<false>(table, area, resultBase, cause);

    for (unsigned j = firstByte; j < endByte; ++j) {
        uint64_t bytes;
        std::memcpy(&bytes, results + 8 * j, sizeof bytes);
        resultBits[j] = Gather(bytes);
    }
    output.SetLogicResultBytes(resultBits);
    if (changed != 0) RequestOutputEvaluation();
    bool result = results[resultBase + size - 1] != 0;
    if (type == OutputConfig::kEnable) result = !result;
    return result ? 1 : 0;
}
