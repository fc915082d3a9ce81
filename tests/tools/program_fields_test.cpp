// The description fields of the cycle programs land on the record's bytes.
#include <gtest/gtest.h>

#include <string>

#include "core/config_image.h"
#include "core/config_records.h"
#include "tools/image_builder/image_builder.h"
#include "tools/image_builder/image_description.h"

namespace {

TEST(ProgramFieldsTest, StepsTriggersAndTimesFillTheirBytes) {
    image_builder::ImageBuilder image;
    // The highest indices are used for days, triggers, participants and steps (6 and 11), where a
    // wrong stride would miss by the most.
    const char* text =
        "cycle_program[5].defined = true\n"
        "cycle_program[5].to_successor = true\n"
        "cycle_program[5].successor = 6\n"
        "cycle_program[5].run_time = 1 2 3\n"
        "cycle_program[5].schedule_day[6] = 1\n"
        "cycle_program[5].trigger_output[11] = 135\n"
        "cycle_program[5].trigger_program[11] = 12\n"
        "cycle_program[5].p11_object = 483\n"
        "cycle_program[5].p11_task = 212\n"
        "cycle_program[5].p11_step_hour[11] = 23\n"
        "cycle_program[5].p11_step_action[11] = 3\n"
        "cycle_program[5].p11_step_minute[11] = 59\n"
        "cycle_program[5].p11_step_second = 7\n";
    std::string error;
    ASSERT_TRUE(image_builder::ApplyDescription(image, text, &error)) << error;
    const CycleProgram& p = image.Get<ConfigBlock::CyclePrograms>(5);
    EXPECT_TRUE(p.IsEnabled() && p.SwitchesToSuccessor() && !p.IsSwitchJournalled());
    EXPECT_EQ(p.GetSuccessor(), 6);
    // The three values are hours, minutes and seconds: 3600 + 120 + 3 = 3723.
    EXPECT_EQ(p.runTime.GetSeconds(), 3723u);
    // Marking a day does not by itself make the program count as scheduled.
    EXPECT_TRUE(p.IsScheduledOn(6) && !p.IsScheduledOn(5) && !p.IsScheduled());
    EXPECT_EQ(p.triggers[11].output, 135);
    EXPECT_EQ(p.triggers[11].program, 12);
    const CycleParticipant& last = p.participants[11];
    EXPECT_EQ(last.GetObject(), 483);
    EXPECT_EQ(last.GetTask(), 212);
    EXPECT_EQ(last.steps[11].GetAction(), 3);
    // Step 11 was given no seconds, so 23:59 makes 82800 + 3540 = 86340, and the action set on the
    // same step must not change that time.
    EXPECT_EQ(last.steps[11].GetSeconds(), 23u * 3600 + 59 * 60);
    // A field with several elements, named without an index, is written from element 0, so the 7
    // belongs to the first step.
    EXPECT_EQ(last.steps[0].second, 7);
    // Action 3 was accepted above, so 4 is the first value refused; the second line fails on its
    // record index, 13.
    EXPECT_FALSE(image_builder::ApplyDescription(image, "cycle_program[5].p0_step_action = 4\n", &error));
    EXPECT_FALSE(image_builder::ApplyDescription(image, "cycle_program[13].defined = true\n", &error));
}

}  // namespace
