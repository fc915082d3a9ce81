#pragma once
// The evaluated channels P1-P24 (formulas, tables, time profiles).

// Once per scan pass: every configured and enabled evaluated channel computes.
void RunEvaluatorPass();
