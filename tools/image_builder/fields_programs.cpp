// Description fields of the cycle programs.
//
//   cycle_program[1].defined = true
//   cycle_program[1].run_time = 0 3 0          hours, minutes, seconds
//   cycle_program[1].trigger_output[0] = 12    output + 1
//   cycle_program[1].p0_object = 358           participant 0: object + 1
//   cycle_program[1].p0_step_action = 2 1      its steps 0, 1, ...: 1-3
//   cycle_program[1].p0_step_minute = 0 2      ... and their times
#include <string>

#include "tools/image_builder/field_registry.h"

namespace image_builder {

void RegisterProgramFields(FieldRegistry& r) {
    const std::string s = "cycle_program";
    r.Flag(s, "defined", 0, 0);
    r.Flag(s, "to_successor", 0, 1);
    r.Flag(s, "journal", 0, 2);
    r.U8(s, "successor", 1);
    r.Array(s, "run_time", 2, FieldType::U8, 3, 1);
    r.FlagArray(s, "schedule_day", 5, 0, 7);  // Monday first
    r.Flag(s, "schedule_on", 5, 7);
    r.Array(s, "start_time", 6, FieldType::U8, 3, 1);
    r.Text(s, "name", 9, 19);
    r.Array(s, "trigger_output", 28, FieldType::U8, 12, 2);
    r.Array(s, "trigger_program", 29, FieldType::U8, 12, 2);

    constexpr uint32_t kParticipants = 52;
    constexpr uint32_t kParticipantSize = 41;
    for (uint32_t k = 0; k < 12; ++k) {
        const uint32_t base = kParticipants + k * kParticipantSize;
        // Built by appending: "p" + std::to_string(k) inserts at the front,
        // which g++ 12 at -O2 flags with a -Wrestrict it cannot prove.
        std::string p = "p";
        p += std::to_string(k);
        p += '_';
        r.fields.push_back({s, p + "object", base, FieldType::U16});
        r.fields.push_back({s, p + "task", base + 39, FieldType::U16});
        // The steps are three bytes apart: hour and action share the first.
        FieldDef hour{s, p + "step_hour", base + 3, FieldType::Bits, 0, 0, 6, 12, 3};
        FieldDef action{s, p + "step_action", base + 3, FieldType::Bits, 0, 6, 2, 12, 3};
        r.fields.push_back(hour);
        r.fields.push_back(action);
        r.Array(s, (p + "step_minute").c_str(), base + 4, FieldType::U8, 12, 3);
        r.Array(s, (p + "step_second").c_str(), base + 5, FieldType::U8, 12, 3);
    }
}

}  // namespace image_builder
