// The description fields of the mimic schemes' elements land in the right
// bytes of the right record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/config_image.h"
#include "core/config_records.h"
#include "display/char_table.h"
#include "tools/image_builder/image_builder.h"
#include "tools/image_builder/image_description.h"

namespace {

using image_builder::ImageBuilder;

TEST(MimicFieldsTest, ElementFieldsWriteTheElementRecords) {
    ImageBuilder image;
    std::string error;
    // Element 49 is the last of a scheme, so a wrong stride or base shows up most clearly there.
    // Values such as 341, 612 and 475 do not fit one byte and would be cut if a field were written
    // too narrow.
    const char* text =
        "mnemo_scheme[2].element_type[49] = 7\n"
        "mnemo_scheme[2].element_object[49] = 341\n"
        "mnemo_scheme[2].element_style[49] = 0x11\n"
        "mnemo_scheme[2].element_transparent[49] = true\n"
        "mnemo_scheme[2].element_x[49] = 612\n"
        "mnemo_scheme[2].element_y[49] = 470\n"
        "mnemo_scheme[2].element_width[49] = 200\n"
        "mnemo_scheme[2].element_height[49] = 150\n"
        "mnemo_scheme[2].element_foreground[49] = 0xF800\n"
        "mnemo_scheme[2].element_background[49] = 0x001F\n"
        "mnemo_scheme[2].element_pen1[49] = 17\n"
        "mnemo_scheme[2].element_pen3[49] = 475\n"
        "mnemo_scheme[0].element_type[0] = 3\n"
        "mnemo_scheme[0].element_operable[0] = 1\n"
        "mnemo_scheme[0].element_text[0] = \"АВАРИЯ\"\n";
    ASSERT_TRUE(image_builder::ApplyDescription(image, text, &error)) << error;

    const MnemoSchemeConfig trend = image.Get<ConfigBlock::MnemoSchemes>(2);
    const MnemoElementConfig& e = trend.elements[49];
    EXPECT_EQ(e.GetType(), 7);
    EXPECT_EQ(e.object, 341);
    // The style value 0x11 and the transparent flag 0x80 share this byte; the flag is set later
    // and must leave the style bits as they were.
    EXPECT_EQ(e.style, 0x91);
    EXPECT_EQ(e.x, 612);
    EXPECT_EQ(e.y, 470);
    EXPECT_EQ(e.width, 200);
    EXPECT_EQ(e.height, 150);
    EXPECT_EQ(e.foreground, 0xF800);
    EXPECT_EQ(e.background, 0x001F);
    EXPECT_EQ(e.GetTrendPen(1), 17);
    // Pen 2 was not set, so a 0 here shows that writing pens 1 and 3 did not spill into it.
    EXPECT_EQ(e.GetTrendPen(2), 0);
    EXPECT_EQ(e.GetTrendPen(3), 475);

    // A caption ends at its first NUL.
    const MnemoElementConfig panel = image.Get<ConfigBlock::MnemoSchemes>(0).elements[0];
    // Only the operable flag was set, and it shows as 0x08 in the style byte.
    EXPECT_EQ(panel.style, 0x08);
    const auto caption = "АВАРИЯ"_dt;
    EXPECT_EQ(std::memcmp(panel.text, caption.c_str(), 6), 0);
    // Captions are filled up with zeros, unlike the input tags, which are padded with blanks.
    for (size_t i = 6; i < sizeof panel.text; ++i) EXPECT_EQ(panel.text[i], 0) << i;

    // Each line is one step too far: element 50 after 49, type 16, and a caption of 16 characters.
    EXPECT_FALSE(image_builder::ApplyDescription(image, "mnemo_scheme[0].element_type[50] = 1", &error));
    EXPECT_FALSE(image_builder::ApplyDescription(image, "mnemo_scheme[0].element_type[0] = 16", &error));
    EXPECT_FALSE(image_builder::ApplyDescription(image, "mnemo_scheme[0].element_text[0] = \"0123456789ABCDEF\"", &error));
}

}  // namespace
