// The real-number editor: how a value opens in its cells and how typed
// cells are stored.
#include <string>

#include <gtest/gtest.h>

#include "display/dialog_items.h"
#include "core/status_bytes.h"
#include "display/graphics.h"

namespace {

std::string Cells(const CFloat& item) {
    std::string s;
    for (int i = 0; i < item.GetCellCount(); ++i) s += static_cast<char>(CFloat::CellChar(item.GetCell(i)));
    return s;
}

DialogItemDesc Row(int cells, bool sign) {
    DialogItemDesc row{};
    row.count = static_cast<uint8_t>(cells);
    row.mask = sign ? 1 : 0;
    row.xField = 100;
    row.y = 100;
    return row;
}

struct OpenCase {
    float value;
    int cells;
    bool sign;
    const char* shown;
};

class FloatOpenTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(FloatOpenTest, TheValueFillsTheCellsFromTheLeft) {
    const OpenCase& c = GetParam();
    const DialogItemDesc row = Row(c.cells, c.sign);
    float value = c.value;
    CFloat item;
    item.Attach(&row, &value);
    EXPECT_EQ(Cells(item), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Values, FloatOpenTest,
                         ::testing::Values(OpenCase{-12.5f, 7, true, "-12.500"}, OpenCase{0.05f, 7, true, " 0.0500"},
                                           OpenCase{20000000.0f, 7, true, " 0.0000"},
                                           OpenCase{37.5f, 6, true, " 37.50"}, OpenCase{123.0f, 4, false, "123."},
                                           OpenCase{0.0f, 3, false, "0.0"}));

TEST(FloatEditorTest, TypedCellsAreStoredOnlyAfterEnter) {
    const uint32_t stackBefore = g_graphics.GetSaveStackTop();
    const DialogItemDesc row = Row(6, true);
    float value = 37.5f;
    g_floatItem.Activate(&row, &value);
    EXPECT_TRUE(g_floatItem.IsTableShown());
    // Done without ENTER: nothing accepted.
    EXPECT_EQ(g_floatItem.OnKey(11), kItemFinished);
    bool accepted = true;
    g_floatItem.GetResult(accepted);
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(g_floatItem.IsTableShown());

    g_floatItem.Activate(&row, &value);
    // Cursor to cell 2 (keys 10), the digit 5 (5 x RIGHT from column 0), ENTER.
    g_floatItem.OnKey(10);
    g_floatItem.OnKey(10);
    for (int i = 0; i < 5; ++i) g_floatItem.OnKey(6);
    EXPECT_EQ(g_floatItem.OnKey(8), kItemKeyUsed);
    EXPECT_EQ(Cells(g_floatItem), " 35.50");
    EXPECT_EQ(g_floatItem.OnKey(16), 16);  // not the editor's key
    EXPECT_EQ(g_floatItem.OnKey(11), kItemFinished);
    g_floatItem.GetResult(accepted);
    ASSERT_TRUE(accepted);
    g_configStatus = 0;
    g_floatItem.Store(&row, &value);
    EXPECT_FLOAT_EQ(value, 35.5f);
    EXPECT_TRUE(g_configStatus & 0x40);
    g_configStatus = 0;
    // The editor's captions: cursor left, cursor right, done.
    EXPECT_EQ(g_floatItem.GetKeyCaption(0), 1);
    EXPECT_EQ(g_floatItem.GetKeyCaption(2), 3);
    EXPECT_EQ(g_floatItem.GetKeyCaption(3), 0);
    EXPECT_NE(GetEditorKeyLabel(3), nullptr);
    EXPECT_EQ(GetEditorKeyLabel(0), nullptr);
    EXPECT_EQ(g_graphics.GetSaveStackTop(), stackBefore);  // the table gave back what it saved
}

TEST(FloatEditorTest, MenuCancelsEvenAfterEnter) {
    const uint32_t stackBefore = g_graphics.GetSaveStackTop();
    const DialogItemDesc row = Row(5, false);
    float value = 1.5f;
    g_floatItem.Activate(&row, &value);
    g_floatItem.OnKey(8);
    EXPECT_EQ(g_floatItem.OnKey(1), kItemFinished);
    bool accepted = true;
    g_floatItem.GetResult(accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(g_graphics.GetSaveStackTop(), stackBefore);
}

}  // namespace
