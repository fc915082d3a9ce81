// Rows of the settings screens: reading and writing a row's field, the
// handles of what a row names, and the layout of a written table.
#include <cstdint>

#include <gtest/gtest.h>

#include "core/status_bytes.h"
#include "display/settings_rows.h"
#include "display/settings_screen.h"

namespace {

uint32_t TwiceOption(uint32_t value, int direction) { return direction == 0 ? value / 2 : value * 2; }

constexpr const char* kOptionTexts[] = {"A"_st, "B"_st, "C"_st};
constexpr MenuOptions kOptions{kOptionTexts};
constexpr MenuOptions kConvertedOptions{TwiceOption, kOptionTexts};

DialogItemDesc RowOf(const RowDraft& draft) { return draft.Finish(); }

TEST(SettingsRowsTest, BitFieldsReadShiftedDown) {
    const uint8_t record[4] = {0x00, 0xA3, 0x5C, 0xFF};
    struct Case {
        uint8_t mask;
        unsigned offset;
        uint32_t bits;
    };
    for (const Case& c : {Case{Bits(5, 7), 1, 5}, Case{Bits(0, 1), 1, 3}, Case{Bits(2, 4), 2, 7}, Case{kWholeByte, 2, 0x5C},
                          Case{0, 3, 0}}) {
        DialogItemDesc row{};
        row.mask = c.mask;
        row.valueOffset = static_cast<uint16_t>(c.offset);
        EXPECT_EQ(GetItemBits(&row, record), c.bits) << "mask " << int(c.mask);
    }
    EXPECT_EQ(GetItemBits(nullptr, record), 0u);
    DialogItemDesc row{};
    row.mask = 0xFF;
    EXPECT_EQ(GetItemBits(&row, nullptr), 0u);
}

TEST(SettingsRowsTest, MenuIndexReadsThroughTheConversionAndRefusesValuesPastTheOptions) {
    uint8_t record[2] = {0, 0};
    const DialogItemDesc plain = RowOf(Menu(1, Bits(4, 6), kOptions));
    ASSERT_EQ(plain.count, 4);  // options + 1
    record[1] = 0x20;
    EXPECT_EQ(GetMenuIndex(&plain, record), 2u);
    record[1] = 0x30;  // index 3: no such option
    EXPECT_EQ(GetMenuIndex(&plain, record), 0u);
    EXPECT_EQ(GetRawMenuIndex(&plain, record), 3u);

    const DialogItemDesc converted = RowOf(Menu(0, kWholeByte, kConvertedOptions));
    record[0] = 4;
    EXPECT_EQ(GetMenuIndex(&converted, record), 2u);
}

TEST(SettingsRowsTest, SetMenuIndexMergesIntoTheByteAndMarksTheChange) {
    g_configStatus = 0;
    uint8_t record[2] = {0, 0x8F};
    const DialogItemDesc row = RowOf(Menu(1, Bits(4, 6), kOptions));
    SetMenuIndex(&row, record, 3);
    EXPECT_EQ(record[1], 0xAF);  // bits outside the field kept
    EXPECT_NE(g_configStatus & 0x40, 0);

    const DialogItemDesc converted = RowOf(Menu(0, kWholeByte, kConvertedOptions));
    SetMenuIndex(&converted, record, 2);
    EXPECT_EQ(record[0], 2);

    // Without a bit field the index is ORed in and never cleared.
    DialogItemDesc unmasked = row;
    unmasked.mask = 0;
    unmasked.valueOffset = 0;
    record[0] = 0x10;
    SetMenuIndex(&unmasked, record, 2);
    EXPECT_EQ(record[0], 0x11);
}

TEST(SettingsRowsTest, ChannelValuesOfByteAndTwelveBitCategories) {
    const uint8_t record[3] = {0x34, 0xA2, 0x00};
    const DialogItemDesc wide = RowOf(Channel(0, 2, false));
    const DialogItemDesc byte = RowOf(Channel(0, 9, true));
    EXPECT_EQ(GetItemChannel(&wide, record), 0x234u);  // high nibble of the next byte ignored
    EXPECT_EQ(GetItemChannel(&byte, record), 0x34u);
    for (unsigned c : {4u, 9u, 11u, 14u}) EXPECT_TRUE(IsByteCategory(c)) << c;
    for (unsigned c : {1u, 2u, 8u, 16u}) EXPECT_FALSE(IsByteCategory(c)) << c;
}

TEST(SettingsRowsTest, HandlesResolveOnlyToTheirOwnKind) {
    const DialogItemDesc text = RowOf(Lbl("Текст"_st));
    const DialogItemDesc menu = RowOf(Menu(0, kWholeByte, kOptions));
    EXPECT_NE(GetRowText(&text), nullptr);
    EXPECT_EQ(GetRowMenu(&text), nullptr);
    EXPECT_EQ(GetRowMenu(&menu), &kOptions);
    EXPECT_EQ(GetRowText(&menu), nullptr);
    EXPECT_EQ(GetRowButtonAction(&menu), nullptr);
    // The same target, the same handle.
    const uint32_t again = RowOf(Menu(3, Bit(1), kOptions)).pointer;
    const uint32_t first = menu.pointer;
    EXPECT_EQ(again, first);
    DialogItemDesc stray = text;
    stray.pointer = 0xFFFFFF;  // from nowhere
    EXPECT_EQ(GetRowText(&stray), nullptr);
    stray.pointer = 0;
    EXPECT_EQ(GetRowText(&stray), nullptr);
}

// A small table: the layout places labels, fields, frames and the default
// controlling row, and numbers label rows by the static before a field.
constexpr RowLayout kLayout = {{10, 300, 0}, 2, 280, 40, 14, 10, 470};
constexpr RowDraft kWritten[] = {
    Hdr(100, "Заголовок"_st),                // 0
    Lbl("Вкл."_st), Check(10, 5),            // 1, 2
    Lbl("Тег"_st), Text(0, 9),               // 3, 4
    Box(),                                   // 5
    Lbl("Уст."_st), Check(11, 4), Float(21, 7, true).On(7),  // 6-8
    Col(),
    Head("Раздел"_st),                       // 9
    Lbl("Код"_st), Roller(9, kWholeByte, 21).Off(2).Act(kCommitEnterAgain),  // 10, 11
};
constexpr auto kDrafts = LayOutRows<12>(kWritten, kLayout, 2);
static_assert(RowTypesAre(kDrafts, kRowStatic, "0, 1, 3, 6, 9-10"));
static_assert(RowTypesAre(kDrafts, kRowBox, "5"));
const RowTable<12> kTable(kDrafts);

TEST(SettingsRowsTest, ALaidOutTableKeepsItsNumbersLabelsAndControls) {
    const DialogItemDesc* header = kTable.Row(0);
    EXPECT_EQ(header->GetX(), 100);
    EXPECT_EQ(header->GetY(), 24);

    const DialogItemDesc* on = kTable.Row(2);
    EXPECT_EQ(on->labelRow, 2);          // row 1
    EXPECT_EQ(on->controllingRow, 0);    // the default's own row is free
    EXPECT_EQ(on->GetY(), kTable.Row(1)->GetY());
    EXPECT_EQ(on->GetX(), 10 + 4 + 8 * 10);

    const DialogItemDesc* tag = kTable.Row(4);
    EXPECT_EQ(tag->controllingRow, 3);   // the default, row 2
    EXPECT_EQ(tag->GetY(), on->GetY() + 14);

    // Two fields on the label's line: the second after the first.
    const DialogItemDesc* limitOn = kTable.Row(7);
    const DialogItemDesc* limit = kTable.Row(8);
    EXPECT_EQ(limit->GetY(), limitOn->GetY());
    EXPECT_EQ(limit->GetX(), limitOn->GetX() + limitOn->width + 8);
    EXPECT_EQ(limit->controllingRow, 8);
    EXPECT_EQ(limit->labelRow, 7);       // the static before it, row 6

    // The frame closes round its lines before the next column.
    const DialogItemDesc* box = kTable.Row(5);
    EXPECT_EQ(box->GetX(), 10);
    EXPECT_LT(box->GetY(), kTable.Row(6)->GetY());
    EXPECT_GT(box->GetY() + box->height, kTable.Row(6)->GetY() + 12);
    EXPECT_EQ(static_cast<int>(box->width), 280);

    // The next column starts at the top again.
    const DialogItemDesc* code = kTable.Row(11);
    EXPECT_EQ(kTable.Row(9)->GetY(), 40);
    EXPECT_EQ(code->GetX(), 300 + 4 + 8 * 10);
    EXPECT_TRUE(GetShowWhenOff(code));
    EXPECT_EQ(code->controllingRow, 3);
    EXPECT_EQ(GetPostCommitAction(code), kCommitEnterAgain);
    EXPECT_EQ(GetItemX(code), code->GetX());
    EXPECT_EQ(kTable.Row(12), nullptr);
    EXPECT_EQ(kTable.Row(-1), nullptr);
}

}  // namespace
