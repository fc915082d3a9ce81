// The dialog items on their own: how the editors fill their cells and
// parse them back, the text and formula editors, the rollers, channel
// selectors, check boxes, buttons and menu rows.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/config_records.h"
#include "core/status_bytes.h"
#include "display/dialog_items.h"
#include "display/graphics.h"
#include "display/settings_categories.h"
#include "tests/support/controller_state.h"
#include "tests/support/formula_tokens.h"
#include "tests/support/screen_reader.h"

namespace {

// The fixture sets nothing up. The tests share the global items, so an edit that is not finished
// otherwise is closed with MENU (key 1), and no open table is left for the next test.
class ItemTest : public ::testing::Test {};

// A cell holds a position in the item's character table, not a character, so it goes through
// CharOfCell before it can be compared with text.
std::string Cells(const CFloat& item) {
    std::string s;
    for (int i = 0; i < item.GetCellCount(); ++i) s += static_cast<char>(item.CharOfCell(item.GetCell(i)));
    return s;
}

// Builds a row in memory without a screen. Fields not set here are zero, so the value lies at
// offset 0 of the record unless the test moves it. A cell is 8 pixels wide, and the meaning of the
// mask depends on the row type: for a real number, 1 adds a sign cell.
DialogItemDesc Row(uint32_t type, int cells, uint8_t mask = 0, int x = 100, int y = 100) {
    DialogItemDesc row{};
    row.type = type;
    row.count = static_cast<uint8_t>(cells);
    row.mask = mask;
    row.width = static_cast<uint16_t>(8 * cells);
    row.xField = static_cast<uint16_t>(x);
    row.y = static_cast<uint16_t>(y);
    return row;
}

// Types cells by table column: RIGHT to the column, ENTER.
void TypeColumns(CEdit& item, std::initializer_list<int> columns) {
    // ENTER moves the cursor on, so the columns land in successive cells. The table column wraps,
    // which lets the inner loop reach a column to the left as well; a column that the table does
    // not have would keep it running for ever.
    for (int c : columns) {
        while (item.GetTableColumn() != c) item.OnKey(6);
        item.OnKey(8);
    }
}

// ---------------------------------------------------------------------------
// Real numbers

struct OpenCase {
    float value;
    int cells;
    // With a sign, the first cell is kept for it and shows a blank for values that are not
    // negative, as in " 37.50".
    bool sign;
    const char* shown;
};

class FloatOpenTest : public ::testing::TestWithParam<OpenCase> {};

// Attaching fills the cells without opening the table. The digits before the point take what they
// need and the decimals use up the rest: -12.5 in 7 cells gives the sign, "12", the point and
// "500".
TEST_P(FloatOpenTest, TheValueFillsTheCellsFromTheLeft) {
    const OpenCase& c = GetParam();
    const DialogItemDesc row = Row(kRowFloat, c.cells, c.sign ? 1 : 0);
    float value = c.value;
    CFloat item;
    item.Attach(&row, &value);
    EXPECT_EQ(Cells(item), c.shown);
}

// The edge cases are a value too large for its cells and a NaN, which both open as zeros, and 123
// in 4 cells, where the point takes the last cell and no decimals fit.
INSTANTIATE_TEST_SUITE_P(Values, FloatOpenTest,
                         ::testing::Values(OpenCase{-12.5f, 7, true, "-12.500"}, OpenCase{0.05f, 7, true, " 0.0500"},
                                           OpenCase{20000000.0f, 7, true, " 0.0000"},
                                           OpenCase{37.5f, 6, true, " 37.50"}, OpenCase{123.0f, 4, false, "123."},
                                           OpenCase{0.0f, 3, false, "0.0"},
                                           OpenCase{std::numeric_limits<float>::quiet_NaN(), 5, true, " 0.00"}));

TEST_F(ItemTest, TypedRealNumberCellsAreStoredOnlyAfterEnter) {
    // An open table saves the screen under it on this stack. The level is compared at the end to
    // show that both edits gave it back.
    const uint32_t stackBefore = g_graphics.GetSaveStackTop();
    const DialogItemDesc row = Row(kRowFloat, 6, 1);
    float value = 37.5f;
    g_floatItem.Activate(&row, &value);
    EXPECT_TRUE(g_floatItem.IsTableShown());
    // Done without ENTER: nothing accepted.
    EXPECT_EQ(g_floatItem.OnKey(11), kItemFinished);
    // Starts as true so that the false below must have been written by GetResult.
    bool accepted = true;
    g_floatItem.GetResult(accepted);
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(g_floatItem.IsTableShown());

    g_floatItem.Activate(&row, &value);
    // The cells are " 37.50" with the cursor on the sign. Two steps right put it on the 7 in cell
    // 2, which the typed 5 then replaces to give 35.50.
    g_floatItem.OnKey(10);
    g_floatItem.OnKey(10);
    TypeColumns(g_floatItem, {5});  // the digit 5 in cell 2
    EXPECT_EQ(Cells(g_floatItem), " 35.50");
    // A key the editor does not handle comes back unchanged, so the caller can act on it.
    EXPECT_EQ(g_floatItem.OnKey(16), 16);  // not the editor's key
    EXPECT_EQ(g_floatItem.OnKey(11), kItemFinished);
    g_floatItem.GetResult(accepted);
    ASSERT_TRUE(accepted);
    // Cleared so that bit 0x40, the mark of a changed configuration, can only come from the Store
    // below.
    g_configStatus = 0;
    g_floatItem.Store(&row, &value);
    EXPECT_FLOAT_EQ(value, 35.5f);
    EXPECT_TRUE(g_configStatus & 0x40);
    // The editor's captions: cursor left, cursor right, done.
    EXPECT_EQ(g_floatItem.GetKeyCaption(0), kCaptionCursorLeft);
    EXPECT_EQ(g_floatItem.GetKeyCaption(2), kCaptionDone);
    EXPECT_EQ(g_floatItem.GetKeyCaption(3), kCaptionNone);
    EXPECT_NE(GetEditorKeyLabel(3), nullptr);
    EXPECT_EQ(GetEditorKeyLabel(0), nullptr);
    EXPECT_EQ(g_graphics.GetSaveStackTop(), stackBefore);  // the table gave back what it saved
}

TEST_F(ItemTest, MenuCancelsAnEditorEvenAfterEnter) {
    const uint32_t stackBefore = g_graphics.GetSaveStackTop();
    const DialogItemDesc row = Row(kRowFloat, 5);
    float value = 1.5f;
    g_floatItem.Activate(&row, &value);
    // ENTER alone marks the edit as accepted. MENU must withdraw that mark and also give back the
    // saved screen area.
    g_floatItem.OnKey(8);
    EXPECT_EQ(g_floatItem.OnKey(1), kItemFinished);
    bool accepted = true;
    g_floatItem.GetResult(accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(g_graphics.GetSaveStackTop(), stackBefore);
}

TEST_F(ItemTest, TheRealNumberTableOpensAboveRowsLowOnTheScreen) {
    // 440 is the last position with the table below the row and 441 the first with it above. The
    // table's text line is then at 457 in the first case and at 421 in the second.
    for (int y : {440, 441}) {
        const DialogItemDesc row = Row(kRowFloat, 5, 0, 100, y);
        float value = 1.0f;
        g_floatItem.Activate(&row, &value);
        // The table's cells are drawn in grey on dark blue at its text line.
        const int line = y >= 441 ? y - 20 : y + 17;
        // Table columns are 8 pixels apart and start with the digit 0, so the second one must read
        // "1".
        EXPECT_EQ(screen::ReadText(104 + 8, line, 1, 1), "1") << y;
        g_floatItem.OnKey(1);
    }
}

// ---------------------------------------------------------------------------
// Hexadecimal and decimal values

struct DigitCase {
    uint32_t type;
    int cells;
    uint16_t value;
    const char* shown;
};

class DigitOpenTest : public ::testing::TestWithParam<DigitCase> {};

TEST_P(DigitOpenTest, TheValueFillsTheDigitCells) {
    const DigitCase& c = GetParam();
    const DialogItemDesc row = Row(c.type, c.cells);
    uint16_t value = c.value;
    // The two items have different types. The cast to the common base lets the conditional yield a
    // reference to the item itself and not a copy.
    CFloat& item = c.type == kRowHex ? static_cast<CFloat&>(g_hexIntItem) : g_integerItem;
    item.Attach(&row, &value);
    EXPECT_EQ(Cells(item), c.shown);
}

// Short values are filled with leading zeros. Values too long for the row keep their lowest
// digits: 0x1234 in 2 cells shows "34" and 12345 in 4 cells shows "2345".
INSTANTIATE_TEST_SUITE_P(Values, DigitOpenTest,
                         ::testing::Values(DigitCase{kRowHex, 4, 0x00AF, "00AF"}, DigitCase{kRowHex, 2, 0x1234, "34"},
                                           DigitCase{kRowHex, 5, 0xFFFF, "0FFFF"},
                                           DigitCase{kRowDecimal, 4, 7, "0007"},
                                           DigitCase{kRowDecimal, 4, 12345, "2345"},
                                           DigitCase{kRowDecimal, 5, 65535, "65535"}));

struct ParseCase {
    uint32_t type;
    std::vector<int> columns;  // table columns typed from cell 0
    uint16_t stored;
};

// Joins the plain item fixture with the parameter interface, so the cases run on the same base as
// the other item tests.
class DigitStoreTest : public ItemTest, public ::testing::WithParamInterface<ParseCase> {};

// Blanks before the first digit are skipped and the next blank ends the number: blank, 1, 2, blank
// gives 12, but 1, blank, 2 gives 1. A row of blanks stores 0. The result is cut to 16 bits, so
// 99999 becomes 99999 - 65536 = 34463.
TEST_P(DigitStoreTest, DigitsUpToTheFirstBlankAreStored) {
    const ParseCase& c = GetParam();
    const DialogItemDesc row = Row(c.type, static_cast<int>(c.columns.size()));
    // A value that no case expects, so a Store that wrote nothing would be noticed, even where 0
    // is the right answer.
    uint16_t value = 0xEEEE;
    CFloat& item = c.type == kRowHex ? static_cast<CFloat&>(g_hexIntItem) : g_integerItem;
    item.Activate(&row, &value);
    // The row has as many cells as the case has columns, so every cell is typed over and no digit
    // of the old value remains.
    for (int column : c.columns) {
        while (item.GetTableColumn() != column) item.OnKey(6);
        item.OnKey(8);
    }
    item.OnKey(11);
    item.Store(&row, &value);
    EXPECT_EQ(value, c.stored);
}

// Decimal table: columns 0-9 the digits, 10 blank; hexadecimal: 0-15, 16 blank.
INSTANTIATE_TEST_SUITE_P(Values, DigitStoreTest,
                         ::testing::Values(ParseCase{kRowDecimal, {10, 1, 2, 10}, 12},
                                           ParseCase{kRowDecimal, {1, 10, 2, 10}, 1},
                                           ParseCase{kRowDecimal, {10, 10, 10}, 0},
                                           ParseCase{kRowDecimal, {9, 9, 9, 9, 9}, 34463},  // 99999 wraps
                                           ParseCase{kRowHex, {0, 0, 10, 15}, 0x00AF},
                                           ParseCase{kRowHex, {16, 15, 15}, 0x00FF}));

// ---------------------------------------------------------------------------
// Text

TEST_F(ItemTest, TheTextTableOpensBelowOrAboveItsRow) {
    uint8_t tag[9] = {'A', 'B', 0};
    // The table opens 14 pixels below the row's y up to 356. From 357 it goes above, with its top
    // 124 pixels higher than the row: 357 - 124 = 233.
    for (auto [y, top] : {std::pair{300, 314}, std::pair{356, 370}, std::pair{357, 233}}) {
        const DialogItemDesc row = Row(kRowText, 9, 0, 200, y);
        g_editItem.Activate(&row, tag);
        EXPECT_EQ(g_editItem.GetTableTop(), top) << y;
        // The first table cell, the blank, is drawn at (107, top + 4); the next is '!'.
        EXPECT_EQ(screen::ReadText(115, top + 4, 1, 1), "!") << y;
        g_editItem.OnKey(1);
    }
}

TEST_F(ItemTest, TextIsStoredWhenEnterWasPressedAndDoneEndsTheEdit) {
    // The record has nine bytes and the row nine cells, so a full text leaves no room for a
    // closing zero.
    uint8_t tag[9] = {'A', 'B', 0, 0, 0, 0, 0, 0, 0};
    const DialogItemDesc row = Row(kRowText, 9, 0, 200, 100);
    g_editItem.Activate(&row, tag);
    EXPECT_EQ(g_editItem.GetCell(2), ' ');  // a zero byte shows as a blank
    // MENU after ENTER: nothing stored.
    g_editItem.OnKey(4);  // table row 2: '@' is cell 32 + 27 * 1 + 5
    TypeColumns(g_editItem, {1});
    // The table starts at character 32 and has 27 cells in a row, so row 1, column 1 is 32 + 27 +
    // 1 = 60.
    EXPECT_EQ(g_editItem.GetCell(0), 32 + 27 + 1);
    EXPECT_EQ(g_editItem.OnKey(1), kItemFinished);
    bool accepted = true;
    g_editItem.GetResult(accepted);
    EXPECT_FALSE(accepted);

    g_editItem.Activate(&row, tag);
    g_editItem.OnKey(10);  // cursor to cell 1
    // Opening the editor again puts the table back on its first row, where column 17 is character
    // 32 + 17 = 49, the digit 1.
    TypeColumns(g_editItem, {17});  // '1'
    EXPECT_EQ(g_editItem.OnKey(11), kItemFinished);
    g_editItem.GetResult(accepted);
    ASSERT_TRUE(accepted);
    g_editItem.Store(&row, tag);
    // The length is given because the stored text has no closing zero: the empty bytes come back
    // as blanks. The "A" shows that the cancelled edit left the first byte alone.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(tag), 9), "A1       ");
    // Up from the first table row wraps to the last, whose 24 cells cut the column.
    g_editItem.Activate(&row, tag);
    // Column 26 is the last of a full row, a place that the shorter last row does not have.
    TypeColumns(g_editItem, {26});
    g_editItem.OnKey(3);
    EXPECT_EQ(g_editItem.GetTableRow(), 5);
    EXPECT_EQ(g_editItem.GetTableColumn(), 23);
    g_editItem.OnKey(1);
}

// ---------------------------------------------------------------------------
// Formulas

struct FormulaRecord {
    // The record is one length byte followed by the tokens. The item reads it through a plain
    // pointer, so this order must be kept.
    uint8_t length = 0;
    uint8_t tokens[60] = {};
};

// 51 cells is also the most tokens the row accepts, fewer than the 60 bytes of the test record.
DialogItemDesc FormulaRow() { return Row(kRowFormula, 51, 0, 40, 200); }

// Puts token t of the table at the cursor: functions in rows 0-3 (7 a
// row), the characters 28-52 in row 4.
void EnterToken(int t) {
    // Row 4 begins at token 28, which is 7 * 4, so the column is t - 7 * row for both kinds of
    // token. Token 17 is in row 2, column 3; token 46 is in row 4, column 18.
    const int row = t < 28 ? t / 7 : 4;
    while (g_formulaItem.GetTableRow() != row) g_formulaItem.OnKey(4);
    while (g_formulaItem.GetTableColumn() != t - 7 * row) g_formulaItem.OnKey(6);
    g_formulaItem.OnKey(8);
}

TEST_F(ItemTest, FormulaTokensInsertOverwriteAndStopAtTheirLimit) {
    FormulaRecord record;
    record.length = 50;
    // Tokens 35 to 44 repeat every ten places, so a token that moved by one place can be told from
    // its neighbours.
    for (int i = 0; i < 50; ++i) record.tokens[i] = static_cast<uint8_t>(35 + i % 10);  // digits
    const DialogItemDesc row = FormulaRow();
    g_formulaItem.Activate(&row, &record);
    ASSERT_EQ(g_formulaItem.GetTokenCount(), 50);

    // Insert mode at 50 tokens: the new token goes in, the last drops out.
    g_formulaItem.OnKey(12);
    EXPECT_TRUE(g_formulaItem.IsInsertMode());
    EXPECT_EQ(g_formulaItem.GetKeyCaption(3), kCaptionInsertOn);
    EnterToken(0);  // SIN
    EXPECT_EQ(g_formulaItem.GetTokenCount(), 50);
    EXPECT_EQ(g_formulaItem.GetToken(0), 0);
    EXPECT_EQ(g_formulaItem.GetToken(1), 35);
    // What was at position 48 has moved to 49. 48 % 10 is 8, so token 43 is expected there, and
    // the former last token, 44, is gone.
    EXPECT_EQ(g_formulaItem.GetToken(49), 35 + 48 % 10);

    // Overwriting at position 50 makes 51 tokens; the cursor stays there.
    g_formulaItem.OnKey(12);
    // More steps than there are tokens: the cursor must stop at 50, one place behind the last
    // token, where a new one can still be added.
    for (int i = 0; i < 60; ++i) g_formulaItem.OnKey(10);
    EXPECT_EQ(g_formulaItem.GetCursor(), 50);
    EXPECT_GT(g_formulaItem.GetFirstVisible(), 0);  // scrolled along
    EnterToken(30);  // +
    EXPECT_EQ(g_formulaItem.GetTokenCount(), 51);
    EXPECT_EQ(g_formulaItem.GetToken(50), 30);
    // With 51 tokens the row is full, so there is no position 51 for the cursor to move on to.
    EXPECT_EQ(g_formulaItem.GetCursor(), 50);
    g_formulaItem.OnKey(11);
    g_formulaItem.Store(&row, &record);
    EXPECT_EQ(record.length, 51);
    EXPECT_EQ(record.tokens[50], 30);
}

TEST_F(ItemTest, TheFormulaLineMarksTokensHiddenOnEitherSide) {
    FormulaRecord record;
    record.length = 50;
    for (int i = 0; i < 50; ++i) record.tokens[i] = static_cast<uint8_t>(35 + i % 10);  // digits
    const DialogItemDesc row = FormulaRow();
    const int x = row.GetX();
    const int y = row.GetY();
    // The mark for hidden tokens on the right stands 16 pixels before the row's right edge, the
    // one for the left side at the row's start.
    const int rightMark = x + row.width - 16;
    g_formulaItem.Activate(&row, &record);
    EXPECT_EQ(screen::ReadText(x, y, 1, 1), " ");
    // The cast is needed because char may be signed, and the mark's code 187 would then compare as
    // a negative number.
    EXPECT_EQ(static_cast<uint8_t>(screen::ReadText(rightMark, y, 1, 1)[0]), 187);
    // 49 steps bring the cursor to the last of the 50 tokens. The line has scrolled to its end, so
    // the mark moves from the right side to the left.
    for (int i = 0; i < 49; ++i) g_formulaItem.OnKey(10);
    ASSERT_GT(g_formulaItem.GetFirstVisible(), 0);
    EXPECT_EQ(static_cast<uint8_t>(screen::ReadText(x, y, 1, 1)[0]), 197);
    EXPECT_EQ(screen::ReadText(rightMark, y, 1, 1), " ");
    g_formulaItem.OnKey(1);
}

TEST_F(ItemTest, DeletingTheOnlyFormulaTokenLeavesOneBlank) {
    FormulaRecord record;
    record.length = 2;
    record.tokens[0] = 46;  // P
    // The table ends at token 52, so 200 has no entry and must not be used as a position in it.
    record.tokens[1] = 200;  // from elsewhere: read as blank
    const DialogItemDesc row = FormulaRow();
    g_formulaItem.Activate(&row, &record);
    EXPECT_EQ(g_formulaItem.GetToken(1), CFormula::kBlankToken);
    // Entering a blank removes the token under the cursor and closes the gap: the P goes and the
    // blank behind it moves to position 0.
    EnterToken(CFormula::kBlankToken);  // delete P
    EXPECT_EQ(g_formulaItem.GetTokenCount(), 1);
    // The same again on the last token. The count must stay at 1, so that the cursor still has a
    // token to stand on.
    EnterToken(CFormula::kBlankToken);
    EXPECT_EQ(g_formulaItem.GetTokenCount(), 1);
    g_formulaItem.OnKey(11);
    g_formulaItem.Store(&row, &record);
    EXPECT_EQ(record.length, 1);
    EXPECT_EQ(record.tokens[0], CFormula::kBlankToken);

    // A length beyond the row's limit is cut to it.
    record.length = 255;
    g_formulaItem.Attach(&row, &record);
    // The limit also keeps the read inside the record, which has 60 token bytes and not 255.
    EXPECT_EQ(g_formulaItem.GetTokenCount(), 51);
}

TEST_F(ItemTest, TheCheckLineTellsWhetherTheFormulaCompilesAndEvaluates) {
    struct Case {
        const char* text;
        bool valid;
    };
    const DialogItemDesc row = FormulaRow();
    // The third formula is well formed and still fails, so the check must run the formula and not
    // just parse it.
    for (const Case& c : {Case{"50+50*SIN(P1+0)", true}, Case{"K1+1", true}, Case{"1/(P1-P2)", false},
                          Case{"MAX(1)", false}, Case{"_", false}}) {
        const std::vector<uint8_t> tokens = FormulaTokens(c.text);
        FormulaRecord record;
        record.length = static_cast<uint8_t>(tokens.size());
        // The copy relies on the test formulas being shorter than the record's 60 token bytes.
        std::memcpy(record.tokens, tokens.data(), tokens.size());
        g_formulaItem.Attach(&row, &record);
        // Attach alone is enough for the check; the editor's table need not be open.
        EXPECT_EQ(g_formulaItem.CheckFormula(), c.valid) << c.text;
        // The check message beside the row, above it ("Формула ..." or
        // "Ошибка ...", read back with Latin look-alikes).
        g_formulaItem.DrawRow(&row, true, false, &record);
        // The message starts 360 pixels right of the row's start and 23 above it. Three characters
        // are enough to tell the two messages apart.
        const std::string shown = screen::ReadUtf8(row.GetX() + 360, row.GetY() - 23, 3, 1);
        EXPECT_EQ(shown, c.valid ? "Фop" : "Oши") << c.text;
    }
}

TEST_F(ItemTest, TheCursorDoesNotRunPastATrailingBlank) {
    FormulaRecord record;
    const DialogItemDesc row = FormulaRow();
    g_formulaItem.Activate(&row, &record);  // empty: one blank token
    // The cursor may stand on a blank at the end but not pass it, so the formula cannot grow by a
    // row of blanks.
    g_formulaItem.OnKey(10);
    EXPECT_EQ(g_formulaItem.GetCursor(), 0);
    EnterToken(46);  // P: the cursor moves on onto a new blank
    // Entering a token on the last blank adds a new blank behind it, which gives the cursor its
    // next place.
    EXPECT_EQ(g_formulaItem.GetCursor(), 1);
    g_formulaItem.OnKey(10);
    EXPECT_EQ(g_formulaItem.GetCursor(), 1);
    g_formulaItem.OnKey(9);
    EXPECT_EQ(g_formulaItem.GetCursor(), 0);
    g_formulaItem.OnKey(1);
}

// ---------------------------------------------------------------------------
// Rollers

TEST_F(ItemTest, ARollerStepsWithWrapAndStoresOnlyItsField) {
    uint8_t record[2] = {0x00, 0xC3};  // bits 2-3 of byte 1 hold 0
    // The field is bits 2 and 3, mask 0x0C, and the offset of 1 set below makes the roller read
    // the second byte.
    DialogItemDesc row = Row(kRowRoller, 3, Bits(2, 3));
    row.valueOffset = 1;
    // For a roller the count is the highest value, not the number of values, so this one runs
    // through 0, 1, 2 and 3.
    row.count = 3;
    // 0xCF has ones on both sides of the field, which would show a store that touched its
    // neighbours.
    record[1] = 0xCF;  // value 3
    g_rollerItem.Activate(&row, record);
    EXPECT_EQ(g_rollerItem.OnKey(2), kItemKeyUsed);  // LEFT steps up: 3 -> 0
    EXPECT_EQ(g_rollerItem.GetValue(), 0);
    g_rollerItem.OnKey(4);  // DOWN steps down: 0 -> 3
    g_rollerItem.OnKey(4);  // 3 -> 2
    EXPECT_EQ(g_rollerItem.GetValue(), 2);
    EXPECT_EQ(g_rollerItem.OnKey(8), kItemFinished);
    bool accepted = false;
    g_rollerItem.GetResult(accepted);
    ASSERT_TRUE(accepted);
    g_rollerItem.Store(&row, record);
    // The field is cleared, 0xCF to 0xC3, and the value 2 goes in shifted by two bits, 0x08, which
    // gives 0xCB.
    EXPECT_EQ(record[1], 0xCB);

    // MENU while stepping: nothing to store.
    g_rollerItem.Activate(&row, record);
    g_rollerItem.OnKey(3);
    EXPECT_EQ(g_rollerItem.OnKey(1), kItemFinished);
    g_rollerItem.GetResult(accepted);
    EXPECT_FALSE(accepted);

    // Without a bit field the roller steps but stores nothing.
    DialogItemDesc unmasked = row;
    unmasked.mask = 0;
    g_rollerItem.Activate(&unmasked, record);
    g_rollerItem.OnKey(3);
    // Without a mask there is no field to read, so the roller starts at 0 and the first step gives
    // 1, whatever the byte holds.
    EXPECT_EQ(g_rollerItem.GetValue(), 1);
    g_rollerItem.Store(&unmasked, record);
    EXPECT_EQ(record[1], 0xCB);
}

TEST_F(ItemTest, ARollerValueBeyondItsRangeShowsTheMarkAndStepsBack) {
    // 25 lies above the row's highest value, 21, as a damaged or foreign record might hold it.
    uint8_t record[1] = {25};
    DialogItemDesc row = Row(kRowRoller, 2);
    row.mask = kWholeByte;
    row.count = 21;
    row.width = 24;
    g_rollerItem.DrawRow(&row, true, false, record);
    EXPECT_EQ(screen::ReadText(100, 100, 2, 1), "??");
    g_rollerItem.Activate(&row, record);
    g_rollerItem.OnKey(3);
    // A plain step up would give 26, and wrapping would jump to 0.
    EXPECT_EQ(g_rollerItem.GetValue(), 21);  // pulled to the top, no step
    g_rollerItem.OnKey(8);
    g_rollerItem.Store(&row, record);
    EXPECT_EQ(record[0], 21);
    g_rollerItem.DrawRow(&row, true, false, record);
    // This row shows the stored value plus one, so 21 reads "22".
    EXPECT_EQ(screen::ReadText(100, 100, 2, 1), "22");
}

// ---------------------------------------------------------------------------
// Channel selectors

class ChannelItemTest : public ItemTest {
protected:
    // With the records cleared, the selectors find just the outputs that a test sets up itself.
    void SetUp() override { ClearConfigRecords(); }
};

TEST_F(ChannelItemTest, ANoneRowStepsToTheFirstAndLastConfiguredOutput) {
    for (unsigned o : {7u, 40u, 90u}) g_outputConfigs[o].options = 0x02;  // in use
    // Output 3 is in use like the others, so its pulse-width type is the only reason for the
    // selector to pass over it.
    g_outputConfigs[3].options = 0x02;
    g_outputConfigs[3].typeBits = OutputConfig::kPwm;  // a pulse-width output: never offered
    uint8_t record[1] = {0};
    // With mask 1 the row also offers none. It is stored as 0, and an output is stored as its
    // number plus one.
    DialogItemDesc row = Row(kRowChannel, 9, 1);
    // The count of a channel row picks the category to choose from; it is neither a cell count nor
    // a highest value.
    row.count = 9;
    g_channalItem.Activate(&row, record);
    EXPECT_EQ(g_channalItem.GetRange(), 136);
    g_channalItem.OnKey(3);  // up from none
    EXPECT_EQ(g_channalItem.GetValue(), 8);  // output 7, stored + 1
    g_channalItem.OnKey(3);
    EXPECT_EQ(g_channalItem.GetValue(), 41);
    // ENTER ends the edit, but Store is not called. The record still holds 0, so the next edit
    // starts from none again.
    g_channalItem.OnKey(8);

    g_channalItem.Activate(&row, record);
    g_channalItem.OnKey(4);  // down from none wraps to the last
    EXPECT_EQ(g_channalItem.GetValue(), 91);
    // Three steps down go from 91 to 41, to 8 and then to none. The pulse-width output, which
    // would be 4, must not appear between 8 and 0.
    g_channalItem.OnKey(4);
    g_channalItem.OnKey(4);
    g_channalItem.OnKey(4);
    EXPECT_EQ(g_channalItem.GetValue(), 0);  // none again
    g_channalItem.OnKey(1);
}

TEST_F(ChannelItemTest, CurrentOutputsThatAreNotFittedOrTakenAreSkipped) {
    g_hardwareWorkingCopy.slotTypes[3] = 4;  // current outputs 0-7
    // Gives current output 1 a source, which makes it taken.
    g_analogOutputSources[1] = 5;
    uint8_t record[1] = {0};
    // Without the mask there is no none entry, and the stored value is the output number itself.
    DialogItemDesc row = Row(kRowChannel, 11);
    row.count = 11;
    g_channalItem.Activate(&row, record);
    g_channalItem.OnKey(3);
    // The step up from 0 passes over the taken output 1 and lands on 2.
    EXPECT_EQ(g_channalItem.GetValue(), 2);
    // The six steps give 3, 4, 5, 6, 7 and then 0, so the search runs over the missing outputs in
    // a single step.
    for (int i = 0; i < 6; ++i) g_channalItem.OnKey(3);
    EXPECT_EQ(g_channalItem.GetValue(), 0);  // 8-15 not fitted: round to 0
    g_channalItem.OnKey(1);
}

TEST_F(ChannelItemTest, TwelveBitChannelsKeepTheHighNibbleOfTheNextByte) {
    // The value is the first byte plus the low four bits of the second as its upper part: 0x00 and
    // 5 make 0x500. The A above it belongs to something else.
    uint8_t record[2] = {0x00, 0xA5};
    DialogItemDesc row = Row(kRowChannel, 2);
    row.count = 50;  // a category with every value allowed
    g_channalItem.Activate(&row, record);
    EXPECT_EQ(g_channalItem.GetValue(), 0x500);  // beyond the range: shown as the mark
    g_channalItem.OnKey(3);
    // A value beyond the range is pulled to the highest one, as with the rollers, here 49 for a
    // count of 50.
    EXPECT_EQ(g_channalItem.GetValue(), 49);
    g_channalItem.OnKey(8);
    g_channalItem.Store(&row, record);
    EXPECT_EQ(record[0], 49);
    // 49 fits in the first byte, so the low four bits of the second become 0 while the A stays.
    EXPECT_EQ(record[1], 0xA0);
}

uint16_t g_memoValue = 0;
int g_memoCalls = 0;
uint16_t MemoValue(uint16_t value, int mode) {
    ++g_memoCalls;
    // Mode 1 is the call that hands over a new value. Any other mode just reads, and both return
    // the value now kept.
    if (mode == 1) g_memoValue = value;
    return g_memoValue;
}

TEST_F(ItemTest, MemoRollersKeepTheirValueInTheCallback) {
    g_memoValue = 4;
    // The highest value is 5, so two steps up from 4 give 5 and then wrap to 0.
    const DialogItemDesc row = MemoRoller(MemoValue, 5).At(100, 100).Finish();
    // There is no record behind this row: the value comes from the callback, so a null pointer is
    // enough.
    g_memoRollerItem.Activate(&row, nullptr);
    EXPECT_EQ(g_memoRollerItem.GetValue(), 4);
    // The step asks for the whole screen to be drawn again, and the callback already has the new
    // value before ENTER is pressed.
    EXPECT_EQ(g_memoRollerItem.OnKey(3), kItemRedrawScreen);
    EXPECT_EQ(g_memoValue, 5);  // the editing draw kept it
    EXPECT_EQ(g_memoRollerItem.OnKey(3), kItemRedrawScreen);
    EXPECT_EQ(g_memoValue, 0);
    g_memoRollerItem.OnKey(8);
    g_memoRollerItem.Store(&row, nullptr);  // stores nothing
    EXPECT_EQ(g_memoValue, 0);
}

// ---------------------------------------------------------------------------
// Check boxes, buttons and menu rows

// The cross's first pixel in the row colour (15 active, 8 inactive).
bool CrossShown(const DialogItemDesc& row, unsigned colour) {
    // The point lies 6 pixels in from the row's right edge and 4 down, where the cross has a pixel
    // but an empty box has none.
    return screen::PixelAt(row.GetX() + row.width - 6, row.GetY() + 4) == PaletteColour(colour);
}

TEST_F(ItemTest, ACheckBoxCrossShowsWhileActiveOrWhenTheRowAsksForIt) {
    uint8_t record[1] = {0x10};
    DialogItemDesc row = Row(kRowCheckBox, 0, 0x10);
    // The row is made with 0 cells and so with no width; the box and the cross need the width set
    // by hand.
    row.width = 10;
    g_checkBoxItem.DrawRow(&row, true, false, record);
    EXPECT_TRUE(CrossShown(row, 15));
    g_checkBoxItem.DrawRow(&row, false, false, record);
    // The bit is still set in the record: an inactive row leaves out the cross unless its count is
    // 1.
    EXPECT_FALSE(CrossShown(row, 8));
    row.count = 1;
    g_checkBoxItem.DrawRow(&row, false, false, record);
    EXPECT_TRUE(CrossShown(row, 8));

    g_configStatus = 0;
    // A check box opens no editor. Activating it flips its bit in the record and marks the
    // configuration as changed, with no Store call needed.
    g_checkBoxItem.Activate(&row, record);  // pressed at once
    EXPECT_EQ(record[0], 0x00);
    EXPECT_NE(g_configStatus & 0x40, 0);
}

int g_pressed = 0;
// Adds the record's value, not 1, so the result 3 shows that the button passed its record to the
// function.
void CountPress(void* record) { g_pressed += *static_cast<int*>(record); }

TEST_F(ItemTest, AButtonShowsOkOnlyRightAfterItsPress) {
    const DialogItemDesc row = Button(CountPress).At(200, 120).Finish();
    int weight = 3;
    g_pressed = 0;
    g_buttonItem.DrawRow(&row, true, false, &weight);
    EXPECT_EQ(screen::ReadText(204, 120, 2, 1), ">>");
    g_buttonItem.Activate(&row, &weight);
    EXPECT_EQ(g_pressed, 3);
    // The first draw after the press uses up the mark, so the second draw with the same arguments
    // shows ">>" again.
    g_buttonItem.DrawRow(&row, true, true, &weight);
    EXPECT_EQ(screen::ReadText(204, 120, 2, 1), "OK");
    g_buttonItem.DrawRow(&row, true, true, &weight);
    EXPECT_EQ(screen::ReadText(204, 120, 2, 1), ">>");
}

constexpr const char* kMenuTexts[] = {"one"_st, "two"_st};
constexpr MenuOptions kMenuOptions{kMenuTexts};

TEST_F(ItemTest, AMenuRowShowsItsOptionOrTheMarkForAValueBeyondIt) {
    const DialogItemDesc row = Menu(0, Bits(0, 1), kMenuOptions).At(300, 140).Finish();
    uint8_t record[1] = {1};
    g_menuItem.DrawRow(&row, true, false, record);
    EXPECT_EQ(screen::ReadText(300, 140, 3, 1), "two");
    // Two bits can hold 3, but the menu has two texts, so the row must not use the value as a
    // position in the list.
    record[0] = 3;
    g_menuItem.DrawRow(&row, true, false, record);
    EXPECT_EQ(screen::ReadText(300, 140, 3, 1), "???");
    // For a value beyond the options the index falls back to 0, which is a valid entry to start
    // from.
    EXPECT_EQ(GetMenuIndex(&row, record), 0u);
}

TEST_F(ItemTest, EachRowTypeHasItsItem) {
    // Several row types share one item, and all rows of a type use the same object, so an item's
    // editing state belongs to one row at a time.
    EXPECT_EQ(GetDialogItemForType(kRowStatic), &g_staticItem);
    EXPECT_EQ(GetDialogItemForType(kRowStatic7), &g_staticItem);
    EXPECT_EQ(GetDialogItemForType(kRowStatic9), &g_staticItem);
    EXPECT_EQ(GetDialogItemForType(16), &g_staticItem);
    EXPECT_EQ(GetDialogItemForType(kRowText), &g_editItem);
    EXPECT_EQ(GetDialogItemForType(kRowFloat), &g_floatItem);
    EXPECT_EQ(GetDialogItemForType(kRowHex), &g_hexIntItem);
    EXPECT_EQ(GetDialogItemForType(kRowDecimal), &g_integerItem);
    EXPECT_EQ(GetDialogItemForType(kRowRoller), &g_rollerItem);
    EXPECT_EQ(GetDialogItemForType(kRowCheckBox), &g_checkBoxItem);
    EXPECT_EQ(GetDialogItemForType(kRowMenu), &g_menuItem);
    EXPECT_EQ(GetDialogItemForType(kRowBox), &g_boxItem);
    EXPECT_EQ(GetDialogItemForType(kRowFormula), &g_formulaItem);
    EXPECT_EQ(GetDialogItemForType(kRowChannel), &g_channalItem);
    EXPECT_EQ(GetDialogItemForType(kRowButton), &g_buttonItem);
    EXPECT_EQ(GetDialogItemForType(kRowMemoChannel), &g_memoChanItem);
    EXPECT_EQ(GetDialogItemForType(kRowMemoRoller), &g_memoRollerItem);
    // The memo selector and the plain one are separate objects, and IsMemo is how a caller can
    // tell them apart.
    EXPECT_TRUE(g_memoChanItem.IsMemo());
    EXPECT_FALSE(g_channalItem.IsMemo());
    EXPECT_TRUE(g_rollerItem.IsEditor());
    // A check box acts at once and has no editing state, so it does not count as an editor, unlike
    // the roller.
    EXPECT_FALSE(g_checkBoxItem.IsEditor());
}

}  // namespace
