// The channel categories of the selector rows on the built-in device: which
// values each category lets a selector stop on, how it shows them, and
// whether a stored value counts as set for the rows it controls.
#include <string>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/control_loops.h"
#include "display/graphics.h"
#include "display/settings_categories.h"
#include "display/settings_rows.h"
#include "tests/support/demo_device.h"
#include "tests/support/screen_reader.h"

namespace {

class CategoryTest : public DemoDeviceTest {
protected:
    void SetUp() override {
        DemoDeviceTest::SetUp();
        g_inputConfigs[1].flags &= static_cast<uint8_t>(~0x20);  // 01.02 switched off
        g_evalConfigs[0].flags |= 0x20;                           // P1 a formula
        g_evalConfigs[0].kindBits = EvalConfig::kFormula;
        g_evalConfigs[1].flags |= 0x20;                           // P2 a table
        g_evalConfigs[1].kindBits = EvalConfig::kTable;
        g_externConfigs[0].source = 1;                            // B1 analog
        g_externConfigs[1].source = 1;                            // B2 discrete
        g_externConfigs[1].flags = 0x02;
        g_outputConfigs[7].options = 0x02;                        // W2.03 in use
        g_outputConfigs[7].typeBits = OutputConfig::kSignal;
        g_outputConfigs[3].options = 0x02;                        // W1.04 a pulse-width output
        g_outputConfigs[3].typeBits = OutputConfig::kPwm;
        g_outputConfigs[100].options = 0;                         // W8.06 not in use
        g_eventTimerConfigs[0].flags = 0x80;
        g_eventTimerConfigs[1].flags = 0x00;
        g_archiveConfigs[0].flags = 0x01;
        g_archiveConfigs[1].flags = 0x00;
        g_mainLoopConfigs[0].setpointOptions = LoopConfig::kCycleSource;  // loop 0 run by the programs
        g_commonConfig.modeFlags &= static_cast<uint8_t>(~0x04);     // program control off
        Apply();
    }

    static std::string Shown(unsigned category, uint32_t value) {
        g_graphics.SetColours(15, 0);
        g_graphics.SetCursor(100, 200);
        PutCategoryValue(category, value);
        return screen::ReadText(100, 200, kCategoryValueChars, kFontMedium);
    }
};

struct AcceptCase {
    unsigned category;
    uint32_t value;
    bool accepted;
};

TEST_F(CategoryTest, EachCategoryAcceptsItsOwnObjects) {
    const AcceptCase cases[] = {
        // 1: channels with a value
        {1, 0, true}, {1, 1, false}, {1, 48, true}, {1, 188, true}, {1, 189, false}, {1, 212, true}, {1, 340, false},
        // 2: and outputs in use that are not pulse-width outputs
        {2, 347, true}, {2, 343, false}, {2, 440, false}, {2, 475, false},
        // 3: analog sources
        {3, 0, true}, {3, 48, false}, {3, 188, true}, {3, 212, true}, {3, 213, false},
        // 4: archive channels
        {4, 0, true}, {4, 1, false}, {4, 24, false},
        // 5: analog inputs and evaluated channels only
        {5, 0, true}, {5, 188, true}, {5, 212, false},
        // 6, 7: and timers and logic results
        {6, 475, true}, {6, 476, false}, {6, 500, true}, {6, 535, false}, {7, 584, true}, {7, 585, false},
        // 8: typed inputs switched on or not, then everything
        {8, 1, true}, {8, 56, false}, {8, 300, true},
        // 9, 14: outputs by number
        {9, 7, true}, {9, 3, false}, {14, 3, true}, {14, 7, false},
        // 10: the program-control value only while it is on
        {10, 485, false}, {10, 475, true},
        // 12: discrete sources, never evaluated channels
        {12, 48, true}, {12, 0, false}, {12, 188, false}, {12, 213, true}, {12, 212, false},
        // 13: analog sources and loops that are active and not cascade outer loops
        {13, 340, true}, {13, 343, false}, {13, 341, false},
        // 15: discrete sources and outputs
        {15, 48, true}, {15, 347, true}, {15, 0, false},
        // 16: cycle participants: never network channels; loops run by the programs
        {16, 1, true}, {16, 188, true}, {16, 212, false}, {16, 347, true}, {16, 475, true}, {16, 477, false},
        // other numbers: every value
        {20, 19, true}, {20, 20, false},
    };
    for (const AcceptCase& c : cases)
        EXPECT_EQ(IsCategoryValueAccepted(c.category, c.value), c.accepted) << c.category << " " << c.value;

    g_commonConfig.modeFlags |= 0x04;  // program control on
    EXPECT_TRUE(IsCategoryValueAccepted(10, 485));
}

TEST_F(CategoryTest, RangesFollowTheCategoriesAndTheArchiveCapacity) {
    EXPECT_EQ(GetCategoryRange(1), 340u);
    EXPECT_EQ(GetCategoryRange(7), 585u);
    EXPECT_EQ(GetCategoryRange(11), 16u);
    EXPECT_EQ(GetCategoryRange(14), 35u);
    EXPECT_EQ(GetCategoryRange(16), 483u);
    EXPECT_EQ(GetCategoryRange(30), 30u);
    for (auto [mode, channels] : {std::pair{0u, 24u}, std::pair{1u, 48u}, std::pair{2u, 72u}, std::pair{7u, 72u}}) {
        g_commonConfig.controlFlags = static_cast<uint8_t>(mode << 2);
        EXPECT_EQ(GetCategoryRange(4), channels) << mode;
    }
}

TEST_F(CategoryTest, ValuesShowAsTheirObjects) {
    EXPECT_EQ(Shown(1, 0), "01.01 ");
    EXPECT_EQ(Shown(2, 347), "W2.03 ");
    EXPECT_EQ(Shown(4, 0), " 01   ");
    EXPECT_EQ(Shown(6, 480), " T.06 ");
    EXPECT_EQ(Shown(9, 7), "W2.03 ");
    EXPECT_EQ(Shown(11, 1), "V1.02 ");
    EXPECT_EQ(Shown(13, 341), " K.02 ");
    EXPECT_EQ(Shown(16, 476), " K.02 ");
    EXPECT_EQ(Shown(16, 340), "W1.01 ");
    EXPECT_EQ(Shown(3, 200), " P.13 ");
    EXPECT_EQ(Shown(5, 300), "??????");  // beyond the range: the invalid mark
    const std::string program = Shown(10, 485);
    EXPECT_NE(program.find('.'), std::string::npos);  // the program-control text
    EXPECT_NE(program, Shown(10, 484));
}

TEST_F(CategoryTest, StoredValuesCountAsSetByCategory) {
    DialogItemDesc none = Channel(0, 2, true).Finish();
    EXPECT_FALSE(IsChannelSet(0, &none));  // none
    EXPECT_TRUE(IsChannelSet(1, &none));   // 01.01, an analog source
    EXPECT_FALSE(IsChannelSet(49, &none)); // 04.01 is discrete
    const DialogItemDesc objects = Channel(0, 8, false).Finish();
    EXPECT_TRUE(IsChannelSet(0, &objects));
    EXPECT_FALSE(IsChannelSet(1, &objects));  // switched off
    const DialogItemDesc outputs = Channel(0, 9, false).Finish();
    EXPECT_TRUE(IsChannelSet(100, &outputs));
    // Loops count when they have a cascade partner.
    const DialogItemDesc loops = Channel(0, 13, false).Finish();
    EXPECT_TRUE(IsChannelSet(0, &loops));
    EXPECT_TRUE(IsChannelSet(342, &loops));   // loop 2 runs a cascade
    EXPECT_FALSE(IsChannelSet(340, &loops));
    const DialogItemDesc participants = Channel(0, 16, false).Finish();
    EXPECT_FALSE(IsChannelSet(0, &participants));
    EXPECT_TRUE(IsChannelSet(475, &participants));
}

}  // namespace
