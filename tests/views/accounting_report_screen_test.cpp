// The accounting reports on the running display: the list of the archived
// channels, a day report with full, partial, missing and future cells, the
// shift times by offset, the month report's short months, the year report,
// and the stepping that never goes past the last update.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/accounting_archive.h"
#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/date_time.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "tests/support/display_fixture.h"
#include "tests/support/flash_store.h"
#include "tests/support/screen_reader.h"
#include "views/accounting_report_screen.h"

namespace {

// The built-in image archives, in channel order: "Расход 1" (summed),
// "Давлен 2" and "Уровень 3" (averaged), three temperatures and P2.
constexpr int kSummedRow = 0;
constexpr int kAveragedRow = 1;
const CChannelRef kAveraged = CChannelRef::FromFlatIndex(1);

CDateTime At(int year, int month, int day, int hour, int minute = 0) {
    CDateTime t;
    t.Set(year, month - 1, day, hour, minute, 0, 0, true);
    return t;
}

class AccountingReportTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        g_commonConfig.reportOffset = 72;
        g_commonConfig.controlFlags = static_cast<uint8_t>(g_commonConfig.controlFlags & ~0x60);  // 6-hour shifts
        // The last update: now, 31 March 2026 10:20.
        g_lastAccountingKey = AccountingKey::FromDateTime(g_now);
        g_displayManager.SwitchMode(kModeReports, false, 0, 0);
        DrawNow();
    }
    static CShowMode& Reports() { return *g_displayManager.GetCurrentMode(); }
    static const AccountingReportState& State() { return g_accountingReport; }
    // Cell index of page A (or offset of page B) of a channel.
    static void PutValueCell(CChannelRef ref, unsigned page, unsigned offset, float value, uint8_t quality) {
        uint8_t* p = FlashStoreGuard::Page(GetAccountingPage(ref) + page) + offset;
        std::memcpy(p, &value, 4);
        p[4] = quality;
    }
    static void PutStatCell(CChannelRef ref, unsigned offset, float value, float low, float high, uint8_t quality) {
        uint8_t* p = FlashStoreGuard::Page(GetAccountingPage(ref) + 1) + offset;
        std::memcpy(p, &value, 4);
        std::memcpy(p + 4, &low, 4);
        std::memcpy(p + 8, &high, 4);
        p[12] = quality;
    }
    static void EmptyPages(CChannelRef ref) {
        std::memset(FlashStoreGuard::Page(GetAccountingPage(ref)), 0xFF, 2 * 4096);
    }
    void Open(int row, int kindKey) {
        for (int i = 0; i < row; ++i) Press(kKeyDown);
        Press(kindKey);
    }
    static std::string Small(int x, int y, int chars) { return Read(x, y, chars, 1); }

    FlashStoreGuard store_;
};

TEST_F(AccountingReportTest, TheListShowsTheArchivedChannels) {
    EXPECT_EQ(Reports().GetModeId(), kModeReports);
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Отчёты учёта"));
    ASSERT_EQ(State().channelCount, 7);
    EXPECT_EQ(State().channels[6], CChannelRef::FromFlatIndex(189));
    EXPECT_EQ(Small(39, 34, 5), "01.01");
    EXPECT_EQ(ReadTrimmed(99, 34, 9, 1), Shown("Расход 1"));
    EXPECT_EQ(ReadTrimmed(267, 34 + 16 * kSummedRow, 9, 1), Shown("сумма"));
    EXPECT_EQ(ReadTrimmed(267, 34 + 16 * kAveragedRow, 9, 1), Shown("среднее"));
    EXPECT_EQ(screen::PixelAt(100, 33), PaletteColour(kColourBlue));
    EXPECT_EQ(Reports().GetSoftKeyLabel(6), nullptr);
}

TEST_F(AccountingReportTest, ADayReportShowsFullPartialMissingAndFutureCells) {
    EmptyPages(kAveraged);
    PutValueCell(kAveraged, 0, 5 * 0, 12.5f, 100);  // 00:00-01:00
    PutValueCell(kAveraged, 0, 5 * 1, 13.0f, 50);   // 01:00-02:00, half the samples
    // The running hour has no sample yet; the day's extremes so far.
    GetInputObject(kAveraged)->AsAnalog()->Statistics() = ChannelStatistics{0.0f, 11.0f, 14.5f, 0};
    Open(kAveragedRow, kKeySoft1);
    ASSERT_EQ(State().reportView, 1);
    EXPECT_EQ(State().kind, kReportDay);
    EXPECT_EQ(ReadTrimmed(37, 20, 20, 1), Shown("01.02 - Давлен 2"));
    EXPECT_EQ(Small(387, 40, 7), Shown("31МАР26"));
    // Shift 1, hours 0-5: a full, a partial (blue) and a missing hour.
    EXPECT_EQ(screen::ReadNumber(250, 100, 64, 1), "12.5000");
    EXPECT_EQ(screen::ReadNumberInk(330, 100, 64, 1, PaletteColour(kColourBlue)), "13.0000");
    EXPECT_EQ(Small(410, 100, 8), "********");
    // Shift 2, hours 6-11: the current hour has no samples yet, the next is to come.
    EXPECT_EQ(Small(250, 190, 8), "********");
    EXPECT_EQ(Small(330, 190, 8), "--------");
    // Shifts 3 and 4 have not begun: dashes in the 12x16 font.
    EXPECT_EQ(screen::ReadText(107, 240, 10, 3), "----------");
    // The day so far: two hours of data in eleven.
    EXPECT_EQ(ReadTrimmed(417, 380, 14, 1), Shown("Качество: 14%"));
    EXPECT_EQ(Small(250, 364, 4), "min=");
    EXPECT_EQ(screen::ReadNumber(282, 364, 64, 1), "11.0000");
    EXPECT_EQ(screen::ReadNumber(282, 380, 64, 1), "14.5000");

    // A summed channel has no minimum and maximum.
    Press(kKeySoft4);
    EXPECT_EQ(State().reportView, 0);
    Press(kKeyUp);
    Press(kKeySoft1);
    EXPECT_EQ(Small(250, 364, 4), "    ");
}

struct ShiftCase {
    const char* name;
    uint8_t controlFlags;  // shift mode in bits 5-6
    uint8_t offset;
    int shift;
    const char* from;
    const char* to;
};

class AccountingShiftTest : public AccountingReportTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(AccountingShiftTest, ShiftTimesFollowTheModeAndTheOffset) {
    const ShiftCase& c = GetParam();
    g_commonConfig.controlFlags = static_cast<uint8_t>((g_commonConfig.controlFlags & ~0x60) | c.controlFlags);
    g_commonConfig.reportOffset = c.offset;
    g_lastAccountingKey = AccountingKey::FromDateTime(g_now);
    Open(kAveragedRow, kKeySoft1);
    const int y0 = 100 + 70 * c.shift;
    EXPECT_EQ(Small(37, y0, 8), Shown(("Смена " + std::to_string(c.shift + 1) + ":").c_str()));
    EXPECT_EQ(Small(37, y0 + 20, 6), c.from);
    EXPECT_EQ(Small(37, y0 + 40, 6), c.to);
}

INSTANTIATE_TEST_SUITE_P(Offsets, AccountingShiftTest,
                         ::testing::Values(ShiftCase{"FirstOfFour", 0x00, 72, 0, "00:00-", "-06:00"},
                                           ShiftCase{"LastOfFour", 0x00, 72, 3, "18:00-", "-00:00"},
                                           ShiftCase{"AnHourEarlier", 0x00, 66, 0, "23:00-", "-05:00"},
                                           ShiftCase{"SecondOfThree", 0x20, 72, 1, "08:00-", "-16:00"},
                                           ShiftCase{"SecondOfTwo", 0x60, 72, 1, "12:00-", "-00:00"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountingReportTest, MonthReportsBlankTheDaysPastTheMonthsEnd) {
    Open(kAveragedRow, kKeySoft2);
    EXPECT_EQ(State().kind, kReportMonth);
    EXPECT_EQ(Small(387, 40, 8), Shown("МАР 2026"));
    // Third decade of March: 31 days, a cell for every day (today has no data yet).
    EXPECT_EQ(Small(437, 280, 9), "*********");

    struct {
        int year;
        const char* day29;
    } februaries[] = {{2027, "          "}, {2028, "*********"}};
    for (const auto& f : februaries) {
        // The last update on 1 March, the report about February.
        g_lastAccountingKey = AccountingKey::FromDateTime(At(f.year, 3, 1, 12));
        g_accountingReport.reportKey = AccountingKey::FromDateTime(At(f.year, 2, 10, 12));
        g_displayManager.RedrawMode(true, true);
        EXPECT_EQ(Small(257, 280, 10).substr(0, std::strlen(f.day29)), f.day29) << f.year;
        EXPECT_EQ(Small(347, 280, 10), "          ") << f.year;
        EXPECT_EQ(Small(437, 280, 10), "          ") << f.year;
    }
}

TEST_F(AccountingReportTest, AYearReportShowsQuartersAndMonths) {
    EmptyPages(kAveraged);
    PutValueCell(kAveraged, 1, 866 + 5 * 1, 4.25f, 100);  // February of this year
    Open(kAveragedRow, kKeySoft3);
    EXPECT_EQ(State().kind, kReportYear);
    EXPECT_EQ(Small(387, 40, 4), "2026");
    EXPECT_EQ(Small(37, 120, 7), Shown("ЯНВ-МАР"));
    EXPECT_EQ(Small(37, 300, 7), Shown("ОКТ-ДЕК"));
    EXPECT_EQ(screen::ReadNumber(397, 100, 80, 1), "4.2500000");
    EXPECT_EQ(Small(297, 100, 10), "**********");           // January: no data
    EXPECT_EQ(Small(297, 160, 10), "----------");           // April: to come
    EXPECT_EQ(screen::ReadText(127, 346, 11, 3).size(), 11u);
}

TEST_F(AccountingReportTest, SteppingNeverGoesPastTheLastUpdate) {
    Open(kAveragedRow, kKeySoft1);
    const AccountingKey today = State().reportKey;
    Press(kKeySoft3);  // forward from today: stays
    EXPECT_EQ(State().reportKey.day, today.day);
    EXPECT_EQ(State().reportDate.GetDay(), g_now.GetDay());
    Press(kKeySoft2);
    EXPECT_EQ(State().reportKey.day, today.day - 1);
    EXPECT_EQ(Small(387, 40, 7), Shown("30МАР26"));
    Press(kKeySoft2);
    Press(kKeySoft3);
    EXPECT_EQ(State().reportKey.day, today.day - 1);
    Press(kKeySoft1);  // back to the present
    EXPECT_EQ(State().reportKey.day, today.day);
    EXPECT_NE(Reports().GetSoftKeyLabel(6), nullptr);
    EXPECT_EQ(Reports().OnKey(kKeyUp), kKeyUp);  // the report has no cursor
}

TEST_F(AccountingReportTest, WithoutArchivedChannelsTheKeysAreTheLists) {
    for (InputConfig& c : g_inputConfigs) c.archiveMode = 0;
    for (EvalConfig& c : g_evalConfigs) c.archiveMode = 0;
    g_displayManager.RedrawMode(true, true);
    EXPECT_EQ(State().channelCount, 0);
    EXPECT_EQ(Reports().OnKey(kKeySoft1), kKeySoft1);
    EXPECT_EQ(State().reportView, 0);
}

}  // namespace
