#pragma once
// An evaluated channel that takes set values, bounded by its record's range,
// for the screens that step or type a calculated channel until the formulas
// take set values. Install puts one into the slot of evaluated channel k;
// the next rebuild of the channel objects replaces it.
#include <algorithm>
#include <new>

#include "core/input_channels.h"
#include "core/input_objects.h"

class SettableEval final : public CFormulaEval {
public:
    bool IsSettable(CChannelRef) const override { return true; }
    void SetValue(double v, CChannelRef ref) override {
        float low = 0.0f, high = 0.0f;
        if (GetChannelRange(ref, low, high) && low < high) v = std::clamp<double>(v, low, high);
        m_value = v;
    }
    void Compute(CChannelRef) override {}
    // The value as it stands, without the bounds.
    void Force(double v) { m_value = v; }

    static SettableEval& Install(unsigned k) {
        CEval* old = GetEvaluatorObject(k);
        old->~CEval();
        return *::new (static_cast<void*>(old)) SettableEval();
    }
};
// It lives in a slot sized for the evaluator classes.
static_assert(sizeof(SettableEval) == sizeof(CFormulaEval));
