// The event archive on the running display: the rows of every kind of
// event, the footer, records without a time, a journal that wraps while it
// is shown, and the jump to the trend view at an event.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/config_records.h"
#include "core/date_time.h"
#include "core/event_journal.h"
#include "core/journal_events.h"
#include "core/outputs.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "tests/support/controller_state.h"
#include "tests/support/display_fixture.h"
#include "tests/support/screen_reader.h"
#include "views/trend_screen.h"

namespace {

int RowY(int line) { return 34 + 16 * line; }

class EventArchiveTest : public DisplayFixture {
protected:
    // The journal is emptied before each case, so the records a case logs are the only ones and
    // the first lands in g_eventRecords[0]. The screen is not opened here: cases log first and
    // then call Show.
    void SetUp() override {
        DisplayFixture::SetUp();
        ClearJournal();
    }
    void Show() {
        g_displayManager.SwitchMode(kModeJournal, false, 0, 0);
        DrawNow();
    }
    // Returns whatever mode is current, not necessarily the archive: after key 12 has opened a
    // trend this is the trend mode. Check GetModeId before casting it.
    static CShowMode& Archive() { return *g_displayManager.GetCurrentMode(); }
    static std::string Cell(int x, int line, int chars) { return ReadTrimmed(x, RowY(line), chars, 1); }
    static std::string Footer() { return Read(33, 27 * 16 + 35, 50, 1); }
};

TEST_F(EventArchiveTest, AnEmptyJournalShowsTheHeaderAndNoRows) {
    Show();
    EXPECT_EQ(Archive().GetModeId(), kModeJournal);
    EXPECT_EQ(ReadTrimmed(28, 1, 25), Shown("Архив событий"));
    EXPECT_EQ(Read(175, 467, 4, 1), "0000");
    EXPECT_EQ(Cell(31, 0, 3), "");
    EXPECT_EQ(ReadTrimmed(513, 15, 4, 1), Shown("Дата"));
    // With no record under the cursor the key is still taken, but the screen must not change.
    EXPECT_EQ(Archive().OnKey(kKeySoft4), kKeyUsed);
    EXPECT_EQ(Archive().GetModeId(), kModeJournal);
}

// One logged event and the texts its row must show. The three numbers go to LogEvent in this
// order, and what code and object mean depends on the type: for a channel alarm code is the flat
// channel and object the side (1 high, 0 low), for an output event code is the cause and object
// the output.
struct EventCase {
    const char* name;
    uint32_t type, code, object;
    // Expected texts at x 65, 127, 313 and 445 ("" for blank).
    const char* object_;
    const char* middle;
    const char* detail;
    const char* event;
};

class EventRowTest : public EventArchiveTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventRowTest, EachKindOfEventHasItsColumns) {
    const EventCase& c = GetParam();
    CEventJournal::LogEvent(c.type, c.code, c.object);
    Show();
    EXPECT_EQ(Cell(31, 0, 3), "001");
    EXPECT_EQ(Cell(65, 0, 7), Shown(c.object_));
    EXPECT_EQ(Cell(127, 0, 22), Shown(c.middle));
    EXPECT_EQ(Cell(313, 0, 16), Shown(c.detail));
    EXPECT_EQ(Cell(445, 0, 5), Shown(c.event));
    EXPECT_EQ(Cell(495, 0, 8), "31.03.26");
    EXPECT_EQ(Cell(569, 0, 8), "10:20:30");
}

// Flat channels count 16 to a group, both parts shown from 1: 17 is 16 + 1, so "02.02". Some
// objects are shown one higher than stored (archive channel 4 as "05", loop 2 as "K.03", group 2
// as "03"), while program 3 stays "N03" and program 0 reads "нет". For a configuration event
// object 0 means stored, 255 left, and 2 is shown as it is. Channel 5000 is past the range and
// must give asterisks and no tag.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EventRowTest,
    ::testing::Values(
        EventCase{"WarningHigh", kEventWarning, 0, 1, "01.01", "Расход 1", "", "Пр.В"},
        EventCase{"AlarmLow", kEventAlarm, 17, 0, "02.02", "Темп 202", "", "Ав.Н"},
        EventCase{"BackToNormal", kEventBackToNormal, 17, 0, "02.02", "Темп 202", "", "Норма"},
        EventCase{"Fault", kEventChannelFault, 188, 0, " P.01", "Разн T", "", "Отказ"},
        EventCase{"FaultCleared", kEventFaultCleared, 212, 0, "B.001", "", "", "Испр."},
        EventCase{"NoSuchChannel", kEventChannelFault, 5000, 0, "AЛГ**", "", "", "Отказ"},
        EventCase{"OutputOffByTheOutputs", kEventOutputOff, 10, 10, "W2.06", "Клапан H", "", "Откл."},
        EventCase{"OutputOnWithoutCause", kEventOutputOn, kOutputCauseNone, 0, "W1.01", "ШИМ К5", "-----", "Вкл."},
        EventCase{"OutputOnByProgram", kEventOutputOn, kOutputCauseProgram, 0, "W1.01", "ШИМ К5", "программа", "Вкл."},
        EventCase{"OutputOnByAChannel", kEventOutputOn, 17, 0, "W1.01", "ШИМ К5", "02.02", "Вкл."},
        EventCase{"PowerOn", kEventSystem, kSystemPowerOn, 0, "СИСТ.", "Включение питания", "", ""},
        EventCase{"ConfigurationEntered", kEventSystem, kSystemConfiguration, 2, "СИСТ.", "Вход в настройку", "", "02"},
        EventCase{"ConfigurationStored", kEventSystem, kSystemConfiguration, 0, "СИСТ.", "Настройка сохранена", "", ""},
        EventCase{"ConfigurationLeft", kEventSystem, kSystemConfiguration, 255, "СИСТ.", "Выход из настройки", "", ""},
        EventCase{"ArchiveFault", kEventSystem, kSystemArchiveFault, 4, "СИСТ.", "Сбой архива канала", "", "05"},
        EventCase{"ProgramSwitched", kEventSystem, kSystemProgramSwitched, 3, "СИСТ.", "Смена программы", "", "N03"},
        EventCase{"NoProgram", kEventSystem, kSystemProgramSwitched, 0, "СИСТ.", "Смена программы", "", "нет"},
        EventCase{"UnnamedSystemCode", kEventSystem, 40, 0, "СИСТ.", "", "", ""},
        EventCase{"ModuleFoundInSlot2", kEventModuleFound, 7, 0, "СИСТ.", "Модуль найден", "поз. W3", ""},
        EventCase{"ModuleLostInSlot41", kEventModuleLost, 41, 0, "СИСТ.", "Модуль потерян", "поз. 01", ""},
        EventCase{"ModuleLostElsewhere", kEventModuleLost, 0xAB, 0, "СИСТ.", "Модуль потерян", "поз. AB", ""},
        EventCase{"LoopAutomatic", kEventLoopMode, 1, 2, " K.03", "Режим автомат", "", ""},
        EventCase{"LoopManualByNetwork", kEventLoopMode, 8, 0, " K.01", "Режим ручной", "по сети", ""},
        EventCase{"LoopPvFailed", kEventLoopMode, kLoopEventPvFailed, 6, " K.07", "Отказ входа регулятора", "", ""},
        EventCase{"GroupAcknowledged", kEventGroupAcknowledged, 0, 2, "ГРУП.", "Квитирование группы", "", "03"},
        EventCase{"Excluded", kEventOutputExclusion, 1, 1, "01.02", "Исключён из управления", "", ""},
        EventCase{"Included", kEventOutputExclusion, 1, 0, "01.02", "Включён в управление", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventArchiveTest, NewestFirstWithTheCountAndRunningTimeBelow) {
    CEventJournal::LogEvent(kEventSystem, kSystemPowerOn, 0);
    // Two seconds on from the fixture's 10:20:30, so the two rows can be told apart by time.
    g_now.SetTime(10, 20, 32, 0);
    CEventJournal::LogEvent(kEventSystem, kSystemClockSet, 0);
    // Record 0 is the older one because the journal was cleared before. Its time is unset by hand
    // after logging, and both the date and the time column must then show dashes.
    g_eventRecords[0].time = PackedTime::Unset();  // the older one had no time
    // The footer shows the last digit as a decimal and pads to seven characters: 12345 becomes
    // "01234.5".
    g_runningTime = 12345;
    Show();
    EXPECT_EQ(Cell(127, 0, 22), Shown("Установка часов"));
    EXPECT_EQ(Cell(569, 0, 8), "10:20:32");
    EXPECT_EQ(Cell(127, 1, 22), Shown("Включение питания"));
    EXPECT_EQ(Cell(495, 1, 8), "--------");
    EXPECT_EQ(Cell(569, 1, 8), "--------");
    EXPECT_EQ(Read(175, 467, 4, 1), "0002");
    EXPECT_EQ(Read(365, 467, 7, 1), "01234.5");
    // The cursor bar on the newest row.
    EXPECT_EQ(screen::PixelAt(200, 33), PaletteColour(kColourBlue));
    Press(kKeyDown);
    EXPECT_EQ(screen::PixelAt(200, 33), PaletteColour(kColourWorkArea));
    EXPECT_EQ(screen::PixelAt(200, 49), PaletteColour(kColourBlue));
}

TEST_F(EventArchiveTest, AFullJournalThatWrapsWhileShownStaysAtAThousand) {
    for (int i = 0; i < kEventJournalSize; ++i) CEventJournal::LogEvent(kEventOutputOff, 10, 10);
    Show();
    EXPECT_EQ(Read(175, 467, 4, 1), "1000");
    // Page down to the end: 1000 records, 27 a page.
    for (int i = 0; i < 38; ++i) Press(kKeyRight);
    // 37 pages of 27 lines already reach 37 * 27 = 999, the last index. The 38th press checks that
    // the cursor stops there instead of running past the records.
    EXPECT_EQ(g_scrollIndex, 999);
    // The oldest record's number does not fit three digits.
    EXPECT_EQ(Cell(31, g_scrollRow, 3), "***");

    // Logging this code only adds a record; it does not empty the journal. As record 1001 it takes
    // the place of the oldest, so the count stays at 1000 while the new event becomes the first
    // row.
    CEventJournal::LogEvent(kEventSystem, kSystemJournalCleared, 0);
    DrawNow();
    EXPECT_EQ(Read(175, 467, 4, 1), "1000");
    for (int i = 0; i < 38; ++i) Press(kKeyLeft);
    EXPECT_EQ(g_scrollIndex, 0);
    EXPECT_EQ(Cell(127, 0, 22), Shown("Журнал очищен"));
}

TEST_F(EventArchiveTest, Key12OpensTheTrendAtTheEventsTime) {
    // Trend group 2 records "Темп 202" (flat 17) through archive channel 10.
    g_commonConfig.SetTrendGroupCount(2);
    // Both groups are zeroed so that no other pen can match the channel. Pens number archive
    // channels from 1, so pen value 10 means g_archiveConfigs[9], whose source is flat channel 17.
    std::memset(g_trendGroups, 0, 2 * sizeof(TrendGroupConfig));
    g_trendGroups[1].pens[0] = 10;
    g_archiveConfigs[9].source = 17;
    CEventJournal::LogEvent(kEventSystem, kSystemPowerOn, 0);
    // Logged last, the alarm is the newest record and lies under the cursor when the list opens.
    CEventJournal::LogEvent(kEventAlarm, 17, 1);
    Show();
    EXPECT_NE(Archive().GetSoftKeyLabel(6), nullptr);
    Press(kKeySoft4);
    ASSERT_EQ(Archive().GetModeId(), kModeTrend);
    // The cast is valid only because the assertion above has stopped the case for any other mode.
    auto& trend = static_cast<CTrendMode&>(Archive());
    EXPECT_TRUE(trend.IsHistory());
    // Group 2 has index 1. Index 0 would mean that the channel was not looked up.
    EXPECT_EQ(trend.GetIndex(), 1);

    // A system event: no channel to look for, the first group at its time.
    Show();
    // The list reopens with the cursor on the alarm, so one step down reaches the power-on record.
    Press(kKeyDown);
    Press(kKeySoft4);
    ASSERT_EQ(Archive().GetModeId(), kModeTrend);
    EXPECT_TRUE(static_cast<CTrendMode&>(Archive()).IsHistory());
    EXPECT_EQ(Archive().GetIndex(), 0);
}

TEST_F(EventArchiveTest, WithoutTrendGroupsKey12IsTakenAndDoesNothing) {
    g_commonConfig.SetTrendGroupCount(0);
    CEventJournal::LogEvent(kEventSystem, kSystemPowerOn, 0);
    Show();
    EXPECT_EQ(Archive().GetSoftKeyLabel(6), nullptr);
    // The key has no label here, yet it reports kKeyUsed, the same answer as with an empty
    // journal.
    EXPECT_EQ(Archive().OnKey(kKeySoft4), kKeyUsed);
    EXPECT_EQ(Archive().GetModeId(), kModeJournal);
}

}  // namespace
