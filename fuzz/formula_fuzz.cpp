// The formula compiler and evaluator on random token strings and random
// channel states, on the built-in image.
//
// Input: byte 0 flags, byte 1 the number of channel states (0-8), then that
// many states of 8 bytes (u16 object 0-474: a channel or, from 340, an
// output; u16 status; f32 value), then the token string. Flags: bit 0 also
// run the tokens as an evaluated channel's formula through the passes, bits
// 1-2 that channel's kind (the tokens are then its record from byte 42),
// bit 3 run the tokens as hand-made byte code.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/config_image.h"
#include "core/config_records.h"
#include "core/evaluated_channels.h"
#include "core/formula_compiler.h"
#include "core/formula_evaluator.h"
#include "core/input_channels.h"
#include "core/outputs.h"
#include "core/startup.h"
#include "fuzz/support/fuzz_start.h"
#include "platform/test_clock.h"

namespace {

constexpr unsigned kFuzzedChannel = 23;  // P24

platform::TestClock g_clock({2026, 5, 4, 13, 5, 9, 0});
EvalConfig g_baseline[kEvalConfigCount];

void Check(bool ok) {
    if (!ok) std::abort();
}

// Runs code from a buffer of exactly its length, so that the sanitizer
// catches any read past it.
void Evaluate(const uint8_t* code, size_t length, bool check) {
    if (length > 255) length = 255;
    auto bytes = std::make_unique<uint8_t[]>(length ? length : 1);
    if (length) std::memcpy(bytes.get(), code, length);
    double out = -1.0;
    const uint8_t r = EvaluateFormula(bytes.get(), static_cast<uint8_t>(length), out, check);
    Check(r <= kFormulaOk);
    if (r == kFormulaOk) Check(std::isfinite(out) && out <= kFormulaMissingLimit);
    else Check(out == -1.0);
}

void ApplyChannelState(const uint8_t* p) {
    uint16_t object, status;
    float value;
    std::memcpy(&object, p, 2);
    std::memcpy(&status, p + 2, 2);
    std::memcpy(&value, p + 4, 4);
    object %= kFlatFirstOutput + kFlatOutputCount;
    if (object >= kFlatFirstOutput) {
        if (COutput* output = GetOutput(object - kFlatFirstOutput)) output->SetStatus(status);
        return;
    }
    const CChannelRef ref = CChannelRef::FromFlatIndex(object);
    StoreSimulatedValue(ref, value);
    if (CAbstractInput* input = GetInputObject(ref)) input->SetStatusFlags(status & 0x3FFF);
}

// Every input starts from the built-in image's evaluated channels, channel
// objects and outputs.
void StartFresh() {
    std::memcpy(g_evalConfigs, g_baseline, sizeof g_baseline);
    RebuildChannelObjects(true);
    RebuildOutputs(true);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartOnBuiltInImage(g_clock);
    std::memcpy(g_baseline, g_evalConfigs, sizeof g_baseline);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    const unsigned states = data[1] % 9u;
    size_t at = 2;
    if (size < at + 8u * states) return 0;

    StartFresh();
    for (unsigned i = 0; i < states; ++i, at += 8) ApplyChannelState(data + at);
    const uint8_t* tokens = data + at;
    const size_t length = size - at;

    CFormulaCompiler compiler;
    const bool compiled = compiler.Compile(tokens, static_cast<unsigned>(length));
    Check(compiler.GetCodeLength() <= kFormulaCodeSize);
    if (compiled) {
        Check(compiler.GetCodeLength() > 0);
        g_formulaEdgeIndex = 0;
        Evaluate(compiler.GetCode(), compiler.GetCodeLength(), false);
        Evaluate(compiler.GetCode(), compiler.GetCodeLength(), true);
    }
    if (flags & 0x08) Evaluate(tokens, length, (flags & 0x10) != 0);

    if (flags & 0x01) {
        // The tokens as P24's record from byte 42 (a formula: its length and
        // tokens), then passes of the evaluated channels.
        EvalConfig& c = g_evalConfigs[kFuzzedChannel];
        c.flags = 0x20;
        c.rangeLow = -1000.0f;
        c.rangeHigh = 1000.0f;
        uint8_t* record = reinterpret_cast<uint8_t*>(&c);
        const uint8_t kind = static_cast<uint8_t>((flags >> 1) & 0x03);
        if (kind == EvalConfig::kFormula) {
            const size_t n = length < EvalConfig::kTokenCapacity ? length : EvalConfig::kTokenCapacity;
            c.kindBits = 0;
            c.formulaLength = static_cast<uint8_t>(n);
            if (n) std::memcpy(c.tokens, tokens, n);
        } else {
            const size_t n = length < sizeof c - 42 ? length : sizeof c - 42;
            if (n) std::memcpy(record + 42, tokens, n);
            c.kindBits = static_cast<uint8_t>((c.kindBits & ~0x03) | kind);
        }
        CheckSettings();
        RebuildChannelObjects(false);
        const CChannelRef ref(kCalculatedGroup, kFuzzedChannel);
        if (CEval* eval = GetEvaluatorObject(kFuzzedChannel)) {
            if (eval->GetTypeCode() == kTypeProfile) static_cast<CTaskEval*>(eval)->Start(ref);
            eval->SetValue(static_cast<double>(length), ref);
        }
        for (int pass = 0; pass < 20; ++pass) RunEvaluatorPass();
        for (unsigned i = 0; i < kEvaluatorCount; ++i) {
            const CEval* eval = GetEvaluatorObject(i);
            Check(eval != nullptr);
            Check(std::isfinite(eval->GetValue(CChannelRef(kCalculatedGroup, i))));
        }
        double out = 0.0;
        if (CEval* eval = GetEvaluatorObject(kFuzzedChannel)) eval->EvaluateInto(ref, out);
    }
    return 0;
}
