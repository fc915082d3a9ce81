/*
 * Shows the accounting reports of the archived analog channels in two views that share
 * g_accountingReport: a scrolling channel list, and a day, month or year report of the channel
 * under the cursor. A soft key in the list picks the kind, sets the report's date and key to now
 * and asks for a full redraw. That redraw reads the archive into one byte buffer, from which the
 * drawing methods take their cells at fixed offsets that depend on the kind. Stepping to another
 * period moves the date, derives the key from it and redraws the same way.
 */
#include "views/accounting_report_screen.h"

#include <algorithm>

#include "core/config_records.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/state_reset.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "display/mode_factory.h"

AccountingReportState g_accountingReport;

namespace {

const StateReset kStateReset([] { Renew(g_accountingReport); });

constexpr unsigned kText = kColourBlack;
constexpr unsigned kPoorQuality = kColourBlue;
// The x positions of the list's column lines. DrawCursor needs them as well, because its highlight
// paints over the lines.
constexpr int kListLines[3] = {84, 186, 252};
constexpr int kSmallFont = kFontMedium;
constexpr int kLargeFont = kFontText16;

constexpr auto kColumnLabel = "Канал"_dt;
constexpr auto kColumnName = "Наименование"_dt;
constexpr auto kColumnUnit = "Ед."_dt;
constexpr auto kColumnKind = "Вид"_dt;
constexpr auto kAveraged = "среднее"_dt;
constexpr auto kSummed = "сумма"_dt;
constexpr auto kReportCaption = "Отчёт за"_dt;
constexpr auto kDayShiftCaption = "За смену"_dt;
constexpr auto kDayHourCaption = "По часам"_dt;
constexpr auto kShift = "Смена "_dt;
constexpr auto kDay = "За сутки"_dt;
constexpr auto kMonthDecadeCaption = "За декаду"_dt;
constexpr auto kMonthDayCaption = "По дням"_dt;
constexpr auto kDecade = "Дек. "_dt;
constexpr auto kMonth = "За месяц"_dt;
constexpr auto kYearQuarterCaption = "За квартал"_dt;
constexpr auto kYearMonthCaption = "По месяцам"_dt;
constexpr auto kQuarter = "Кв. "_dt;
constexpr auto kYear = "За год"_dt;
constexpr auto kQuality = "Качество:"_dt;
constexpr auto kDecadeDays1 = "1-10"_dt;
constexpr auto kDecadeDays2 = "11-20"_dt;
constexpr auto kDecadeDays3 = "21-31"_dt;
const char* const kDecadeDays[3] = {kDecadeDays1.c_str(), kDecadeDays2.c_str(), kDecadeDays3.c_str()};

constexpr auto kDayRow1 = "Отч."_dt;
constexpr auto kDayRow2 = "день"_dt;
constexpr auto kMonthRow2 = "мес."_dt;
constexpr auto kYearRow2 = "год"_dt;
constexpr auto kNowRow1 = "Тек."_dt;
constexpr auto kPeriodRow = "пер."_dt;
constexpr auto kBackRow1 = "Пред"_dt;
constexpr auto kForwardRow1 = "След"_dt;
constexpr auto kListRow1 = "Спи-"_dt;
constexpr auto kListRow2 = "сок"_dt;
const char* const kDayLabel[kSoftKeyRows] = {nullptr, kDayRow1.c_str(), kDayRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kMonthLabel[kSoftKeyRows] = {nullptr, kDayRow1.c_str(), kMonthRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kYearLabel[kSoftKeyRows] = {nullptr, kDayRow1.c_str(), kYearRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kNowLabel[kSoftKeyRows] = {nullptr, kNowRow1.c_str(), kPeriodRow.c_str(), nullptr, nullptr, nullptr};
const char* const kBackLabel[kSoftKeyRows] = {nullptr, kBackRow1.c_str(), kPeriodRow.c_str(), nullptr, nullptr, nullptr};
const char* const kForwardLabel[kSoftKeyRows] = {nullptr, kForwardRow1.c_str(), kPeriodRow.c_str(), nullptr, nullptr,
                                                 nullptr};
const char* const kListLabel[kSoftKeyRows] = {nullptr, kListRow1.c_str(), kListRow2.c_str(), nullptr, nullptr, nullptr};

// Sizes of the report's cells: a value cell is a float and its quality, a
// statistics cell a float, its minimum and maximum and its quality.
constexpr int kValueCell = 5;
constexpr int kStatCell = 13;
constexpr int kStatQuality = 12;
constexpr int kValueQuality = 4;

// The meaning of an offset depends on the kind of report the buffer was read for, so a drawing
// method must match the kind given to ReadAccountingReport. There is no range check here.
const uint8_t* Report(int offset) { return g_accountingReport.buffer + offset; }

// A channel without a configuration counts as mode 0, which keeps it out of the list. Mode 1 is
// shown as an average, other modes as a sum.
uint8_t ArchiveMode(CChannelRef ref) {
    const ChannelConfig* config = GetAnalogConfig(ref);
    return config != nullptr ? config->GetArchiveMode() : 0;
}

// The three lengths all divide 24, which gives 4, 3 or 2 whole shifts a day. DrawDayReport relies
// on this for its cell offsets.
int ShiftHours() {
    switch (g_commonConfig.GetShiftMode()) {
    case 0: return 6;
    case 1: return 8;
    default: return 12;
    }
}

// Whether a period that begins at key lies after the last update: it has
// nothing yet (dashes), where a period before it that has nothing shows
// stars.
bool IsLater(const AccountingKey& key) { return g_lastAccountingKey.IsBefore(key); }

// Builds the key of a cell's period from the report's own key, for the choice between dashes and
// stars. A negative month or day keeps the report's value, and both count from 0: in a month
// report PeriodStart(-1, 10, 0) is the 11th at 0:00.
AccountingKey PeriodStart(int month, int day, int hour) {
    AccountingKey k = g_accountingReport.reportKey;
    if (month >= 0) k.month = static_cast<uint8_t>(month);
    if (day >= 0) k.day = static_cast<uint8_t>(day);
    k.hour = static_cast<uint8_t>(std::max(hour, 0));
    k.minute = 0;
    return k;
}

// A cell of width characters: the value at offset, its quality
// qualityOffset bytes on; large cells in the 12x16 font, small ones in the
// 8x12 font, blue while their quality is below 100.
void DrawCell(int offset, int qualityOffset, int width, bool large, int x, int y, const AccountingKey& period) {
    // The quality decides whether there is a value at all: 0 and 0xFF both mean none, and the
    // float is then not read.
    const uint8_t quality = Report(offset)[qualityOffset];
    const int font = large ? kLargeFont : kSmallFont;
    g_graphics.SetColours(!large && quality < 100 ? kPoorQuality : kText, kColourWorkArea);
    g_graphics.SetCursor(x, y);
    if (quality == 0 || quality == 0xFF) {
        g_graphics.PutCharRepeated(IsLater(period) ? '-' : '*', width, font, false);
    } else {
        // Cells of 5 and 13 bytes leave the floats unaligned, the second hour's for example at
        // offset 5, so they are loaded through LoadF32 and not through a pointer cast.
        g_graphics.PutFloat(config_detail::LoadF32(Report(offset)), width - 1, true, false, font, false);
    }
    // Text drawn after a cell relies on the normal colours, so a blue cell must not leave its
    // colour behind.
    g_graphics.SetColours(kText, kColourWorkArea);
}

// Writes four characters at the cursor in either case, so that a redraw without clearing covers
// the old text completely: 7 gives two spaces and 7%, 45 one space and 45%, 100 gives 100%. Values
// from 101 to 254 are shown as 100%.
void PutQuality(uint8_t quality) {
    if (quality == 0xFF) {
        g_graphics.PutCharRepeated('*', 4, kSmallFont, false);
        return;
    }
    const int q = std::min<int>(quality, 100);
    if (q < 100) g_graphics.PutChar(' ', kSmallFont, false);
    if (q < 10) g_graphics.PutChar(' ', kSmallFont, false);
    if (q >= 100) g_graphics.PutChar('1', kSmallFont, false);
    if (q >= 10) g_graphics.PutChar(static_cast<uint8_t>('0' + q / 10 % 10), kSmallFont, false);
    g_graphics.PutChar(static_cast<uint8_t>('0' + q % 10), kSmallFont, false);
    g_graphics.PutChar('%', kSmallFont, false);
}

void PutTextAt(const char* text, int x, int y) { g_graphics.PutStringAt(text, x, y, kSmallFont); }

// The number is put as a single digit, so n must lie within 0 to 9; the callers pass 1 to 4.
void PutNumberedCaption(const char* text, int n, int x, int y) {
    PutTextAt(text, x, y);
    g_graphics.PutChar(static_cast<uint8_t>('0' + n), kSmallFont, false);
    g_graphics.PutChar(':', kSmallFont, false);
}

void PutClock(int minutes) {
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again. -120 becomes 1320 and shows as 22:00, and 1440 becomes 0 and shows as 00:00.
    minutes = ((minutes % 1440) + 1440) % 1440;
    g_graphics.PutNumber2(minutes / 60, kSmallFont, false);
    g_graphics.PutChar(':', kSmallFont, false);
    g_graphics.PutNumber2(minutes % 60, kSmallFont, false);
}

void PutMonthName(int month) {
    g_graphics.PutString(month >= 0 && month < 12 ? kMonthNames[month].c_str() : "---", kSmallFont, false);
}

void PutYear(int year) {
    g_graphics.PutNumber2(year / 100 % 100, kSmallFont, false);
    g_graphics.PutNumber2(year % 100, kSmallFont, false);
}

// The minimum and maximum have no quality of their own. The quality offset shrinks by as much as
// the value offset grows, so both cells read the same byte, cell + 12, as the main value.
void DrawMinMax(int cell, int labelX, int valueX, int minY, int maxY, const AccountingKey& period) {
    PutTextAt("min=", labelX, minY);
    DrawCell(cell + 4, kStatQuality - 4, 8, false, valueX, minY, period);
    PutTextAt("max=", labelX, maxY);
    DrawCell(cell + 8, kStatQuality - 8, 8, false, valueX, maxY, period);
}

}  // namespace

// ---------------------------------------------------------------------------
// The channel list

void CHozMode::RebuildChannelList() {
    AccountingReportState& s = g_accountingReport;
    s.channelCount = 0;
    // Channels are taken in the order of their flat index. Once the list is full the remaining
    // ones are left out.
    for (int flat = 0; flat < kFlatFirstExternal && s.channelCount < kReportChannelCapacity; ++flat) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
        const CAbstractInput* input = GetInputObject(ref);
        if (input == nullptr || input->IsOff() || !input->IsAnalog(ref) || ArchiveMode(ref) == 0) continue;
        s.channels[s.channelCount++] = ref;
    }
}

CChannelRef CHozMode::ReportChannel() {
    const AccountingReportState& s = g_accountingReport;
    // The scroll index may lie past the end of a list that has become shorter, so it is clamped.
    // The inner max keeps the upper bound from falling to -1 for an empty list; slot 0 then names
    // no listed channel, which is why Draw tests the count before it draws a report.
    const int i = std::clamp<int>(g_scrollIndex, 0, std::max(s.channelCount - 1, 0));
    return s.channels[i];
}

void CHozMode::Enter(int index) {
    g_accountingReport.reportView = 0;
    CScrollMode::Enter(index);
}

const char* CHozMode::GetTitle() const { return GetModeTitle(kModeReports); }

void CHozMode::DrawListHeader(bool full) {
    if (full) ClearArea();
    g_graphics.SetColours(kText, kColourWorkArea);
    g_graphics.DrawHLine(27, 346, 28, kText, true);
    for (int x : kListLines) g_graphics.DrawVLine(x, 12, 27 * 16 + 43, kText, true);
    PutTextAt(kColumnLabel.c_str(), 39, 16);
    PutTextAt(kColumnName.c_str(), 89, 16);
    PutTextAt(kColumnUnit.c_str(), 197, 16);
    PutTextAt(kColumnKind.c_str(), 257, 16);
}

// Leaves the colours to the caller, so that DrawRow can draw the row in normal colours and
// DrawCursor the same row highlighted. An index or line outside the list draws nothing.
void CHozMode::DrawRowText(int index, int line) {
    const AccountingReportState& s = g_accountingReport;
    if (index < 0 || index >= s.channelCount || line < 0 || line >= kPageRows) return;
    const CChannelRef ref = s.channels[index];
    const int y = 34 + 16 * line;
    g_graphics.PutInputLabelAt(ref, 39, y, kSmallFont);
    g_graphics.PutPaddedAt(GetChannelSettings(ref), 9, 99, y, kSmallFont, false);
    const uint8_t* record = GetChannelSettings(ref);
    // The name takes the first nine bytes of the settings record, and the unit's number follows at
    // index 9. Without a record unit 0 is used.
    g_graphics.PutUnitNameAt(record != nullptr ? record[9] : 0, 201, y, kSmallFont);
    g_graphics.PutPaddedAt(ArchiveMode(ref) == 1 ? kAveraged.c_str() : kSummed.c_str(), 9, 267, y, kSmallFont, false);
}

void CHozMode::DrawRow(int index, int line) {
    g_graphics.SetColours(kText, kColourWorkArea);
    DrawRowText(index, line);
}

void CHozMode::DrawCursor(bool on) {
    if (g_accountingReport.reportView != 0 || g_accountingReport.channelCount == 0) return;
    CScrollMode::DrawCursor(on);
    const int top = 32 + 16 * g_scrollRow;
    const unsigned background = on ? unsigned{kColourBlue} : unsigned{kColourWorkArea};
    // The bar starts two pixels above the text: row 3 has its bar at y = 80 and its text at 82.
    // Filling it wipes out the row's text and column lines, so both are drawn again afterwards.
    g_graphics.FillRect(28, top, 345, top + 14, background, true);
    g_graphics.SetColours(on ? unsigned{kColourWhite} : kText, background);
    DrawRowText(g_scrollIndex, g_scrollRow);
    for (int x : kListLines) g_graphics.DrawVLine(x, top, top + 14, kText, true);
    g_graphics.SetColours(kText, kColourWorkArea);
}

// ---------------------------------------------------------------------------
// Reports

void CHozMode::Draw(bool full, bool clear) {
    AccountingReportState& s = g_accountingReport;
    if (s.reportView == 0) {
        // The list is rebuilt on a full redraw only, so between full redraws the row numbers keep
        // pointing to the same channels.
        if (full) RebuildChannelList();
        CScrollMode::Draw(full, clear);
        return;
    }
    if (s.channelCount == 0) {
        // The channels are gone (a new configuration): back to the list.
        s.reportView = 0;
        CScrollMode::Draw(true, true);
        return;
    }
    DrawReport(full);
}

void CHozMode::DrawReport(bool full) {
    AccountingReportState& s = g_accountingReport;
    const CChannelRef channel = ReportChannel();
    // Other redraws reuse the buffer and draw over the old picture without clearing it. A full
    // redraw or the reload flag reads the archive again, and the area is then cleared because the
    // new report may have another layout.
    if (full || s.reload != 0) {
        // The archive reads the report under the controller lock into buffers
        // of its own, so an update in a scan pass never meets it halfway.
        ReadAccountingReport(channel, s.buffer, s.reportKey, s.kind);
        ClearArea();
        s.reload = 0;
    }
    DrawReportHeader(channel);
    // Minimum and maximum are drawn for averaged channels only. The year report takes no such
    // argument, since its cells hold no extremes.
    const bool averaged = ArchiveMode(channel) == 1;
    switch (s.kind) {
    case kReportMonth: DrawMonthReport(averaged); break;
    case kReportYear: DrawYearReport(); break;
    default: DrawDayReport(averaged); break;
    }
}

void CHozMode::DrawReportHeader(CChannelRef channel) {
    const AccountingReportState& s = g_accountingReport;
    g_graphics.SetColours(kText, kColourWorkArea);
    g_graphics.PutInputLabelAt(channel, 37, 20, kSmallFont);
    g_graphics.PutString(" - ", kSmallFont, false);
    g_graphics.PutPadded(GetChannelSettings(channel), 9, kSmallFont, false);
    const uint8_t* record = GetChannelSettings(channel);
    g_graphics.PutUnitNameAt(record != nullptr ? record[9] : 0, 101, 40, kSmallFont);
    PutTextAt(ArchiveMode(channel) == 1 ? kAveraged.c_str() : kSummed.c_str(), 387, 20);
    PutTextAt(kReportCaption.c_str(), 247, 40);
    g_graphics.SetCursor(387, 40);
    const AccountingKey& key = s.reportKey;
    switch (s.kind) {
    case kReportDay: {
        // Days in the key count from 0, so the first of the month is stored as 0 and shown as 1.
        g_graphics.PutNumber2(key.day + 1, kSmallFont, false);
        PutMonthName(key.month);
        g_graphics.PutNumber2(key.year % 100, kSmallFont, false);
        break;
    }
    case kReportMonth:
        PutMonthName(key.month);
        g_graphics.PutChar(' ', kSmallFont, false);
        PutYear(key.year);
        break;
    default:
        PutYear(key.year);
        break;
    }
}

// Buffer of a day report: 24 hour cells of 5 bytes at 0 to 119, up to four shift cells at 120 to
// 139, then one statistics cell for the whole day at 140.
void CHozMode::DrawDayReport(bool averaged) {
    PutTextAt(kDayShiftCaption.c_str(), 137, 70);
    PutTextAt(kDayHourCaption.c_str(), 377, 70);
    const int length = ShiftHours();
    const int shifts = 24 / length;
    // The setting counts steps of ten minutes with 72 as zero: 72 means midnight, 60 gives (60 -
    // 72) * 10 = -120, so the first shift starts at 22:00. It moves only the printed clock times;
    // cells and period keys are numbered without it.
    const int offsetMinutes = (g_commonConfig.GetReportOffset() - 72) * 10;
    for (int i = 0; i < shifts; ++i) {
        const int y0 = 100 + 70 * i;
        PutNumberedCaption(kShift.c_str(), i + 1, 37, y0);
        const int start = offsetMinutes + 60 * length * i;
        g_graphics.SetCursor(37, y0 + 20);
        PutClock(start);
        g_graphics.PutChar('-', kSmallFont, false);
        g_graphics.SetCursor(37, y0 + 40);
        g_graphics.PutChar('-', kSmallFont, false);
        PutClock(start + 60 * length);
        DrawCell(120 + kValueCell * i, kValueQuality, 10, true, 107, y0, PeriodStart(-1, -1, length * i));
        for (int j = 0; j < length; ++j) {
            const int hour = length * i + j;
            // The hours of a shift stand four to a row. With shifts of 8 hours, hour 13 is i = 1,
            // j = 5: its cell is at offset 65 and goes to x = 330, y = 190.
            DrawCell(kValueCell * hour, kValueQuality, 8, false, 250 + 80 * (j % 4), y0 + 20 * (j / 4),
                     PeriodStart(-1, -1, hour));
        }
    }
    const AccountingKey day = PeriodStart(-1, -1, 0);
    PutTextAt(kDay.c_str(), 37, 380);
    DrawCell(140, kStatQuality, 10, true, 107, 376, day);
    if (averaged) DrawMinMax(140, 250, 282, 364, 380, day);
    PutTextAt(kQuality.c_str(), 417, 380);
    // The large cell does not turn blue when its quality is poor, so the quality of the whole
    // period is written out beside it.
    PutQuality(Report(140)[kStatQuality]);
}

// Buffer of a month report: 31 day cells of 13 bytes at 0 to 402, whatever the month's length,
// three decade cells at 403, 416 and 429, and the month's cell at 442.
void CHozMode::DrawMonthReport(bool averaged) {
    const AccountingKey& key = g_accountingReport.reportKey;
    PutTextAt(kMonthDecadeCaption.c_str(), 137, 70);
    PutTextAt(kMonthDayCaption.c_str(), 377, 70);
    const int days = DaysInMonth(key.month, key.year);
    for (int i = 0; i < 3; ++i) {
        const int y0 = 100 + 70 * i;
        PutNumberedCaption(kDecade.c_str(), i + 1, 37, y0);
        PutTextAt(kDecadeDays[i], 37, y0 + 16);
        const int decadeCell = 403 + kStatCell * i;
        const AccountingKey decade = PeriodStart(-1, 10 * i, 0);
        DrawCell(decadeCell, kStatQuality, 10, true, 107, y0, decade);
        if (averaged) DrawMinMax(decadeCell, 127, 167, y0 + 20, y0 + 40, decade);
        // The last decade has room for 11 days. In a month of 30 days the index 30 fails the test
        // below, and its place gets no value from the buffer.
        const int decadeDays = i == 2 ? 11 : 10;
        for (int j = 0; j < decadeDays; ++j) {
            const int day = 10 * i + j;
            const int x = 257 + 90 * (j % 4), y = y0 + 20 * (j / 4);
            if (day >= days) {
                g_graphics.PutPaddedAt(nullptr, 10, x, y, kSmallFont, false);
            } else {
                DrawCell(kStatCell * day, kStatQuality, 9, false, x, y, PeriodStart(-1, day, 0));
            }
        }
    }
    PutTextAt(kMonth.c_str(), 37, 330);
    DrawCell(442, kStatQuality, 10, true, 107, 326, PeriodStart(-1, 0, 0));
    PutTextAt(kQuality.c_str(), 457, 330);
    PutQuality(Report(442)[kStatQuality]);
}

// Buffer of a year report: 12 month cells of 5 bytes at 0 to 59, four quarter cells at 60 to 79,
// and the year's cell at 80.
void CHozMode::DrawYearReport() {
    PutTextAt(kYearQuarterCaption.c_str(), 137, 70);
    PutTextAt(kYearMonthCaption.c_str(), 407, 70);
    for (int i = 0; i < 4; ++i) {
        const int y0 = 100 + 60 * i;
        PutNumberedCaption(kQuarter.c_str(), i + 1, 37, y0);
        g_graphics.SetCursor(37, y0 + 20);
        // First and last month of the quarter, counted from 0: i = 1 gives 3 and 5, April and
        // June.
        PutMonthName(3 * i);
        g_graphics.PutChar('-', kSmallFont, false);
        PutMonthName(3 * i + 2);
        DrawCell(60 + kValueCell * i, kValueQuality, 10, true, 127, y0, PeriodStart(3 * i, 0, 0));
        for (int j = 0; j < 3; ++j) {
            const int m = 3 * i + j;
            DrawCell(kValueCell * m, kValueQuality, 10, false, 297 + 100 * j, y0, PeriodStart(m, 0, 0));
        }
    }
    PutTextAt(kYear.c_str(), 37, 350);
    DrawCell(80, kValueQuality, 11, true, 127, 346, PeriodStart(0, 0, 0));
    PutTextAt(kQuality.c_str(), 427, 350);
    PutQuality(Report(80)[kValueQuality]);
}

// ---------------------------------------------------------------------------
// Keys

void CHozMode::OpenReport(int kind) {
    AccountingReportState& s = g_accountingReport;
    s.kind = static_cast<uint8_t>(kind);
    s.reportView = 1;
    // Date and key are set together: StepReport moves the date and derives the key from it, so a
    // key changed alone would be lost at the next step.
    s.reportDate = g_now;
    s.reportKey = AccountingKey::FromDateTime(s.reportDate);
    g_displayManager.RedrawMode(true, true);
}

void CHozMode::StepReport(bool forward) {
    AccountingReportState& s = g_accountingReport;
    const bool keep = g_commonConfig.IsSummerTimeKept();
    CDateTime& d = s.reportDate;
    switch (s.kind) {
    case kReportDay: forward ? d.StepDayForward(true, keep) : d.StepDayBack(true, keep); break;
    case kReportMonth: forward ? d.StepMonthForward(true, keep) : d.StepMonthBack(true, keep); break;
    default: forward ? d.StepYearForward(true, keep) : d.StepYearBack(true, keep); break;
    }
    s.reportKey = AccountingKey::FromDateTime(d);
    // No report of a period that has not begun.
    if (g_lastAccountingKey.IsBefore(s.reportKey)) {
        s.reportKey = g_lastAccountingKey;
        s.reportDate = g_now;
    }
    g_displayManager.RedrawMode(true, true);
}

int CHozMode::OnKey(int key) {
    AccountingReportState& s = g_accountingReport;
    if (s.reportView == 0) {
        if (s.channelCount > 0 && key >= kKeySoft1 && key <= kKeySoft3) {
            // The distance from the first soft key, 0 to 2, is used as the report's kind. The key
            // codes must therefore be consecutive and the kinds numbered in the order of the
            // labels: day, month, year.
            OpenReport(key - kKeySoft1);
            return kKeyUsed;
        }
        return CScrollMode::OnKey(key);
    }
    switch (key) {
    // Opening the same kind again sets the date to now, which is how this key returns to the
    // current period after stepping.
    case kKeySoft1: OpenReport(s.kind); return kKeyUsed;
    case kKeySoft2: StepReport(false); return kKeyUsed;
    case kKeySoft3: StepReport(true); return kKeyUsed;
    case kKeySoft4:
        s.reportView = 0;
        g_displayManager.RedrawMode(true, true);
        return kKeyUsed;
    // While a report is open, other keys go back to the caller and not to CScrollMode, so they
    // cannot move the list's cursor to another channel.
    default: return key;
    }
}

// Labels 3 to 6 belong to soft keys 1 to 4 and must match what OnKey does in the same view. The
// fourth key has no label in the list, where this class gives it no action.
SoftKeyLabel CHozMode::GetSoftKeyLabel(int i) {
    const bool report = g_accountingReport.reportView != 0;
    switch (i) {
    case 3: return report ? kNowLabel : kDayLabel;
    case 4: return report ? kBackLabel : kMonthLabel;
    case 5: return report ? kForwardLabel : kYearLabel;
    case 6: return report ? kListLabel : nullptr;
    default: return CShowMode::GetSoftKeyLabel(i);
    }
}
