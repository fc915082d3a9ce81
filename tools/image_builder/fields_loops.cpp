// Description fields of the control loops: aux_loop (loops 1, 3, 5, 7) and
// main_loop (loops 0, 2, 4, 6), whose first 80 bytes are the same record.
#include "tools/image_builder/field_registry.h"

namespace image_builder {

namespace {

// Both kinds of loop go through this one function, so a changed offset moves the field in aux_loop
// and main_loop alike. The section name s is the one thing that differs between the calls.
void RegisterLoopRecord(FieldRegistry& r, const std::string& s) {
    r.Bits(s, "pair_use", 0, 0, 2);  // main loops: 1 = cascade
    r.Flag(s, "discrete_outputs", 0, 2);
    r.Flag(s, "derivative", 0, 3);
    r.Flag(s, "on", 0, 4);
    r.Bits(s, "output_kind", 0, 5, 2);  // 0 step controller, 1 direct, 2 reverse
    r.Flag(s, "retain", 0, 7);
    r.U8(s, "filter_time", 1);
    r.U16(s, "remote_source", 2);  // flat channel number
    // Two floats at bytes 4 and 8; c follows directly at 12 and 16, so neither array can grow
    // without moving what comes after it.
    r.Array(s, "b", 4, FieldType::F32, 2, 4);
    r.Array(s, "c", 12, FieldType::F32, 2, 4);
    r.F32(s, "output_low", 20);
    r.F32(s, "output_high", 24);
    r.F32(s, "pulses_per_hour", 28);
    r.U16(s, "upper_switch", 32);  // channel + 1
    r.U16(s, "lower_switch", 34);
    r.U16(s, "position_channel", 36);
    r.U16(s, "pv_channel", 38);
    r.U8(s, "output_span", 40);
    r.U8(s, "output_zero", 41);
    r.U8(s, "trend_period", 42);
    r.U8(s, "third_pulse", 43);   // 0.1 s
    r.U8(s, "travel_time", 44);   // s
    r.U8(s, "min_pulse", 45);     // % of the period
    r.U8(s, "max_pulse", 46);
    r.U8(s, "output", 47);        // output + 1
    r.U8(s, "less_output", 48);
    r.U8(s, "third_output", 49);
    r.Bits(s, "parameter_set", 50, 0, 1);
    r.Bits(s, "setpoint_source", 51, 0, 2);
    // Shares byte 51 with its neighbours: setpoint_source has bits 0-1, this flag bit 2 and
    // edit_step bits 3-5.
    r.Flag(s, "travel_x5", 51, 2);
    r.Bits(s, "edit_step", 51, 3, 3);
    r.Array(s, "d", 52, FieldType::F32, 2, 4);
    r.Array(s, "a", 60, FieldType::F32, 2, 4);
    r.F32(s, "setpoint_low", 68);
    r.F32(s, "setpoint_high", 72);
    r.Flag(s, "remote_from_manual", 76, 0);
    r.Flag(s, "own_setpoint_limits", 76, 1);
    r.Flag(s, "remote_from_input", 76, 2);
    r.Flag(s, "ratio_times_source", 76, 3);
    r.Flag(s, "keep_setpoint", 76, 4);
}

}  // namespace

// Registers the common record under both section names, then adds the fields from byte 80 on for
// main_loop alone. A description that names one of these under aux_loop is rejected as an unknown
// field.
void RegisterLoopFields(FieldRegistry& r) {
    RegisterLoopRecord(r, "aux_loop");
    RegisterLoopRecord(r, "main_loop");
    const std::string m = "main_loop";
    r.F32(m, "alt_b", 80);
    r.F32(m, "alt_c", 84);
    r.F32(m, "negative_gain", 88);
    r.F32(m, "threshold1", 92);
    r.F32(m, "threshold2", 96);
    r.U8(m, "nonlinear_mode", 100);
}

}  // namespace image_builder
