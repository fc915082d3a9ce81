/*
 * Answers the plant's questions from the controller's own loops. The loop is looked up again at
 * each call and nothing is kept between calls, so an answer reflects the loop as it is at that
 * moment. Where no loop is found, the answer is false, 0.0 or null.
 */
#include "host/model/plant_loops.h"

#include "core/control_loops.h"
#include "core/outputs.h"

namespace {

class core_loops final : public plant_loops {
public:
    bool is_active(int n) const override {
        const CBaseControl* loop = get(n);
        return loop && loop->IsActive();
    }

    bool is_step_controller(int n) const override {
        const CBaseControl* loop = get(n);
        return loop && loop->IsStepController();
    }

    double output_value(int n) const override {
        const CBaseControl* loop = get(n);
        return loop ? loop->GetOutputValue() : 0.0;
    }

    bool relay_energised(int n, int role) const override {
        const CBaseControl* loop = get(n);
        if (!loop || role < 0) return false;
        const COutput* output = loop->GetOutput(static_cast<unsigned>(role));
        return output && output->IsRelayEnergised();
    }

    bool has_cascade(int main_loop) const override {
        const CBaseControl* loop = get(main_loop);
        return loop && loop->HasCascadeLoop();
    }

    const LoopConfig* config(int n) const override {
        const CBaseControl* loop = get(n);
        return loop ? loop->GetConfig() : nullptr;
    }

private:
    // The sign is tested before the cast, which would turn -1 into a huge unsigned index. Callers
    // must allow for a null result.
    static const CBaseControl* get(int n) { return n < 0 ? nullptr : GetLoop(static_cast<unsigned>(n)); }
};

core_loops g_coreLoops;

}  // namespace

plant_loops& controller_loops() { return g_coreLoops; }
