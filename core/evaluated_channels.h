#pragma once
// The evaluated channels P1-P24 (formulas, tables, time profiles).

// Once per scan pass, before the alarm pass: every evaluated channel that is
// not off computes, in order P1-P24.
void RunEvaluatorPass();
