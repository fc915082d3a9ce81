#pragma once
// What the plant reads of the controller's eight control loops. The plant
// only asks these questions, so tests can give it loops of their own and the
// plant does not depend on how the loop objects are built.
#include <cstdint>

#include "core/config_records.h"

class plant_loops {
public:
    virtual ~plant_loops() = default;

    virtual bool is_active(int loop) const = 0;
    virtual bool is_step_controller(int loop) const = 0;
    // The loop's output, %.
    virtual double output_value(int loop) const = 0;
    // Role 0 the more output, role 1 the less output; false when the loop
    // has no such output.
    virtual bool relay_energised(int loop, int role) const = 0;
    // Main loops (even numbers): the pair works as a cascade.
    virtual bool has_cascade(int main_loop) const = 0;
    // The loop's record; never null for loops 0-7.
    virtual const LoopConfig* config(int loop) const = 0;
};

// The controller's own loops.
plant_loops& controller_loops();
