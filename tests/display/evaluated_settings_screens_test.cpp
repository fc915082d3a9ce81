// The evaluated-channel screens: their rows against EvalConfig, the screen
// chosen by the evaluator kind and rebuilt by the kind menu, a formula typed
// in the formula editor and computed once the configuration is left, the
// profile points and table values that the size rows make active, and what
// the evaluators make of the edited points and values.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/input_objects.h"
#include "core/status_bytes.h"
#include "display/dialog_items.h"
#include "display/evaluated_settings_screens.h"
#include "display/palette.h"
#include "tests/support/screen_reader.h"
#include "tests/support/settings_screen_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// The tables

// The rows every kind shares: switched on, tag, unit, range.
std::vector<ExpectedField> HeadRows(int on, int tag, int unit, int low, int high) {
    // The seventh value names the row that governs this one. The switch has no governor and the
    // other four name it, so switching the channel off greys them. Row numbers are parameters
    // because each kind lays out its items differently, while the record bytes (10, 0, 9, 13, 17)
    // stay the same for all three.
    return {
        {on, kRowCheckBox, 10, 0x20, 0, 1},
        {tag, kRowText, 0, 0, 9, 0, on},
        {unit, kRowRoller, 9, 0xFF, 21, 0, on},
        {low, kRowFloat, 13, 1, 7, 0, on},
        {high, kRowFloat, 17, 1, 7, 0, on},
    };
}

TEST(EvaluatedScreenTablesTest, TheFormulaScreenEditsItsChannelRecord) {
    CCntFScreen screen(4, nullptr);
    std::vector<ExpectedField> rows = HeadRows(3, 5, 7, 32, 34);
    // Rows 9 and 11 and the four limit boxes added below share record byte 11: masks 0x03, 0x0C
    // and 0x10 to 0x80 fill it without overlap. An edit of one row must therefore leave the other
    // bits of the byte alone.
    rows.insert(rows.end(), {
                                {9, kRowRoller, 11, 0x03, 3, 0, 3},
                                {11, kRowRoller, 11, 0x0C, 3, 0, 3},
                                {13, kRowMenu, 37, 0x07, 6, 0, 3},
                                {15, kRowCheckBox, 10, 0x01, 0, 0, 3},
                                {17, kRowCheckBox, 10, 0x10, 0, 1, 3},
                                {21, kRowCheckBox, 10, 0x04, 0, 0, 17, true},
                                {23, kRowMenu, 10, 0xC0, 5, 0, 17, true},
                                {25, kRowMenu, 12, 0x07, 6, 1, 17, true},
                                {27, kRowRoller, 12, 0xF8, 16, 0, 25},
                                {36, kRowFloat, 38, 1, 7, 0, 3},
                                {56, kRowFormula, 43, 0, 51, 0, 3},
                                {57, kRowMenu, 42, 0x03, 4, 2, 3},
                            });
    // Each limit takes three items, of which the box and its value are checked here. For k = 1 the
    // box is row 44 with mask 0x20, and its value is row 45 at byte 25. The value is governed by
    // its own box, not by the channel switch directly.
    for (unsigned k = 0; k < 4; ++k) {
        const int box = 41 + 3 * static_cast<int>(k);
        rows.push_back({box, kRowCheckBox, 11, static_cast<uint8_t>(0x10u << k), 0, 1, 3});
        rows.push_back({box + 1, kRowFloat, 21 + 4 * k, 1, 7, 0, box});
    }
    ASSERT_EQ(screen.GetItemCount(), 58);
    CheckRowTable("formula", screen, rows);
}

TEST(EvaluatedScreenTablesTest, TheProfileScreenEditsItsPointsFromByte47) {
    CCntTScreen screen(7, nullptr);
    std::vector<ExpectedField> rows = HeadRows(4, 12, 14, 19, 21);
    // Byte 42 is shared by three rows: 0x80 is the check box, 0x7C the index of the last point (0
    // to 31) and 0x03 the kind.
    rows.insert(rows.end(), {
                                {6, kRowChannel, 43, 1, 15, 0, 4},
                                {8, kRowChannel, 45, 1, 15, 0, 4},
                                {10, kRowCheckBox, 42, 0x80, 0, 0, 4},
                                {23, kRowFloat, 38, 1, 7, 0, 4},
                                {25, kRowRoller, 42, 0x7C, 31, 1, 4},
                                {201, kRowMenu, 42, 0x03, 4, 2, 4},
                            });
    // Point k, counted from the points at record byte 47: its target value,
    // then hours, minutes and seconds.
    for (unsigned k = 0; k < 32; ++k) {
        // A point takes five items and seven record bytes, a four-byte float followed by three
        // single bytes. Point 1 has its time on rows 47 to 49 and its target on row 50, at offsets
        // 11 to 13 and 7. Point 31 ends on row 200, just before the kind menu on row 201.
        const int r = 42 + 5 * static_cast<int>(k);
        rows.insert(rows.end(), {
                                    {r, kRowRoller, 4 + 7 * k, 0xFF, 11, 0, 4},
                                    {r + 1, kRowRoller, 5 + 7 * k, 0xFF, 59, 0, 4},
                                    {r + 2, kRowRoller, 6 + 7 * k, 0xFF, 59, 0, 4},
                                    {r + 3, kRowFloat, 7 * k, 1, 7, 0, 4},
                                });
    }
    ASSERT_EQ(screen.GetItemCount(), 202);
    CheckRowTable("profile", screen, rows);
}

TEST(EvaluatedScreenTablesTest, TheTableScreenEditsItsValues) {
    CCntTblScreen screen(23, nullptr);
    std::vector<ExpectedField> rows = HeadRows(3, 5, 7, 12, 14);
    // The size code uses the upper six bits of byte 42 and the kind the lower two. Codes run from
    // 0 to 39 and stand for 2 to 41 values, which is why 41 value rows follow. Row 18 carries the
    // inverted condition: it is available while box 17 is clear.
    rows.insert(rows.end(), {
                                {17, kRowCheckBox, 43, 0x01, 0, 1, 3},
                                {18, kRowFloat, 38, 1, 7, 0, 17, true},
                                {20, kRowRoller, 42, 0xFC, 39, 1, 3},
                                {122, kRowMenu, 42, 0x03, 4, 2, 3},
                            });
    for (unsigned k = 0; k < 41; ++k)
        rows.push_back({41 + 2 * static_cast<int>(k), kRowFloat, 44 + 4 * k, 1, 7, 0, 3});
    ASSERT_EQ(screen.GetItemCount(), 123);
    CheckRowTable("table", screen, rows);
}

// ---------------------------------------------------------------------------
// On the running display

class EvaluatedScreenTest : public SettingsScreenFixture {
protected:
    static constexpr int kChannel = 10;  // P11, unused by the built-in image

    // The record is cleared so that a case depends only on what it sets itself. The tag is copied
    // as exactly nine characters with no terminator, and flag 0x20 is the channel switch that the
    // other rows depend on. The range 0 to 100 also fixes where the table values lie.
    void SetUp() override {
        SettingsScreenFixture::SetUp();
        EvalConfig& c = Config();
        std::memset(&c, 0, sizeof c);
        std::memcpy(c.tag, "P11      ", 9);
        c.flags = 0x20;
        c.rangeLow = 0.0f;
        c.rangeHigh = 100.0f;
    }
    static EvalConfig& Config() { return g_evalConfigs[kChannel]; }
    static CChannelRef Ref() { return CChannelRef(kCalculatedGroup, kChannel); }
    // Reads the evaluator's result through the input object, not the record, so an edit shows here
    // only after the evaluator has worked with it.
    static double Value() { return GetInputObject(Ref())->GetValue(Ref()); }
    void OpenKind(uint8_t kind, int level = 1) {
        // Only the two kind bits are replaced. The upper bits hold the last point index or the
        // table size and must survive.
        Config().kindBits = static_cast<uint8_t>((Config().kindBits & ~0x03) | kind);
        OpenMode(kModeEvalSettings, kChannel, level);
    }
    // Enters a character token of "()+-*/,0123456789IPBWKZ." at the cursor.
    void TypeToken(char ch) {
        static constexpr char kChars[] = "()+-*/,0123456789IPBWKZ.";
        // The position in the string is the column in the editor's character row: '+' is column 2
        // and '1' is column 8. The character must be in the string, or the search below has no
        // valid column to stop at.
        const int column = static_cast<int>(std::strchr(kChars, ch) - kChars);
        while (g_formulaItem.GetTableRow() != 4) Press(kKeyDown);
        while (g_formulaItem.GetTableColumn() != column) Press(kKeyRight);
        Press(kKeyEnter);
    }
    std::string CheckLine() const {
        const DialogItemDesc* row = Screen().GetItem(CCntFScreen::kFormulaRow);
        // Sixteen characters is the exact length of the longer message, the formula error; the
        // shorter one is trimmed.
        return ReadTrimmed(row->GetX() + 360, row->GetY() - 23, 16, 1);
    }
    // Whether the colon of profile point k is drawn in the palette colour.
    static bool ColonIn(int k, unsigned colour) {
        // Points stand in two columns of 16, so point 16 is at x = 311 on the same line as point
        // 0. One pixel of the colour within the 8 by 12 cell is enough.
        const int x = 101 + (k < 16 ? 0 : 210);
        const int y = 184 + 18 * (k % 16);
        for (int dy = 0; dy < 12; ++dy)
            for (int dx = 0; dx < 8; ++dx)
                if (screen::PixelAt(x + dx, y + dy) == PaletteColour(colour)) return true;
        return false;
    }
};

TEST_F(EvaluatedScreenTest, AFormulaTypedOnTheScreenIsComputedOnceTheConfigurationIsLeft) {
    OpenKind(EvalConfig::kFormula);
    ASSERT_TRUE(ScreenIs<CCntFScreen>());
    EXPECT_EQ(Read(155, 24, 4, 1), "P.11");
    Open(CCntFScreen::kFormulaRow, true);
    ASSERT_TRUE(Screen().IsEditing());
    for (char ch : std::string("12+")) TypeToken(ch);
    // A trailing operator leaves the formula incomplete. The check line follows each state of the
    // text while the editor is still open.
    EXPECT_EQ(CheckLine(), Shown("Ошибка в формуле"));
    for (char ch : std::string("30")) TypeToken(ch);
    EXPECT_EQ(CheckLine(), Shown("Формула верна"));
    Press(kKeySoft3);
    ASSERT_FALSE(Screen().IsEditing());
    // 1 2 + 3 0, and the blank the cursor stands on after the last token.
    EXPECT_EQ(Config().GetFormulaLength(), 6);
    // Each token here is the character's column plus 28: '1' is 8 + 28 = 36, '+' is 2 + 28 = 30.
    const uint8_t tokens[6] = {36, 37, 30, 38, 35, CFormula::kBlankToken};
    EXPECT_EQ(std::memcmp(Config().GetFormulaTokens(), tokens, 6), 0);
    LeaveConfiguration();
    Passes(2);
    EXPECT_DOUBLE_EQ(Value(), 42.0);
}

TEST_F(EvaluatedScreenTest, TheKindMenuRebuildsTheScreenForTheNewKind) {
    OpenKind(EvalConfig::kFormula);
    // The option number is not the stored code: option 3 gives a table, whereas a stored 3 opens
    // the formula screen, as the end of this test shows.
    ChooseOption(CCntFScreen::kKindRow, 3);
    EXPECT_EQ(Config().GetKind(), EvalConfig::kTable);
    ASSERT_TRUE(ScreenIs<CCntTblScreen>());
    EXPECT_EQ(Screen().GetItemCount(), 123);
    EXPECT_EQ(Screen().GetCurrentRow(), 3);  // its first selectable row
    ChooseOption(CCntTblScreen::kKindRow, 2);
    ASSERT_TRUE(ScreenIs<CCntTScreen>());
    EXPECT_EQ(Screen().GetCurrentRow(), 4);
    ChooseOption(CCntTScreen::kKindRow, 1);
    EXPECT_TRUE(ScreenIs<CCntFScreen>());
    // Kind 3 is a formula too.
    Config().kindBits = 3;
    // The kind was written straight into the record, so the mode is entered again to make it
    // choose its screen anew.
    Current().Enter(-1);
    EXPECT_TRUE(ScreenIs<CCntFScreen>());
}

TEST_F(EvaluatedScreenTest, AProfileShowsThePointsUpToItsLastOneAndRunsThem) {
    Config().kindBits = EvalConfig::kProfile;  // last point 0
    OpenKind(EvalConfig::kProfile);
    ASSERT_TRUE(ScreenIs<CCntTScreen>());
    // Point k owns rows 41 + 5k to 45 + 5k. With last point 0 only the first five are visible, and
    // the colons of inactive points are drawn in colour 8 instead of 9.
    for (int r = 41; r <= 45; ++r) EXPECT_TRUE(Screen().IsItemVisible(r)) << r;
    for (int r = 46; r <= 200; ++r) EXPECT_FALSE(Screen().IsItemVisible(r)) << r;
    EXPECT_TRUE(ColonIn(0, 9));
    EXPECT_TRUE(ColonIn(1, 8));
    EXPECT_FALSE(ColonIn(1, 9));
    StepRow(CCntTScreen::kLastPointRow, 1);  // two points
    EXPECT_EQ(Config().GetLastPointIndex(), 1);
    EXPECT_TRUE(Screen().IsItemVisible(50));
    EXPECT_FALSE(Screen().IsItemVisible(51));
    EXPECT_TRUE(ColonIn(1, 9));
    EXPECT_TRUE(ColonIn(16, 8));
    // Point 0: 50 reached in 10 s; point 1: held for 5 s.
    StepRow(44, 10);
    SetFloatRow(45, " 50.000");
    StepRow(49, 5);
    SetFloatRow(50, " 50.000");
    const ProfilePoint p0 = Config().GetProfilePoint(0);
    EXPECT_EQ(p0.GetSeconds(), 10u);
    EXPECT_FLOAT_EQ(p0.target, 50.0f);
    EXPECT_EQ(Config().GetProfilePoint(1).GetSeconds(), 5u);
    // The time shows as the value itself.
    const DialogItemDesc* seconds = Screen().GetItem(44);
    EXPECT_EQ(Read(seconds->GetX(), seconds->GetY(), 2, 1), "10");
    LeaveConfiguration();
    // The cast is unchecked and relies on the channel being a profile.
    auto* profile = static_cast<CTaskEval*>(GetInputObject(Ref())->AsEval());
    ASSERT_TRUE(profile->Start(Ref()));
    // Fifty passes are 5 s, half of the 10 s ramp from 0 to 50, hence 25. The tolerance equals the
    // change in one pass. Sixty more passes reach 11 s, inside the 5 s hold of point 1.
    Passes(50);
    EXPECT_NEAR(Value(), 25.0, 0.5);
    Passes(60);
    EXPECT_NEAR(Value(), 50.0, 1e-3);
}

TEST_F(EvaluatedScreenTest, ATableShowsItsValuesAndIsLookedUpWithThem) {
    Config().kindBits = EvalConfig::kTable;  // size code 0: two values
    OpenKind(EvalConfig::kTable);
    ASSERT_TRUE(ScreenIs<CCntTblScreen>());
    EXPECT_TRUE(Screen().IsItemVisible(41));
    EXPECT_TRUE(Screen().IsItemVisible(43));
    EXPECT_FALSE(Screen().IsItemVisible(44));
    EXPECT_FALSE(Screen().IsItemVisible(45));
    const DialogItemDesc* size = Screen().GetItem(CCntTblScreen::kSizeRow);
    EXPECT_EQ(Read(size->GetX(), size->GetY(), 2, 1), "02");
    StepRow(CCntTblScreen::kSizeRow, 1);  // three values
    EXPECT_TRUE(Screen().IsItemVisible(45));
    EXPECT_FALSE(Screen().IsItemVisible(47));
    SetFloatRow(41, " 10.000");
    SetFloatRow(43, " 30.000");
    SetFloatRow(45, " 70.000");
    EXPECT_FLOAT_EQ(Config().GetTableValue(2), 70.0f);
    // Outside the range: the initial value, or an error with the box ticked.
    EXPECT_TRUE(Screen().IsItemVisible(18));
    // Ticking the box hides the initial value in row 18 and makes the last lookup below return
    // false.
    Open(17, true);
    EXPECT_FALSE(Screen().IsItemVisible(18));
    LeaveConfiguration();
    double out = 0.0;
    // Three values over 0 to 100 lie at 0, 50 and 100. An input of 25 is halfway between 10 and 30
    // and gives 20; 75 is halfway between 30 and 70 and gives 50.
    ASSERT_TRUE(CTableEval::Lookup(kChannel, 25.0f, out));
    EXPECT_DOUBLE_EQ(out, 20.0);
    ASSERT_TRUE(CTableEval::Lookup(kChannel, 75.0f, out));
    EXPECT_DOUBLE_EQ(out, 50.0);
    EXPECT_FALSE(CTableEval::Lookup(kChannel, 120.0f, out));
}

TEST_F(EvaluatedScreenTest, RestrictedAccessSelectsOnlyTheActiveLimits) {
    Config().delayCodes = 0x30;  // LL and L on
    OpenKind(EvalConfig::kFormula, 2);
    // All four limit boxes can be selected, but only the values of the two that are on: rows 42
    // and 45.
    EXPECT_EQ(SelectableRows(), (std::set<int>{41, 42, 44, 45, 47, 50}));
    // A switched-off channel greys its limits as well.
    Config().flags = 0;
    EXPECT_TRUE(SelectableRows().empty());
}

TEST_F(EvaluatedScreenTest, RecordsOfAnyBytesDrawAndEditWithinBounds) {
    uint32_t seed = 4242;
    for (uint8_t kind : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ResetBetweenCases();
        auto* bytes = reinterpret_cast<uint8_t*>(&Config());
        for (std::size_t i = 0; i < sizeof(EvalConfig); ++i) {
            // The fixed seed repeats the same bytes on every run, and it carries on across kinds
            // so that each gets a different record. Bits 16 to 23 are used because the low bits of
            // such a generator repeat after short periods.
            seed = seed * 1103515245u + 12345u;
            bytes[i] = static_cast<uint8_t>(seed >> 16);
        }
        // The random bytes may have cleared the switch or changed the kind. Both are set again so
        // that the rows can be opened and the intended screen appears.
        Config().flags |= 0x20;
        Config().kindBits = static_cast<uint8_t>((Config().kindBits & ~0x03) | kind);
        if (kind == 0) Config().formulaLength = 0xFF;  // longer than the editor's limit
        OpenMode(kModeEvalSettings, kChannel);
        // No result is compared: the case consists of drawing the screen, opening its rows and
        // leaving with whatever values the bytes gave.
        OpenEveryRow();
        LeaveConfiguration();
    }
}

}  // namespace
