#include "core/evaluated_channels.h"

#include "core/formula_evaluator.h"
#include "core/input_channels.h"

void RunEvaluatorPass() {
    // FRN calls are known by their position in the pass.
    g_formulaEdgeIndex = 0;
    for (unsigned i = 0; i < kEvaluatorCount; ++i) {
        CEval* eval = GetEvaluatorObject(i);
        if (eval && !eval->IsOff()) eval->Convert(0.0f, CChannelRef(kCalculatedGroup, i));
    }
}
