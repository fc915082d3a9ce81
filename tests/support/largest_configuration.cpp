#include "tests/support/largest_configuration.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/config_image.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/cycle_programs.h"
#include "core/input_channels.h"
#include "tests/support/cycle_time.h"
#include "tests/support/formula_tokens.h"
#include "tests/support/image_start.h"
#include "tests/support/largest_configuration_image.h"
#include "tools/image_builder/image_builder.h"

namespace largest_configuration {
namespace {

using image_builder::ImageBuilder;

// Every analog group carries inputs: the loops' current outputs come from the
// module in I/O slot 3, so base position 2 holds an input board.
constexpr unsigned kAnalogGroups[] = {0, 1, 2, 4, 5, 6, 7, 8};
constexpr unsigned kDiscreteGroups[] = {3, 9, 10, 11, 12, 13, 14};
constexpr uint8_t kLimits[4] = {10, 25, 75, 90};  // % of the range: LL, L, H, HH
constexpr uint8_t kLongestAveraging = 25;
// Loops whose parameter set the running program switches.
constexpr unsigned kProgramLoops[] = {1, 4, 6};
// Outputs that the running program forces.
constexpr unsigned kProgramOutputs[] = {5, 50, 100};

// A fixed xorshift generator: the same tables on every run and every
// standard library.
class Generator {
public:
    explicit Generator(uint32_t seed) : state_(seed) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    unsigned Below(unsigned n) { return Next() % n; }
    bool Percent(unsigned p) { return Below(100) < p; }

private:
    uint32_t state_;
};

int Flat(CChannelRef ref) { return static_cast<int>(ref.GetFlatIndex()); }

std::vector<int> AnalogInputs() {
    std::vector<int> list;
    for (unsigned g : kAnalogGroups)
        for (unsigned n = 0; n < 8; ++n) list.push_back(Flat(CChannelRef(g, n)));
    return list;
}

std::vector<int> DiscreteInputs() {
    std::vector<int> list;
    for (unsigned g : kDiscreteGroups)
        for (unsigned n = 0; n < CChannelRef(g, 0).GetGroupSize(); ++n) list.push_back(Flat(CChannelRef(g, n)));
    return list;
}

// Network channel e: analog, discrete and status signals in turn.
uint8_t NetworkKind(unsigned e) { return static_cast<uint8_t>(e % 3); }

void PutText(uint8_t* out, size_t size, const std::string& text) {
    std::memset(out, ' ', size);
    std::memcpy(out, text.data(), std::min(size, text.size()));
}

std::string Format(const char* format, unsigned a, unsigned b = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// ---------------------------------------------------------------------------
// Settings and hardware

CommonConfig MakeCommon() {
    CommonConfig c{};
    c.networkAddress = 1;
    c.port1 = 2 << 1;
    // Blocking outputs allowed, measurement archive of 72 channels, 8-hour shifts.
    c.controlFlags = 0x01 | (2 << 2) | (1 << 5);
    c.backlightTimeout = 60;
    c.brightness = 12;
    const uint8_t onDelays[4] = {0, 1, 2, 3};
    const uint8_t offDelays[4] = {0, 1, 2, 4};
    std::memcpy(c.onDelays, onDelays, 4);
    std::memcpy(c.offDelays, offDelays, 4);
    for (unsigned k = 0; k < 5; ++k) PutText(c.unitNames[k], 6, Format("UNIT%u", k + 1));
    c.reportOffset = 72;
    c.reportFlags = 0x01;
    // Engineering units, program control on with pause and switch allowed.
    c.modeFlags = 0x02 | 0x04 | 0x18;
    return c;
}

HardwareConfig MakeHardware() {
    HardwareConfig h{};
    h.boardCodes[0] = 20;  // universal inputs
    h.boardCodes[1] = 2;   // thermocouples
    h.boardCodes[2] = 20;  // universal inputs
    h.slotTypes[0] = 1;    // relays of outputs 0-4
    h.slotTypes[1] = 2;    // 5-14
    h.slotTypes[2] = 2;    // 15-24
    h.slotTypes[3] = 4;    // current outputs 1-8
    // Groups 4-8, eight analog channels each: thermocouples; current and
    // thermocouples (4 + 4, then 2 + 6); pneumatic; current.
    const uint8_t modules[5] = {2, 7, 9, 48, 15};
    std::memcpy(h.analogModules, modules, 5);
    for (unsigned g = 0; g < 3; ++g) {
        h.discreteModules[g] = 1;
        h.upperDiscreteModules[g] = 1;
    }
    return h;
}

ChannelExtras MakeChannelExtras() {
    ChannelExtras x{};
    x.port2 = 2 << 1;
    for (unsigned k = 0; k < ChannelExtras::kEntryCount; ++k) {
        x.entries[k].device = static_cast<uint8_t>(1 + k % 30);
        x.entries[k].function = static_cast<uint8_t>(3 + k % 2);
        x.entries[k].registerAddress = static_cast<uint16_t>(100 + 2 * k);
    }
    return x;
}

// ---------------------------------------------------------------------------
// Channels

void FillHead(ChannelConfig& c, const std::string& tag, unsigned i) {
    PutText(c.tag, sizeof c.tag, tag);
    c.unitCode = static_cast<uint8_t>(i % 22);
    c.flags = static_cast<uint8_t>(0x20 | (i % 6 == 5 ? 0x10 : 0) | (i % 4) << 6);
    c.delayCodes = static_cast<uint8_t>(0xF0 | (i % 4) | ((i / 4) % 4) << 2);
    c.rangeLow = 0.0f;
    c.rangeHigh = 100.0f;
    for (unsigned k = 0; k < 4; ++k) c.limits[k] = kLimits[k];
    c.archiveMode = static_cast<uint8_t>(1 + i % 4);
}

// Record r is channel r % 8 of group r / 8 (groups 0-2) or r / 8 + 1.
InputConfig MakeInput(unsigned r) {
    const unsigned group = r < 24 ? r / 8 : r / 8 + 1;
    const unsigned n = r % 8;
    InputConfig c{};
    FillHead(c, Format("AI %02u.%u", group, n + 1), r);
    c.spanCorrection = 99;
    c.zeroCorrection = 99;
    switch (group) {
    case 0: c.sensorRange = n < 4 ? 0 : (7 << 5) | 1; break;  // 4-20 mA, or 0-1 V (subtype 7)
    case 1: c.sensorRange = 2; break;                          // type K
    case 5: c.sensorRange = n < 4 ? 0 : 6; break;              // 4-20 mA, type J
    case 6: c.sensorRange = n < 2 ? 0 : 3; break;              // 4-20 mA, type R
    case 8: c.sensorRange = 1; break;                          // 0-20 mA
    default: break;
    }
    // Group 0 carries the loops' process values, which the loops filter.
    c.averaging = group == 0 ? 0 : kLongestAveraging;
    c.hysteresis = 0x80 | 10;  // 1 % of the range
    c.rangeExtension = 0x21;
    return c;
}

// Record d: group 3 (0-7), then groups 9-14.
DiscreteInputConfig MakeDiscrete(unsigned d) {
    const unsigned group = d < 8 ? 3 : 9 + (d - 8) / 12;
    const unsigned n = d < 8 ? d : (d - 8) % 12;
    DiscreteInputConfig c{};
    PutText(c.tag, sizeof c.tag, Format("DI %02u.%u", group, n + 1));
    c.flags = static_cast<uint8_t>(0x20 | (d % 5 == 4 ? 0x10 : 0) | (d % 4) << 6);
    c.delayCodes = static_cast<uint8_t>((d % 4) | ((d / 4) % 4) << 2);
    PutText(c.stateText, sizeof c.stateText, "ON");
    // Alarm kind, alarm group, the first one runs the operating-time
    // counter, some contacts normally closed.
    c.mode = static_cast<uint8_t>((d % 4) | (d % 8) << 3 | (d == 0 ? 0x40 : 0) | (d % 7 == 3 ? 0x80 : 0));
    return c;
}

ExternChannelConfig MakeNetwork(unsigned e) {
    ExternChannelConfig c{};
    PutText(c.tag, sizeof c.tag, Format("NET %03u", e + 1));
    c.unitCode = static_cast<uint8_t>(e % 17);
    const uint8_t kind = NetworkKind(e);
    c.flags = static_cast<uint8_t>(kind << 1 | (kind != 0 && e % 5 == 1 ? 0x08 : 0) | (e % 4 == 3 ? 0x10 : 0));
    c.source = static_cast<uint8_t>(1 + e % 24);
    c.valueNumber = static_cast<uint8_t>(e);
    c.rangeLow = 0.0f;
    c.rangeHigh = 100.0f;
    return c;
}

// ---------------------------------------------------------------------------
// Formulas

// The formula name of a measured channel: I module.channel.
std::string ChannelName(int flat) {
    const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
    const unsigned g = ref.GetGroup();
    const unsigned module = g <= 3 ? g + 1 : g <= 8 ? g + 7 : g <= 11 ? g + 12 : g + 19;
    return Format("I%u.%u", module, ref.GetNumber() + 1);
}

// W module.position of output n (modules of 5, 10, 10, 10, then 20 outputs).
std::string OutputName(unsigned n) {
    static constexpr unsigned kOffsets[] = {0, 5, 15, 25, 35, 55, 75, 95, 115};
    unsigned d = 8;
    while (kOffsets[d] > n) --d;
    return Format("W%u.%u", d + 1, n - kOffsets[d] + 1);
}

// Three shapes of about 150 bytes of code each (the compiler's limit is
// 160): channel, network, evaluated, output and loop operands under most of
// the functions. The analog terms keep the result inside 0-100.
std::string MakeFormula(unsigned k) {
    const std::vector<int> analog = AnalogInputs();
    const std::vector<int> discrete = DiscreteInputs();
    auto a = [&](unsigned i) { return ChannelName(analog[(7 * k + 11 * i) % analog.size()]); };
    const std::string x = ChannelName(discrete[(5 * k + 3) % discrete.size()]);
    const unsigned loop = 1 + k % kLoopCount;
    const unsigned analogNetwork = 1 + 3 * (k % 40);   // B1, B4, ...: analog kind
    const unsigned stateNetwork = 2 + 3 * (k % 40);    // discrete kind
    const unsigned other = 1 + (k + 5) % kEvaluatorCount;
    const std::string n = std::to_string(loop);
    std::string f;
    auto add = [&f](std::initializer_list<std::string_view> parts) {
        for (std::string_view part : parts) f += part;
    };
    switch (k % 3) {
    case 0:
        add({a(0), "*0.5+", a(1), "*0.4+MAX(", a(2), ",", a(3), ")*0.02+ABS(SIN(", a(4), "))+LIM(", a(5),
             ",12)+SGN(K", n, ")+", OutputName((k * 7) % 135), "*0.5+", x, "*0.5+MIN(B",
             std::to_string(analogNetwork), ",", a(6), ")*0.01"});
        break;
    case 1:
        add({"RPL(", a(0), ",50)*0.6+", a(1), "*0.3+SQR(ABS(", a(2), "))*0.1+LN(", a(3), "+1)*0.1+EQ(", x,
             ",1)+GT(", a(4), ",", a(5), ")+CYR(", std::to_string(kRunningProgram), ")*0.1+REG(", n,
             ")*0.1+P", std::to_string(other), "*0.01"});
        break;
    default:
        add({"(", a(0), "+", a(1), "+", a(2), ")*0.25+TRC(", a(3), "*0.01)+INT(", a(4), "*0.01)+PWR(", a(5),
             "*0.01,2)+ABS(COS(", a(6), "))+FRN(", x, ",1)+LTE(B", std::to_string(stateNetwork), ",0.5)+MAX(Z", n,
             ",0)*0.01"});
        break;
    }
    return f;
}

EvalConfig MakeEvaluated(unsigned k) {
    EvalConfig c{};
    FillHead(c, Format("P%u", k + 1), k);
    c.initialValue = 50.0f;
    c.kindBits = EvalConfig::kFormula;
    const std::vector<uint8_t> tokens = FormulaTokens(MakeFormula(k));
    c.formulaLength = static_cast<uint8_t>(tokens.size());
    std::memcpy(c.tokens, tokens.data(), std::min(tokens.size(), sizeof c.tokens));
    return c;
}

// ---------------------------------------------------------------------------
// Outputs

uint16_t Operand(int object, uint16_t selector = 0) { return static_cast<uint16_t>((object + 1) | selector); }

// Any source but a result: analog channels with each selector and with
// none, discrete, evaluated and network channels, outputs and timers.
uint16_t RandomOperand(Generator& g, const std::vector<int>& analog, const std::vector<int>& discrete) {
    static constexpr uint16_t kSelectors[] = {0x1000, 0x2000, 0x4000, 0x8000, 0x3000, 0xC000, 0x6000, 0};
    const unsigned kind = g.Below(100);
    if (kind < 30) return Operand(analog[g.Below(analog.size())], kSelectors[g.Below(8)]);
    if (kind < 48) return Operand(discrete[g.Below(discrete.size())]);
    if (kind < 60) return Operand(kFlatFirstCalculated + g.Below(kEvaluatorCount), kSelectors[g.Below(8)]);
    if (kind < 70) {
        // Discrete and status network channels: an analog one has no alarm.
        unsigned e = g.Below(kExternChannelCount);
        if (NetworkKind(e) == 0) e = (e + 1) % kExternChannelCount;
        return Operand(kFlatFirstExternal + static_cast<int>(e));
    }
    if (kind < 88) return Operand(kFlatFirstOutput + g.Below(kOutputConfigCount));
    return Operand(kFlatFirstTimer + g.Below(kEventTimerCount));
}

// A table of `count` entries, none empty: random operations, inversions
// and operands, many of them earlier results and a few later ones. The
// last entry is the table's result: an alarm of a channel that the feed
// moves XOR the entry before it, so that the output switches with it.
void FillTable(OutputConfig& c, bool offTable, unsigned count, Generator& g, uint16_t driver,
               const std::vector<int>& analog, const std::vector<int>& discrete) {
    for (unsigned i = 0; i < count; ++i) {
        LogicEntry e{};
        if (i + 1 == count) {
            e.operation = LogicEntry::kXor;
            e.operandA = driver;
            e.operandB = Operand(kFlatFirstLogicResult + static_cast<int>(i) - 1);
        } else {
            e.operation = static_cast<uint8_t>(g.Below(4) | (g.Percent(20) ? 0x40 : 0) | (g.Percent(20) ? 0x80 : 0));
            e.operandA = RandomOperand(g, analog, discrete);
            const unsigned b = g.Below(100);
            if (b < 35 && i > 0) e.operandB = Operand(kFlatFirstLogicResult + static_cast<int>(g.Below(i)));
            else if (b < 40) e.operandB = Operand(kFlatFirstLogicResult + static_cast<int>(i + 1 + g.Below(count - 1 - i)));
            else if (b < 45) e.operandB = 0;  // A alone
            else e.operandB = RandomOperand(g, analog, discrete);
        }
        c.SetLogicEntry(offTable, i, e);
    }
}

OutputConfig MakeOutput(unsigned n, Generator& g) {
    const std::vector<int> analog = AnalogInputs();
    const std::vector<int> discrete = DiscreteInputs();
    OutputConfig c{};
    PutText(c.tag, sizeof c.tag, Format("OUT %03u", n + 1));
    const uint8_t type = static_cast<uint8_t>(n % 4);  // signalling, discrete, blocking, enable
    c.typeBits = type;
    c.flags = static_cast<uint8_t>(0x04 | (type == OutputConfig::kDiscrete ? 0x08 : 0) | (n % 9 == 0 ? 0x40 : 0));
    c.options = static_cast<uint8_t>(0x02 | (type == OutputConfig::kDiscrete || type == OutputConfig::kEnable ? 0x01 : 0));
    c.onDelay = static_cast<uint8_t>(n % 7 == 0 ? 3 : 0);
    c.onTimeLimit = static_cast<uint8_t>(type == OutputConfig::kSignal && n % 3 == 0 ? 40 : 0);
    c.groupBits = static_cast<uint8_t>((n % 8) | ((n / 4) % 2) << 3 | (n % 4) << 5 | (n % 5 == 0 ? 0x80 : 0));
    const int channel = analog[(5 * n) % analog.size()];
    if (type == OutputConfig::kDiscrete) {
        FillTable(c, false, OutputConfig::kDiscreteLogicEntries, g, Operand(channel, 0x4000), analog, discrete);
        FillTable(c, true, OutputConfig::kDiscreteLogicEntries, g, Operand(channel, 0x2000), analog, discrete);
    } else {
        const uint16_t driver = n % 5 == 2 ? Operand(discrete[n % discrete.size()]) : Operand(channel, 0x4000);
        FillTable(c, false, OutputConfig::kLogicEntries, g, driver, analog, discrete);
    }
    return c;
}

// ---------------------------------------------------------------------------
// Timers, archive, loops, programs

EventTimerConfig MakeTimer(unsigned t) {
    struct Plan {
        int object;
        uint8_t mode, code;
        bool begin;
        uint8_t duration;
    };
    // Analog channels (with their alarm codes), discrete, evaluated and
    // network channels; never an output, whose switching in the middle of
    // an output pass would change a timer under the pass. The durations are
    // shorter than the states the feed holds, or the timer is on at once.
    const Plan plans[kEventTimerCount] = {
        {Flat(CChannelRef(4, 0)), 2, 2, true, 20},  {Flat(CChannelRef(3, 0)), 1, 0, true, 2},
        {Flat(CChannelRef(1, 1)), 3, 0, true, 10},  {kFlatFirstCalculated + 3, 3, 2, false, 15},
        {kFlatFirstExternal + 1, 2, 0, true, 10},        {Flat(CChannelRef(9, 4)), 1, 0, false, 0},
        {Flat(CChannelRef(5, 6)), 3, 1, true, 30},  {Flat(CChannelRef(7, 3)), 0, 2, true, 1},
        {Flat(CChannelRef(12, 8)), 2, 0, true, 4},  {kFlatFirstCalculated + 12, 1, 1, true, 1},
    };
    const Plan& p = plans[t];
    EventTimerConfig c{};
    c.flags = static_cast<uint8_t>(p.mode | p.code << 2 | (p.begin ? 0x10 : 0) | 0x80);
    c.object = static_cast<uint16_t>(p.object);
    c.duration = p.duration;
    return c;
}

// 72 channels at 0.5 s for 2 days (the data area holds them all): analog and
// discrete inputs, evaluated and network channels, outputs.
ArchiveChannelConfig MakeArchive(unsigned k) {
    const std::vector<int> analog = AnalogInputs();
    const std::vector<int> discrete = DiscreteInputs();
    int source;
    bool analogSource = true;
    if (k < 24) source = analog[(k * 2) % analog.size()];
    else if (k < 32) source = discrete[(k - 24) * 9], analogSource = false;
    else if (k < 48) source = kFlatFirstCalculated + static_cast<int>(k - 32);
    else if (k < 56) {
        const unsigned e = (k - 48) * 5;
        source = kFlatFirstExternal + static_cast<int>(e);
        analogSource = NetworkKind(e) == 0;
    } else source = kFlatFirstOutput + static_cast<int>((k - 56) * 8), analogSource = false;
    ArchiveChannelConfig c{};
    c.flags = static_cast<uint8_t>(0x01 | (analogSource ? (k % 4) << 3 : 0x40));
    c.SetPeriodCode(0);
    c.SetDepthCode(1);
    c.source = static_cast<int16_t>(source);
    c.scaleLow = 0.0f;
    c.scaleHigh = analogSource ? 100.0f : 1.0f;
    PutText(c.name, sizeof c.name, Format("ARC %02u", k + 1));
    c.unitCode = static_cast<uint8_t>(k % 22);
    c.directoryPosition = 0xFFFF;
    return c;
}

bool IsProgramLoop(unsigned n) {
    for (unsigned l : kProgramLoops)
        if (l == n) return true;
    return false;
}

// Loop n: its own PID on current output n + 1 over channel n of group 0,
// with the longest PV filter.
void FillLoop(LoopConfig& c, unsigned n) {
    const bool reverse = n % 3 == 1;
    c.flags = static_cast<uint8_t>(0x10 | (n % 2 == 0 ? 0x08 : 0) | (reverse ? 2 : 1) << 5 | 0x80);
    c.filterTime = 25;
    c.proportional[0] = 1.0f;
    c.proportional[1] = 0.8f;
    c.integral[0] = 30.0f;
    c.integral[1] = 60.0f;
    c.outputLow = 0.0f;
    c.outputHigh = 100.0f;
    c.pulsesPerHour = 360.0f;
    c.pvChannel = static_cast<uint16_t>(Flat(CChannelRef(0, n)) + 1);
    c.outputSpan = 99;
    c.outputZero = 99;
    c.trendPeriodCode = static_cast<uint8_t>(n % 8);
    c.maxPulse = 100;
    c.outputNumber = static_cast<uint8_t>(n + 1);
    // The program's loops take their parameter set from it.
    c.setpointOptions = static_cast<uint8_t>((IsProgramLoop(n) ? LoopConfig::kCycleSource : 0) | 2 << 3);
    c.derivative[0] = 0.5f;
    c.derivative[1] = 0.25f;
    c.gain[0] = 1.0f;
    c.gain[1] = 1.5f;
    c.setpointLow = 0.0f;
    c.setpointHigh = 100.0f;
}

MainLoopConfig MakeMainLoop(unsigned k) {
    MainLoopConfig c{};
    FillLoop(c, 2 * k);
    c.altProportional = 1.2f;
    c.altIntegral = 45.0f;
    c.negativeErrorGain = 0.8f;
    c.errorThreshold1 = 5.0f;
    c.errorThreshold2 = 10.0f;
    c.nonlinearMode = static_cast<uint8_t>(k % 4);
    return c;
}

LoopConfig MakeAuxLoop(unsigned k) {
    LoopConfig c{};
    FillLoop(c, 2 * k + 1);
    return c;
}

// Program p: 12 participants with 12 steps each. The running program has
// outputs, channels and loops without setpoint tasks (a task would take its
// loop to Remote) and no output triggers (it stays); the others have
// triggers, successors and loop tasks. Program 0 stays the idle program.
CycleProgram MakeProgram(unsigned p) {
    const std::vector<int> analog = AnalogInputs();
    const std::vector<int> discrete = DiscreteInputs();
    const bool running = static_cast<int>(p) == kRunningProgram;
    CycleProgram c{};
    c.flags = static_cast<uint8_t>(p == 0 || running ? 0x05 : 0x07);
    if (p != 0) {
        c.successor = static_cast<uint8_t>(running ? 0 : p % 12 + 1);
        if (!running) c.runTime = CycleAt(static_cast<int>(600 + 60 * p));
    }
    PutText(c.name, sizeof c.name, Format("PROGRAM %02u", p));
    if (p != 0 && !running) {
        for (unsigned t = 0; t < 12; ++t) {
            c.triggers[t].output = static_cast<uint8_t>(1 + (p * 11 + t * 7) % kOutputConfigCount);
            c.triggers[t].program = static_cast<uint8_t>((p + t + 1) % kCycleProgramCount);
        }
    }
    for (unsigned s = 0; s < 12; ++s) {
        CycleParticipant& part = c.participants[s];
        int object;  // as stored: object + 1
        if (running) {
            if (s < 3) object = kFlatFirstOutput + static_cast<int>(kProgramOutputs[s]) + 1;
            else if (s < 6) object = 476 + static_cast<int>(kProgramLoops[s - 3]);
            else if (s < 9) object = analog[(s * 13) % analog.size()] + 1;
            else if (s < 11) object = discrete[s * 7] + 1;
            else object = kFlatFirstCalculated + 20 + 1;
        } else if (s < 4) {
            object = kFlatFirstOutput + static_cast<int>((p * 12 + s * 5) % kOutputConfigCount) + 1;
        } else if (s < 6 && p != 0) {
            const unsigned loop = (p + s) % kLoopCount;
            object = 476 + static_cast<int>(loop);
            part.task = static_cast<uint16_t>(kFlatFirstCalculated + (p + s) % kEvaluatorCount + 1);
        } else {
            object = analog[(p * 7 + s) % analog.size()] + 1;
        }
        part.object = static_cast<uint16_t>(object);
        for (unsigned j = 0; j < 12; ++j)
            part.steps[j] = CycleAt(static_cast<int>(2 + 4 * j + s % 4), static_cast<int>(1 + (j + s) % 3));
    }
    return c;
}

void SetAll(ImageBuilder& image) {
    using B = ConfigBlock;
    image.SetDeviceId("9999");
    image.Set<B::Common>(0, MakeCommon());
    image.Set<B::Hardware>(0, MakeHardware());
    image.Set<B::ChannelExtras>(0, MakeChannelExtras());
    image.Set<B::DeviceAddress>(0, {192, 168, 0, 172});
    for (unsigned k = 0; k < kNetworkEntryCount; ++k)
        image.Set<B::NetworkEntries>(k, NetworkEntry{{192, 168, 1, static_cast<uint8_t>(10 + k)}, static_cast<uint8_t>(k + 1), 0});
    for (unsigned k = 0; k < kNetworkParameterCount; ++k)
        image.Set<B::NetworkParameters>(k, static_cast<uint16_t>(1 + (k * 7) % 475));
    for (unsigned r = 0; r < kInputConfigCount; ++r) image.Set<B::InputConfigs>(r, MakeInput(r));
    for (unsigned d = 0; d < kDiscreteConfigCount; ++d) image.Set<B::DiscreteConfigs>(d, MakeDiscrete(d));
    for (unsigned e = 0; e < kExternConfigCount; ++e) image.Set<B::ExternConfigs>(e, MakeNetwork(e));
    for (unsigned k = 0; k < kEvalConfigCount; ++k) image.Set<B::EvalConfigs>(k, MakeEvaluated(k));
    Generator g(0x5EED1135u);
    for (unsigned n = 0; n < kOutputConfigCount; ++n) image.Set<B::OutputConfigs>(n, MakeOutput(n, g));
    // Current outputs 1-8 carry the loops; 9-16 have no board.
    for (unsigned k = 0; k < kLoopCount; ++k) image.Set<B::AnalogOutputSources>(k, static_cast<uint16_t>(0xF000 + k));
    for (unsigned t = 0; t < kEventTimerCount; ++t) image.Set<B::EventTimers>(t, MakeTimer(t));
    for (unsigned k = 0; k < kArchiveConfigCount; ++k) image.Set<B::ArchiveConfigs>(k, MakeArchive(k));
    for (unsigned k = 0; k < kMainLoopCount; ++k) image.Set<B::MainLoops>(k, MakeMainLoop(k));
    for (unsigned k = 0; k < kAuxLoopCount; ++k) image.Set<B::AuxLoops>(k, MakeAuxLoop(k));
    for (unsigned p = 0; p < kCycleProgramCount; ++p) image.Set<B::CyclePrograms>(p, MakeProgram(p));
}

// Position 0-1 of a triangle of `period` passes.
float Triangle(unsigned pass, unsigned period) {
    const unsigned half = period / 2;
    const unsigned phase = pass % period;
    return phase < half ? static_cast<float>(phase) / half : 2.0f - static_cast<float>(phase) / half;
}

}  // namespace

bool IsAnalogInput(CChannelRef ref) {
    if (!ref.IsAnalog() || ref.GetNumber() >= 8) return false;
    for (unsigned g : kAnalogGroups)
        if (g == ref.GetGroup()) return true;
    return false;
}

bool IsDiscreteInput(CChannelRef ref) { return ref.IsValid() && ref.IsDiscrete(); }

std::vector<uint8_t> BuildImage() {
    ImageBuilder image;
    SetAll(image);
    return image.Build();
}

float InputValue(CChannelRef ref, unsigned pass, bool changing) {
    const unsigned i = ref.GetFlatIndex();
    const CAbstractInput* object = GetInputObject(ref);
    float low = 0.0f, high = 1.0f;
    if (object && object->IsAnalog(ref) && GetChannelRange(ref, low, high)) {
        // Steady: spread over all five zones of the limits; changing: a
        // triangle of 20-56 passes through all of them.
        const float position = changing ? 0.02f + 0.96f * Triangle(pass + 11 * i, 20 + 6 * (i % 7))
                                        : 0.05f + 0.9f * static_cast<float>((37 * i) % 100) / 100.0f;
        return low + (high - low) * position;
    }
    // Two-state channels hold each state for 6-11 passes, longer than their
    // delays (at most 4 passes).
    const bool on = changing ? ((pass + i) / (6 + i % 6)) % 2 != 0 : (7 * i) % 3 == 0;
    return on ? 1.0f : 0.0f;
}

}  // namespace largest_configuration

void StartLargestConfiguration() {
    static const std::vector<uint8_t> image = largest_configuration::BuildImage();
    StartOnImageWithLoopsClosed(image.data(), image.size());
    g_cycleControl.SwitchTo(largest_configuration::kRunningProgram);
}

void FeedLargestConfigurationInputs(unsigned pass, bool changing) {
    // Every channel in use but the evaluated ones: the same feed serves any
    // configuration, the built-in one included.
    for (CChannelRef ref = CChannelRef::FromFlatIndex(0); ref.IsValid(); ref.Next()) {
        if (ref.IsCalculated()) continue;
        const CAbstractInput* object = GetInputObject(ref);
        if (!object || object->IsOff()) continue;
        StoreSimulatedValue(ref, largest_configuration::InputValue(ref, pass, changing));
    }
}
