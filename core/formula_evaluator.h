#pragma once
// The formula evaluator: runs the postfix byte code of core/formula_compiler.h
// on one stack of doubles. The scan pass evaluates the formula channels with
// it; the formula editor checks an expression with it (check mode).
//
// The stack, the edge memory and the edge index are shared by every
// evaluation: callers keep evaluations apart under the controller lock.
#include <cstdint>

inline constexpr unsigned kFormulaStackSize = 80;
inline constexpr unsigned kFormulaEdgeBytes = 1000;
// Values above this count as missing.
inline constexpr double kFormulaMissingLimit = 1e30;
// What the evaluator pushes for a missing value.
inline constexpr double kFormulaMissing = 2e30;

enum FormulaResult : uint8_t {
    kFormulaError = 0,
    kFormulaNoValue = 1,  // an operand channel has no value yet or is off
    kFormulaOk = 2,
};

extern double g_formulaStack[kFormulaStackSize];
// Edge bit i of the FRN calls: bit i % 8 of byte i / 8.
extern uint8_t g_formulaEdgeBits[kFormulaEdgeBytes];
// FRN calls executed so far in the current evaluator pass.
extern int32_t g_formulaEdgeIndex;

// Runs code[0..length). out is written only on success (kFormulaOk). check:
// the editor's validity check, in which every channel operand reads 1 and a
// loop operand ends the check as valid.
uint8_t EvaluateFormula(const uint8_t* code, uint8_t length, double& out, bool check);

// Forgets every edge (at each configuration apply).
void ClearFormulaEdgeMemory();

// A double truncated toward zero to a 32-bit signed integer; anything
// outside that range (and no number) gives -2147483648.
int32_t TruncateToInt32(double x);
