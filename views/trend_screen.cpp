/*
 * Draws a group of archive channels as curves over time, with a value scale, a legend with current
 * or past values, and a status line. Loading comes first: it picks the pen slots, takes zoom,
 * offset and time scale from the group record, binds the pens to their channels and derives the
 * plot rectangle, value window and common scale. Draw then moves the end time in live view, has
 * the samples read when that time moved or a reload is pending, composes the plot away from the
 * screen and copies it over. Pens live in the shared g_trendPens, and the half on display decides
 * which slots and which g_trendViewStates record are used. Curves, limit arrows, scale labels and
 * cursor share one value window and one point spacing, so a change to either mapping has to reach
 * all of them.
 */
#include "views/trend_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/config_records.h"
#include "core/measurement_archive.h"
#include "core/state_reset.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "views/screen_helpers.h"
#include "views/trend_sources.h"

TrendViewState g_trendViewStates[2];

namespace {

const StateReset kStateReset([] { Renew(g_trendViewStates); });

// Palette indices of the trend screens.
constexpr unsigned kFrameGrey = 7;
constexpr unsigned kPlotWhite = 15;
constexpr unsigned kInk = 16;
constexpr unsigned kPanelGrey = 46;
constexpr unsigned kCursorGrey = 70;
constexpr unsigned kWarningLine = 29;
constexpr unsigned kAlarmLine = 28;
constexpr unsigned kSignallingOffGrey = 8;

constexpr int kLegendLeft = 540;
constexpr int kLegendRight = 639;
// Height of the strip under the selected pen's legend row; the rows after that pen move down by
// the same amount.
constexpr int kDetailRows = 17;

// Device texts.
constexpr auto kLiveWord = "Текущ"_dt;
constexpr auto kHistoryWord = "Архив"_dt;
constexpr auto kFasterTitle = "Быстрые архивы"_dt;
constexpr auto kWaitingText = "Чтение архива..."_dt;
constexpr auto kNotInUseText = "не исп."_dt;
constexpr auto kOnWord = "ВКЛ "_dt;
constexpr auto kOffWord = "ОТКЛ"_dt;
constexpr auto kZoomLabel = "Шкала:"_dt;
constexpr auto kTimeScaleLabel = "Шаг:"_dt;
// GetTitle copies exactly five bytes of either word into the title, so both must have this length.
static_assert(kLiveWord.size() == 5 && kHistoryWord.size() == 5);

// Point spacing of each time scale, five characters.
constexpr auto kScale0 = "0.5с "_dt;
constexpr auto kScale1 = "1с   "_dt;
constexpr auto kScale2 = "2с   "_dt;
constexpr auto kScale3 = "5с   "_dt;
constexpr auto kScale4 = "10с  "_dt;
constexpr auto kScale5 = "30с  "_dt;
constexpr auto kScale6 = "1мин "_dt;
constexpr auto kScale7 = "5мин "_dt;
// Indexed by timeScale_, like kArchivePeriods, so both tables must keep the same order.
const char* const kTimeScaleNames[kTrendTimeScales] = {kScale0.c_str(), kScale1.c_str(), kScale2.c_str(),
                                                       kScale3.c_str(), kScale4.c_str(), kScale5.c_str(),
                                                       kScale6.c_str(), kScale7.c_str()};

// Names of the sub-modes in the status line, the regulator trend's
// included.
constexpr int kSubModeNameLength = 17;
constexpr auto kMode0 = "Обзор"_dt;
constexpr auto kMode1 = "Меню вида"_dt;
constexpr auto kMode2 = "Масштаб"_dt;
constexpr auto kMode3 = "Шаг времени"_dt;
constexpr auto kMode4 = "Просмотр архива"_dt;
constexpr auto kMode5 = "Меню архива"_dt;
constexpr auto kMode6 = "Группы архива"_dt;
constexpr auto kMode7 = "Параметры"_dt;
constexpr auto kMode8 = "Управление"_dt;
constexpr auto kMode9 = "Настройка теста"_dt;
constexpr auto kMode10 = "Автонастройка"_dt;
// Indexed by subMode_, with 7-10 for the regulator trend; an entry added here must also raise the
// cap of 10 in DrawHeaderLine.
const char* const kSubModeNames[11] = {kMode0.c_str(), kMode1.c_str(), kMode2.c_str(), kMode3.c_str(),
                                       kMode4.c_str(), kMode5.c_str(), kMode6.c_str(), kMode7.c_str(),
                                       kMode8.c_str(), kMode9.c_str(), kMode10.c_str()};

// First codes of glyph runs, four glyphs to a picture; DrawPenValue adds 4 for on and 8 for
// inverted.
constexpr uint8_t kGlyphsState = 11;
constexpr uint8_t kGlyphsTwoState = 27;

// Composite glyphs of the alarm states.
constexpr uint8_t kGlyphHighWarning = 16;
constexpr uint8_t kGlyphHighAlarm = 17;
constexpr uint8_t kGlyphLowAlarm = 18;
constexpr uint8_t kGlyphLowWarning = 19;

// The archive channel number as a pen may take it: 1-72, anything else none.
int BoundPenChannel(int n) { return n >= 1 && n <= static_cast<int>(kArchiveConfigCount) ? n : 0; }

// An unbound pen gives 0, the lowest code, so it can't raise the maximum that GetLongestPeriodCode
// looks for.
int PeriodCodeOf(int channel) {
    channel = BoundPenChannel(channel);
    if (channel == 0) return 0;
    return std::min<int>(g_archiveConfigs[channel - 1].GetPeriodCode(), kTrendTimeScales - 1);
}

bool IsPlotPixel(uint16_t value, uint16_t white, uint16_t grey) { return value == white || value == grey; }

}  // namespace

int GetTrendGroupCount() {
    return std::min<int>(g_commonConfig.GetTrendGroupCount(), static_cast<int>(kTrendGroupCount));
}

// ---------------------------------------------------------------------------
// Records and pens

const TrendGroupConfig& CTrendMode::Group() const { return *MutableGroup(); }

// An index outside the records falls back to the first group, so the pointer is valid even before
// Validate has run. The bound here is the number of records, while Validate uses the number of
// groups in use.
TrendGroupConfig* CTrendMode::MutableGroup() const {
    const int i = index_ >= 0 && index_ < static_cast<int>(kTrendGroupCount) ? index_ : 0;
    return &g_trendGroups[i];
}

// The faster-archive list replaces the group's own pens while it is shown, and the group record
// stays as it is. Returns 0 for a pen without a channel.
int CTrendMode::PenChannel(int i) const {
    if (i < 0 || i >= kTrendMaxPens) return 0;
    return BoundPenChannel(fasterShown_ ? fasterList_[i] : Group().GetPenChannel(static_cast<unsigned>(i)));
}

// The index counts from this half's first slot, so penBase_ must be set before any pen is looked
// up. Returns null past the storage, which callers have to check.
CDispTrend* CTrendMode::GetItem(int i) const {
    if (i < 0 || i + penBase_ >= kTrendMaxPens) return nullptr;
    return g_trendPens.Get(static_cast<unsigned>(i + penBase_));
}

int CTrendMode::GetPenCount() const {
    if (IsHalf()) return 4;
    return Group().Is12Pens() ? 12 : 8;
}

// Twelve rows of 37 still fit the full area: with an earlier pen selected, the last row starts at
// 10 + 11 * 37 + 17 = 434 and ends at 469, within the limit of 470.
int CTrendMode::GetLegendRowHeight() const { return !IsHalf() && Group().Is12Pens() ? 37 : 50; }

void CTrendMode::CreatePens() {
    for (int i = 0; i < GetPenCount(); ++i) g_trendPens.Create<CMainTrend>(static_cast<unsigned>(i + penBase_));
}

TrendViewState& CTrendMode::ViewState() const { return g_trendViewStates[IsLowerHalfMode() ? 1 : 0]; }

int CTrendMode::GetHalfSecondPeriod() const { return kArchivePeriods[std::min<int>(timeScale_, kTrendTimeScales - 1)]; }

int CTrendMode::GetLegendRowShift(int) const { return 0; }

// Rows below the selected pen leave room for its detail strip. With 50-high rows and pen index 2
// selected, row 2 starts at 110 and row 3 at 10 + 150 + 17 = 177 below the top; the strip and its
// separator line fill 158 to 176.
int CTrendMode::GetLegendRowY(int j) const {
    return GetTop() + 10 + j * GetLegendRowHeight() + (j > selected_ ? kDetailRows : 0) + GetLegendRowShift(j);
}

// ---------------------------------------------------------------------------
// Mode slots

void CTrendMode::Validate() {
    // The group count is a setting, so an index that was valid earlier may now lie beyond the
    // groups in use; the first group is shown then.
    if (index_ < 0 || index_ >= GetTrendGroupCount()) index_ = 0;
}

// Builds 19 characters of name, a space and the five-letter view word, 25 in all with the
// terminator at index 25. The result stays in g_titleBuffer, so the next title written there
// replaces it.
const char* CTrendMode::GetTitle() const {
    constexpr int kNameLength = 19;
    const uint8_t* name = fasterShown_ ? reinterpret_cast<const uint8_t*>(kFasterTitle.c_str()) : Group().name;
    bool ended = false;
    for (int i = 0; i < kNameLength; ++i) {
        // The fixed title is terminated, a group name is not.
        if (fasterShown_ && !ended && name[i] == 0) ended = true;
        // Once the fixed title has ended, its bytes are no longer read and blanks fill the rest.
        // Control codes in a group name become blanks as well.
        const uint8_t c = ended ? ' ' : name[i];
        g_titleBuffer[i] = static_cast<char>(c < 32 ? ' ' : c);
    }
    g_titleBuffer[kNameLength] = ' ';
    std::memcpy(g_titleBuffer + kNameLength + 1, (history_ ? kHistoryWord : kLiveWord).c_str(), 5);
    g_titleBuffer[25] = 0;
    return g_titleBuffer;
}

void CTrendMode::ClearViewFlags() {
    history_ = 0;
    fasterShown_ = 0;
    endMoved_ = 0;
    singlePen_ = 0;
    pagingPending_ = 0;
}

// With reload_ set, the first Draw reads the samples even if the end time has not moved.
void CTrendMode::Enter(int index) {
    ClearViewFlags();
    selected_ = 0;
    subMode_ = kNormal;
    reload_ = 1;
    endTime_ = g_now;
    CShowMode::Enter(index);
}

void CTrendMode::Reset(bool full) { LoadGroup(full, true); }

// Just the value column is renewed here; the curves move on in Draw, when a new point is due.
void CTrendMode::Refresh(bool) { DrawValues(false); }

// ---------------------------------------------------------------------------
// Loading

void CTrendMode::LoadGroup(bool full, bool reload) {
    // The slot base comes first because CreatePens and GetItem add it to each index. The steps
    // after it build on each other: pens need their sources before SelectShownPen can ask which
    // are shown, and the time scale and common scale are taken from the bound pens.
    penBase_ = IsLowerHalfMode() ? CTrendPenStorage::kLowerArea : 0;
    if (reload) {
        // Bytes from the image: out-of-range codes are brought into their tables.
        const TrendGroupConfig& g = Group();
        zoom_ = std::min<uint8_t>(g.GetZoom(), kTrendMaxZoom);
        // Each zoom step allows two offset steps, which is as far as the value window can move
        // down before its lower edge reaches the bottom of the range.
        offset_ = std::min<uint8_t>(g.GetOffset(), static_cast<uint8_t>(2 * zoom_));
        timeScale_ = std::min<uint8_t>(g.GetTimeScale(), kTrendTimeScales - 1);
    }
    CreatePens();
    for (int i = 0; i < GetPenCount(); ++i) {
        if (CDispTrend* pen = GetItem(i)) pen->SetSource(GetPenSource(i), i);
    }
    SelectShownPen(0);
    // Plot limits are inclusive: 488 points run from column 30 to 517. Vertically there are 210
    // rows in half a screen and 444 in a full one, the same heights that DrawCurve and SampleRow
    // carry as constants; change them together.
    plotLeft_ = 30;
    plotRight_ = GetPlotWidth() + 29;
    plotTop_ = GetTop() + 13;
    plotBottom_ = GetTop() + (IsHalf() ? 222 : 456);
    UpdateTimeScale();
    UpdateZoomWindow();
    UpdateCommonScale();
    // A full load leaves the reading of samples to the next Draw.
    if (full) {
        reload_ = 1;
        ++ViewState().drawings;
    }
}

// Moves the selection to a pen that is shown. Direction 0 counts for the first try, after which
// the search goes on with direction 2. The number of tries is limited to the pen count, so the
// loop ends even when no pen is shown; the selection may then rest on a hidden pen, and the
// drawing methods check for that.
void CTrendMode::SelectShownPen(int direction) {
    const int count = GetPenCount();
    if (count <= 0) return;
    if (selected_ >= count) selected_ = 0;
    for (int tries = 0; tries < count; ++tries) {
        selected_ = static_cast<uint8_t>(StepWrapped(selected_, static_cast<uint32_t>(direction), 0, count - 1u));
        const CDispTrend* pen = GetItem(selected_);
        if (pen != nullptr && pen->IsShown()) return;
        if (direction == 0) direction = 2;
    }
}

// With a single pen on display the others don't hold the time scale back.
int CTrendMode::GetLongestPeriodCode() const {
    if (singlePen_) return PeriodCodeOf(PenChannel(selected_));
    int longest = 0;
    for (int i = 0; i < GetPenCount(); ++i) longest = std::max(longest, PeriodCodeOf(PenChannel(i)));
    return longest;
}

// Raises the time scale to the slowest archive among the pens and never lowers it: code 3 on a pen
// turns scale 1 into 3, while scale 5 stays. The result is written to the group record, so drawing
// alone can change the stored scale.
void CTrendMode::UpdateTimeScale() {
    timeScale_ = static_cast<uint8_t>(std::max<int>(timeScale_, GetLongestPeriodCode()));
    StoreViewSettings();
}

// Keeps the view in the group record, where the next load finds it, and brings the value window in
// line with the zoom and offset.
void CTrendMode::StoreViewSettings() {
    TrendGroupConfig* g = MutableGroup();
    g->SetOffset(offset_);
    g->SetZoom(zoom_);
    g->SetTimeScale(timeScale_);
    UpdateZoomWindow();
}

// Derives the range of sample values that the plot height covers. A zoom step takes a tenth off
// the range and an offset step moves the window down by a twentieth.
void CTrendMode::UpdateZoomWindow() {
    zoom_ = std::min<uint8_t>(zoom_, kTrendMaxZoom);
    offset_ = std::min<uint8_t>(offset_, static_cast<uint8_t>(2 * zoom_));
    if (zoom_ == 0) {
        windowBottom_ = 0;
        windowTop_ = 4095;
        return;
    }
    // With zoom 4 and offset 2 the top is 4095 - 409.2, cut to 3685, and the bottom is 3685 - 6 *
    // 409.5 = 1228. DrawScale labels the same window 90 to 30 percent.
    const double top = std::trunc(4095.0 - offset_ * 204.6);
    const double bottom = std::trunc(top - (10 - zoom_) * 409.5);
    windowTop_ = static_cast<uint16_t>(std::clamp(top, 0.0, 4095.0));
    windowBottom_ = static_cast<uint16_t>(std::clamp(bottom, 0.0, 4095.0));
}

// The first shown analog pen sets the scale, and one pen with other limits is enough to drop the
// common scale. Two-state pens have no say. Without any analog pen there is no common scale, and
// scaleLow_ and scaleHigh_ keep their earlier values.
void CTrendMode::UpdateCommonScale() {
    commonScale_ = 1;
    allTemperature_ = 0;
    bool first = true;
    for (int i = 0; i < GetPenCount(); ++i) {
        const CDispTrend* pen = GetItem(i);
        if (pen == nullptr || !pen->IsShown() || !pen->IsAnalogSource()) continue;
        if (first) {
            scaleLow_ = pen->GetScaleLow();
            scaleHigh_ = pen->GetScaleHigh();
            allTemperature_ = pen->IsTemperatureSensor() ? 1 : 0;
            first = false;
            continue;
        }
        if (pen->GetScaleLow() != scaleLow_ || pen->GetScaleHigh() != scaleHigh_) commonScale_ = 0;
        if (!pen->IsTemperatureSensor()) allTemperature_ = 0;
    }
    if (first) commonScale_ = 0;
}

void CTrendMode::UpdateSelectedScale() {
    if (!singlePen_) {
        // Back from one pen: the scale is the common one again.
        UpdateCommonScale();
        return;
    }
    // Only the limits are replaced; commonScale_ and allTemperature_ still describe the whole
    // group, so ScaleShowsValues and DrawScale ask the selected pen itself in this view.
    const CDispTrend* pen = GetItem(selected_);
    if (pen == nullptr) return;
    scaleLow_ = pen->GetScaleLow();
    scaleHigh_ = pen->GetScaleHigh();
}

// Decides between engineering values and percent on the scale. Values make sense only if one scale
// holds for all analog curves on display.
bool CTrendMode::ScaleShowsValues() const {
    if (!g_commonConfig.ShowsEngineeringUnits()) return false;
    if (singlePen_) {
        const CDispTrend* pen = GetItem(selected_);
        return pen != nullptr && pen->IsShown() && pen->IsAnalogSource();
    }
    return commonScale_ != 0;
}

// The box lies inside the plot, so the finished plot covers it when it is copied to the screen.
void CTrendMode::DrawWaitingBox() {
    const int y = IsHalf() ? GetTop() + 112 : 225;
    g_graphics.FillRect(261, y + 1, 379, y + 29, kFrameGrey, true);
    g_graphics.DrawRect(260, y, 380, y + 30, kInk, true);
    g_graphics.SetColours(kInk, kFrameGrey);
    g_graphics.PutStringAt(kWaitingText.c_str(), 270, y + 18, kFontSmall);
}

void CTrendMode::LoadItemsHistory(bool forced) {
    // Sub-modes from 7 up belong to the regulator trend; for them the reload request stays set and
    // no box is drawn.
    if (forced && subMode_ < 7) {
        reload_ = 0;
        DrawWaitingBox();
    }
    TrendViewState& state = ViewState();
    state.history = history_;
    state.penBase = penBase_;
    state.endTime = endTime_;
    state.penCount = GetPenCount();
    state.forced = forced ? 1 : 0;
    state.timeScale = timeScale_;
    // This is a one-byte count that wraps from 255 to 0, so compare it for a change and not for
    // size.
    ++state.requests;
    // A past window stays as it was read until a forced load asks for it again; the request is
    // still recorded above.
    if (!forced && history_) return;
    for (int i = 0; i < GetPenCount(); ++i) {
        if (CDispTrend* pen = GetItem(i)) pen->ReadPoints(endTime_, history_ != 0, timeScale_);
    }
}

// Passing no reload also withdraws a request that is still pending, so the samples already held
// are drawn again.
void CTrendMode::RedrawView(bool full, bool clear, bool reload) {
    reload_ = reload ? 1 : 0;
    if (!reload) ++ViewState().drawings;
    Redraw(full, clear);
}

// ---------------------------------------------------------------------------
// Drawing

void CTrendMode::Draw(bool full, bool clear) {
    // Does the whole drawing, or returns early when neither a full drawing, a moved end time nor a
    // reload calls for it.
    if (clear) ClearArea();
    // Kept to tell after the alignment below whether the end really moved. At 10 seconds a point,
    // calls within the same 10-second step give the same end time and cause no new curve.
    const CDateTime previous = endTime_;
    if (!history_) endTime_ = g_now;
    if (!IsLoopTrend()) {
        // The record is read again on each drawing, so a time scale changed there is picked up;
        // the faster-archive list keeps its own.
        if (!fasterShown_) timeScale_ = std::min<uint8_t>(Group().GetTimeScale(), kTrendTimeScales - 1);
        UpdateTimeScale();
        endTime_.AlignToPeriod(GetHalfSecondPeriod() / 2, true);
    }
    if (!history_ && endTime_.SecondsSince(previous) != 0) {
        endMoved_ = 1;
        // With a reload pending the forced load below reads the samples anyway, and reading here
        // too would do it twice.
        if (!reload_) LoadItemsHistory(false);
    }
    if (!full && !endMoved_ && !reload_) return;
    if (reload_) LoadItemsHistory(true);
    endMoved_ = 0;

    if (full) {
        DrawHeaderLine();
        DrawSidePanel(0);
        g_graphics.DrawRect(plotLeft_ - 1, plotTop_ - 1, plotRight_ + 1, plotBottom_ + 1, kFrameGrey, true);
        g_graphics.FillRect(plotLeft_, plotTop_, plotRight_, plotBottom_, kPlotWhite, true);
        g_graphics.DrawVLine(plotRight_ + 15, plotTop_ - 1, plotBottom_ + 1, kFrameGrey, true);
    } else {
        DrawValues(false);
    }

    ++ViewState().drawings;
    // The plot is composed on the other target and copied when complete, so the screen doesn't
    // show it half drawn. The target has to be switched back at the end, or later drawing would
    // miss the screen.
    g_graphics.SelectTarget(false);
    g_graphics.FillRect(plotLeft_, plotTop_, plotRight_, plotBottom_, kPlotWhite, true);
    // This strip takes the pen numbers at the curve ends; it reaches four rows past the plot
    // because a number is centred on its curve's last row.
    g_graphics.FillRect(plotRight_ + 2, plotTop_ - 4, plotRight_ + 14, plotBottom_ + 4, kPanelGrey, true);
    DrawGridAndCurves();
    DrawScale(true);
    CopyPlotToScreen();
    g_graphics.SelectTarget(true);
}

// Copies the plot, the strip of pen numbers and the time labels. Anything composed outside these
// three rectangles doesn't reach the screen.
void CTrendMode::CopyPlotToScreen() {
    g_graphics.CopySavedRect(plotLeft_, plotTop_, plotRight_, plotBottom_);
    g_graphics.CopySavedRect(plotRight_ + 2, plotTop_ - 4, plotRight_ + 14, plotBottom_ + 4);
    g_graphics.CopySavedRect(plotLeft_, plotBottom_ + 5, plotRight_, plotBottom_ + 13);
}

void CTrendMode::DrawGridAndCurves() {
    const int height = plotBottom_ - plotTop_;
    for (int i = 1; i <= 9; ++i) {
        g_graphics.DrawDottedHLine(plotLeft_ + 1, plotRight_ + 14, plotTop_ + i * height / 10, 1, 2, kFrameGrey, true);
    }
    const int p = GetHalfSecondPeriod();
    const int s = endTime_.GetHour() * 3600 + endTime_.GetMinute() * 60 + endTime_.GetSecond();
    const int c = (s % (30 * p)) * 2 / p;
    for (int i = 0; i <= (plotRight_ - plotLeft_) / 60; ++i) {
        const int x = plotRight_ - c - 60 * i;
        if (x <= plotLeft_) break;
        g_graphics.DrawDottedVLine(x, plotTop_, plotBottom_, 1, 2, kFrameGrey, true);
    }
    // While paging is pending the grid is drawn without curves, since the samples held don't
    // belong to the new window yet.
    if (!pagingPending_) {
        const int count = GetPenCount();
        const int width = GetPlotWidth();
        if (!singlePen_) {
            for (int i = 0; i < count; ++i) {
                const CDispTrend* pen = GetItem(i);
                if (i == selected_ || pen == nullptr || !pen->IsShown()) continue;
                pen->DrawCurve(i, false, windowBottom_, windowTop_, width, count, GetTop(), IsHalf());
            }
        }
        // The selected pen comes last so that its curve lies on top of the others; with a single
        // pen it also gets its limit lines.
        const CDispTrend* selected = GetItem(selected_);
        if (selected != nullptr && selected_ < count && selected->IsShown())
            selected->DrawCurve(selected_, singlePen_ != 0, windowBottom_, windowTop_, width, count, GetTop(), IsHalf());
    }
    // The cursor recolours finished pixels, so it has to follow the grid and the curves.
    if (history_) DrawCursor(true);
}

// Draws one pen's samples. Here a is the pen index, c and d are the bottom and top of the value
// window, n is the number of points across and e the pen count. Analog sources become a curve,
// two-state ones a row of marks in a band of their own.
void CDispTrend::DrawCurve(int a, bool limitLines, int c, int d, int n, int e, int top, bool split) const {
    const int height = split ? 210 : 444;
    // An empty window has no curve and would make the division below one by zero.
    if (d <= c) return;
    n = std::clamp(n, 0, kTrendPlotPoints);
    const float k = static_cast<float>(height - 1) / static_cast<float>(d - c);
    const int m = top + 13 + height;
    const unsigned colour = GetColour();
    // Maps a sample to its row, with values outside the window held at the edge rows. The 1.49 is
    // one row of offset plus rounding: with 444 rows, c gives m - 1, the lowest row, and d gives
    // 443 + 1.49, cut to 444, the topmost. SampleRow repeats this formula and must stay equal to
    // it.
    const auto row = [&](int t) {
        if (t < c) return m - 1;
        if (t > d) return m - height;
        return m - static_cast<int>(static_cast<float>(t - c) * k + 1.49f);
    };
    if (limitLines) {
        for (int i = 0; i < 4; ++i) {
            if (!HasLimitMark(i)) continue;
            // Limit marks are fractions of the pen's scale, brought here to sample units. The
            // middle two are warnings and the outer two alarms.
            const int r = static_cast<int>(GetLimitMark(i) * 4095.0f);
            if (r < c || r > d) continue;
            g_graphics.DrawHLine(30, n + 29, row(r), i == 1 || i == 2 ? kWarningLine : kAlarmLine, true);
        }
    }
    const uint16_t* samples = GetSamples();
    const bool analog = IsAnalogSource();
    const bool thick = g_commonConfig.AreTrendLinesThick();
    // The first half of the pens have their bands at the top, the rest at the bottom, ten rows
    // apart. With 8 pens and 444 rows, pen 2 gets 4 + 20 = 24 and pen 5 gets 444 - 80 + 50 = 414.
    const int band = a < e / 2 ? 4 + 10 * a : height - 10 * e + 10 * a;
    bool previous = false;
    bool previousInside = false;
    int previousY = 0;
    bool drawn = false;
    int lastY = 0;
    for (int i = 0; i < n; ++i) {
        // The newest sample is the last one, so a narrower plot shows the latest n points and
        // drops the oldest.
        const int t = samples[kTrendPlotPoints - n + i];
        const int x = 30 + i;
        // 4095 stands for no sample. It breaks the curve, so the next valid point isn't joined
        // across the gap.
        if (t >= 4095) {
            previous = false;
            continue;
        }
        if (!analog) {
            // On is a bar five pixels high, off a single pixel on the band's base line.
            if (t != 0) g_graphics.DrawVLine(x, top + band + 13, top + band + 17, colour, true);
            else g_graphics.SetPixel(x, top + band + 17, colour);
            continue;
        }
        const bool inside = t >= c && t <= d;
        const int y = row(t);
        // A segment needs at least one end inside the window; the other end may sit on the edge
        // row, which shows the curve leaving the window.
        if (previous && (inside || previousInside)) {
            g_graphics.DrawLine(x - 1, previousY, x, y, colour, true);
            if (thick) g_graphics.DrawLine(x - 1, previousY - 1, x, y - 1, colour, true);
            drawn = true;
            lastY = y;
        } else if (inside) {
            // Thick curves double their lines; a lone point stays one pixel.
            g_graphics.SetPixel(x, y, colour);
            drawn = true;
            lastY = y;
        }
        previous = true;
        previousInside = inside;
        previousY = y;
    }
    // The pen number stands beside the last row actually drawn; a curve wholly outside the window
    // gets none.
    if (drawn) {
        g_graphics.SetColours(GetTextColour(), colour);
        g_graphics.PutNumber2At(a + 1, n + 31, lastY - 3, kFontSmall, false);
    }
}

// Gives the limit arrows the same rows as the limit lines of DrawCurve.
int CTrendMode::SampleRow(int sample) const {
    const int height = IsHalf() ? 210 : 444;
    const int c = windowBottom_, d = windowTop_;
    const int m = GetTop() + 13 + height;
    if (d <= c || sample < c) return m - 1;
    if (sample > d) return m - height;
    const float k = static_cast<float>(height - 1) / static_cast<float>(d - c);
    return m - static_cast<int>(static_cast<float>(sample - c) * k + 1.49f);
}

// The cursor swaps plain background pixels between white and its own grey and leaves curves and
// grid lines alone, so it can be removed without redrawing the plot. This works only while nothing
// else in the plot uses kCursorGrey.
void CTrendMode::DrawCursor(bool on) {
    const int x = plotRight_ - cursor_;
    if (x < plotLeft_ || x > plotRight_) return;
    const uint16_t white = PaletteColour(kPlotWhite);
    const uint16_t grey = PaletteColour(kCursorGrey);
    for (int y = plotTop_; y <= plotBottom_; ++y) {
        uint16_t* p = g_graphics.PixelAddress(x, y);
        if (IsPlotPixel(*p, white, grey)) *p = on ? grey : white;
    }
}

CDateTime CTrendMode::CursorTime() const {
    CDateTime t = endTime_;
    // A point is half a period in seconds, and the division is done last to keep odd products as
    // exact as whole seconds allow: 5 points at p = 1 go back 2 seconds, 12 points at p = 20 go
    // back 120.
    t.SubtractSeconds(static_cast<uint32_t>(cursor_) * static_cast<uint32_t>(GetHalfSecondPeriod()) / 2u);
    return t;
}

void CTrendMode::DrawScale(bool full) {
    const int height = plotBottom_ - plotTop_;
    const bool values = ScaleShowsValues();
    bool temperature = allTemperature_ != 0;
    if (singlePen_) {
        const CDispTrend* pen = GetItem(selected_);
        temperature = pen != nullptr && pen->IsTemperatureSensor();
    }
    g_graphics.SetColours(kPlotWhite, kInk);
    for (int i = 0; i <= 5; ++i) {
        const int y = i == 0 ? plotTop_ + 1 : plotTop_ + i * height / 5 - 8;
        // Six labels run from the top of the value window to its bottom. Zoom 4 with offset 2
        // gives 90, 78, 66, 54, 42 and 30 percent; on a scale of 0 to 200 the second one reads
        // 156.
        const int percent = (100 - 5 * offset_) - (20 - 2 * zoom_) * i;
        if (values) {
            const double v = scaleLow_ + (static_cast<double>(scaleHigh_) - scaleLow_) * percent / 100.0;
            g_graphics.PutFloatAt(v, 5, true, temperature, plotLeft_ + 1, y, kFontSmall, false);
        } else {
            g_graphics.PutPercentAt(percent, true, plotLeft_ + 1, y, kFontSmall, false);
        }
    }
    if (!full) return;

    g_graphics.FillRect(plotLeft_, plotBottom_ + 3, plotRight_, plotBottom_ + 13, history_ ? kInk : kPanelGrey, true);
    if (history_) g_graphics.SetColours(kPlotWhite, kInk);
    else g_graphics.SetColours(kInk, kPanelGrey);
    const int p = GetHalfSecondPeriod();
    const int e = 60 * p;
    const int s = endTime_.GetHour() * 3600 + endTime_.GetMinute() * 60 + endTime_.GetSecond();
    // Time labels stand 120 points apart, under every second vertical grid line, and start from
    // the last multiple of e seconds. With p = 20 and an end at 10:03:20 the first label is 10:00,
    // 20 points from the right edge.
    const int c = (s % e) * 2 / p;
    CDateTime label = endTime_;
    label.SubtractSeconds(static_cast<uint32_t>(s % e));
    for (int j = 0; j <= (plotRight_ - plotLeft_) / 120; ++j) {
        // The 15 columns centre the label on its time; the clamp then keeps labels near either
        // edge inside the plot.
        const int raw = plotRight_ - c - 120 * j - 15;
        if (raw < plotLeft_ - 15) break;
        const int x = std::clamp(raw, plotLeft_ + 1, plotRight_ - 29);
        g_graphics.SetCursor(x, plotBottom_ + 5);
        g_graphics.PutTime(label, false, true, kFontSmall, false);
        label.SubtractSeconds(static_cast<uint32_t>(e));
    }
}

void CTrendMode::DrawHeaderLine() {
    const int y = GetTop() + 3;
    g_graphics.FillRect(29, y, 386, y + 7, kPanelGrey, true);
    const auto normal = [] { g_graphics.SetColours(kInk, kPanelGrey); };
    const auto marked = [] { g_graphics.SetColours(kPlotWhite, kInk); };
    normal();
    g_graphics.PutStringAt(kZoomLabel.c_str(), 29, y, kFontSmall);
    if (subMode_ == kZoomMenu) marked();
    // The zoom is shown as the visible share of the range, so zoom 4 reads 60. Padding brings both
    // forms to four places, which keeps the fields after it from shifting.
    if (zoom_ == 0) {
        g_graphics.PutNumber3(100, kFontSmall);
        g_graphics.PutSpaces(1, kFontSmall);
    } else {
        g_graphics.PutNumber2(100 - 10 * zoom_, kFontSmall, false);
        g_graphics.PutSpaces(2, kFontSmall);
    }
    normal();
    g_graphics.PutChar(kCodeSeparator, kFontSmall, false);
    g_graphics.PutString(kTimeScaleLabel.c_str(), kFontSmall, false);
    if (subMode_ == kTimeScaleMenu) marked();
    g_graphics.PutPadded(kTimeScaleNames[std::min<int>(timeScale_, kTrendTimeScales - 1)], 5, kFontSmall, false);
    normal();
    g_graphics.PutChar(kCodeSeparator, kFontSmall, false);
    if (subMode_ == kViewMenu || subMode_ == kHistoryMenu) marked();
    g_graphics.PutPadded(kSubModeNames[std::min<int>(subMode_, 10)], kSubModeNameLength, kFontSmall, false);
}

// With from at 0 the whole legend is drawn. Otherwise drawing starts one row before pen number
// from and ends after three shown pens, a partial redraw.
void CTrendMode::DrawSidePanel(int from) {
    const int count = GetPenCount();
    const int rowHeight = GetLegendRowHeight();
    int shownDrawn = 0;
    for (int j = from > 0 ? from - 1 : 0; j < count; ++j) {
        const int y = GetLegendRowY(j);
        // Rows that would run past the mode's area are left out.
        if (y + rowHeight - 2 > AreaBottom()) break;
        g_graphics.DrawHLine(kLegendLeft, kLegendRight, y - 1, kPanelGrey, true);
        const CDispTrend* pen = GetItem(j);
        if (pen != nullptr && pen->IsShown()) {
            const unsigned colour = pen->GetColour();
            g_graphics.FillRect(kLegendLeft, y, kLegendRight, y + rowHeight - 2, colour, true);
            g_graphics.SetColours(pen->GetTextColour(), colour);
            g_graphics.PutNumber2At(j + 1, 542, y + 1, kFontMedium, false);
            g_graphics.PutChar(':', kFontMedium, false);
            g_graphics.PutPadded(pen->GetName(), 9, kFontMedium, false);
            ++shownDrawn;
        } else {
            g_graphics.FillRect(kLegendLeft, y, kLegendRight, y + rowHeight - 2, kPanelGrey, true);
        }
        if (from > 0 && shownDrawn >= 3) break;
    }
    // The detail strip begins on the last line of the selected row, so it must be drawn after the
    // rows.
    DrawPenDetail();
    DrawValues(true);
}

// Marks the selected pen's limits beside the plot. Each arrow is three lines of 6, 4 and 2 pixels,
// with the narrowest on the limit's own row; limits outside the value window get none.
void CTrendMode::DrawLimitArrows(const CDispTrend& pen) {
    g_graphics.FillRect(533, plotTop_, 538, plotBottom_, kPanelGrey, true);
    for (int i = 0; i < 4; ++i) {
        if (!pen.HasLimitMark(i)) continue;
        const int r = static_cast<int>(pen.GetLimitMark(i) * 4095.0f);
        if (r < windowBottom_ || r > windowTop_) continue;
        const int y = SampleRow(r);
        const unsigned colour = i == 1 || i == 2 ? kInk : kAlarmLine;
        // High limits point down at the line, low limits up.
        for (int k = 0; k < 3; ++k) {
            const int yy = i >= 2 ? y - 2 + k : y + 2 - k;
            g_graphics.DrawHLine(533 + k, 538 - k, yy, colour, true);
        }
    }
}

// Shows the unit and the scale limits of the selected pen, or the alarm group for a two-state
// input. Without a shown pen just the arrow column is cleared, and sub-modes from 7 up leave that
// column alone.
void CTrendMode::DrawPenDetail() {
    const CDispTrend* pen = GetItem(selected_);
    if (pen == nullptr || selected_ >= GetPenCount() || !pen->IsShown()) {
        if (subMode_ < 7) g_graphics.FillRect(533, plotTop_, 538, plotBottom_, kPanelGrey, true);
        return;
    }
    const int y = GetTop() + (selected_ + 1) * GetLegendRowHeight() + 8 + GetLegendRowShift(selected_);
    const unsigned colour = pen->GetColour();
    g_graphics.FillRect(kLegendLeft, y, kLegendRight, y + kDetailRows, colour, true);
    g_graphics.DrawHLine(kLegendLeft, kLegendRight, y + kDetailRows + 1, kPanelGrey, true);
    if (!pen->IsStatusSignal()) {
        g_graphics.SetColours(pen->GetTextColour(), colour);
        g_graphics.PutUnitNameAt(pen->GetUnitCode(), 550, y + 1, kFontSmall);
        if (pen->IsAnalogSource()) {
            const bool pad = pen->IsTemperatureSensor() || pen->IsOutputSignal();
            g_graphics.PutFloatAt(pen->GetScaleLow(), 6, true, pad, 544, y + 10, kFontSmall, false);
            g_graphics.PutChar(' ', kFontSmall, false);
            g_graphics.PutFloat(pen->GetScaleHigh(), 6, true, pad, kFontSmall, false);
        } else {
            const CChannelRef ref = pen->GetSourceRef();
            const CAbstractInput* input = ref.IsValid() ? GetInputObject(ref) : nullptr;
            const DiscreteInputConfig* config = input != nullptr ? GetDiscreteConfig(ref) : nullptr;
            if (config != nullptr && !input->IsAcknowledgeKey(ref) && !ref.IsExternal()) {
                // Alarm groups are stored from 0 and shown from 1.
                g_graphics.PutCharAt(static_cast<uint8_t>('1' + config->GetAlarmGroup()), 544, y + 10, kFontSmall,
                                     false);
            }
        }
    }
    if (subMode_ < 7) DrawLimitArrows(*pen);
}

void CTrendMode::DrawValueColumnTime() {
    const CDateTime t = CursorTime();
    g_graphics.SetColours(kInk, kPanelGrey);
    g_graphics.SetCursor(543, GetTop() + 1);
    g_graphics.PutDate(t, true, true, kFontSmall);
    g_graphics.PutChar(' ', kFontSmall, false);
    g_graphics.PutTime(t, true, true, kFontSmall, false);
}

void CTrendMode::DrawValues(bool) {
    if (history_) DrawValueColumnTime();
    const int count = std::min(GetValuePenCount(), GetPenCount());
    for (int j = 0; j < count; ++j) {
        const CDispTrend* pen = GetItem(j);
        if (pen == nullptr || !pen->IsShown()) continue;
        // The same test as in DrawSidePanel, so no value is written where a legend row was left
        // out.
        if (GetLegendRowY(j) + GetLegendRowHeight() - 2 > AreaBottom()) break;
        DrawPenValue(j, GetLegendRowY(j) + 17);
    }
}

// The pen must exist; DrawValues checks that before calling. Font and positions follow the legend
// row height, large for rows of 50 and small for the 37-high rows of a twelve-pen group.
void CTrendMode::DrawPenValue(int j, int y) {
    const CDispTrend& pen = *GetItem(j);
    const unsigned colour = pen.GetColour();
    const unsigned text = pen.GetTextColour();
    const bool large = GetLegendRowHeight() >= 50;
    const int font = large ? kFontLarge : kFontText16;
    const int valueX = large ? 554 : 558;
    const int fontHeight = large ? 24 : 16;
    const bool regulator = subMode_ >= 7;

    bool hasValue;
    float value = 0.0f;
    if (history_) {
        // The cursor counts points back from the right edge, so cursor 0 reads the newest sample,
        // index 487. The cap keeps the index from going below 0.
        const int sample = pen.GetSamples()[kTrendPlotPoints - 1 - std::min<int>(cursor_, kTrendPlotPoints - 1)];
        hasValue = sample < 4095;
        if (pen.IsAnalogSource()) {
            const double low = pen.GetScaleLow(), high = pen.GetScaleHigh();
            // Samples spread the pen's scale over 0 to 4095: 2048 on a scale of 0 to 100 gives
            // about 50.
            value = static_cast<float>(low + sample * (high - low) / 4095.0);
        } else {
            value = sample != 0 ? 1.0f : 0.0f;
        }
    } else {
        hasValue = pen.HasValidSource();
        if (hasValue) value = pen.ReadSourceValue();
    }

    g_graphics.SetColours(text, colour);
    if (!hasValue) {
        // Clears the old value first, because the text that replaces it doesn't cover the whole
        // field.
        g_graphics.FillRect(542, y, kLegendRight, y + fontHeight - 1, colour, true);
        if (pen.IsSourceUnavailable()) {
            if (regulator) {
                g_graphics.SetCursor(554, y + 4);
                g_graphics.PutCharRepeated('-', 7, kFontMedium, false);
            } else {
                g_graphics.PutStringAt(kNotInUseText.c_str(), 554, y + 4, kFontMedium);
            }
        } else {
            g_graphics.SetCursor(554, y + 4);
            g_graphics.PutCharRepeated('*', 6, kFontMedium, false);
        }
        return;
    }

    const CChannelRef ref = pen.GetSourceRef();
    const CAbstractInput* input = ref.IsValid() ? GetInputObject(ref) : nullptr;
    if (pen.IsAnalogSource()) {
        const bool plainSignal = !pen.IsSetpointSignal() && !pen.IsOutputSignal();
        if (pen.IsSetpointSignal() || pen.IsStepOutputSignal()) {
            const uint8_t mark = pen.IsSetpointSignal() ? kCodeSetpointMark : kCodeStepOutputMark;
            // The alarm glyph depends on the input's present state, so it is left out in the
            // history view.
            g_graphics.PutCharAt(mark, valueX - 12, y + (large ? 4 : 0), kFontText16, false);
        } else if (!history_ && plainSignal && input != nullptr && !input->IsOff()) {
            uint8_t glyph = kDigitBlank;
            unsigned fore = text, back = colour;
            // An alarm that has not been silenced blinks: its glyph shows in the second half of
            // each second and is blank in the first. A silenced one is steady.
            const bool blinkOn = input->IsSilenced() || g_now.GetHundredths() > 49;
            if (pen.IsSourceOn() && blinkOn) {
                const bool high = input->IsHighAlarm();
                const bool outer = input->IsOuterAlarm();
                glyph = high ? (outer ? kGlyphHighAlarm : kGlyphHighWarning) : (outer ? kGlyphLowAlarm : kGlyphLowWarning);
                back = outer ? kAlarmLine : kWarningLine;
                fore = outer ? kPlotWhite : kInk;
                // With signalling off the glyph keeps its shape, but grey replaces the alarm
                // colour.
                if (!input->IsAlarmSignalled()) {
                    back = kSignallingOffGrey;
                    fore = kPlotWhite;
                }
            }
            g_graphics.SetColours(fore, back);
            g_graphics.PutCompositeDigitAt(glyph, 542, y, false);
            g_graphics.SetColours(text, colour);
        }
        g_graphics.SetCursor(valueX, y);
        const bool temperature = pen.IsTemperatureSensor();
        if (pen.IsOutputSignal()) {
            // Leading blanks bring the output to the five places of the other values: two and
            // three below 10, one and four from 10 up. A shorter number so leaves no digits of a
            // longer one behind.
            const bool small = std::fabs(value) < 10.0f;
            for (int k = 0; k < (small ? 2 : 1); ++k) g_graphics.PutDigit(font, kDigitBlank, false);
            g_graphics.PutFloat(value, small ? 3 : 4, true, temperature, font, false);
        } else {
            g_graphics.PutFloat(value, 5, true, temperature, font, false);
        }
        return;
    }

    // Two-state sources: the state as the indicator grid shows it.
    const bool on = value > 0.5f;
    g_graphics.FillRect(542, y, kLegendRight, y + fontHeight - 1, colour, true);
    const bool status = pen.IsStatusSignal();
    const bool inverted = !status && input != nullptr && IsTwoStateInverted(ref);
    if (large) {
        // An inverted two-state input that is on starts at 27 + 8 + 4 = 39 and uses glyphs 39 to
        // 42; a status signal that is off uses 11 to 14.
        const int first = (status ? kGlyphsState : kGlyphsTwoState) + (inverted ? 8 : 0) + (on ? 4 : 0);
        g_graphics.SetCursor(542, y);
        for (int k = 0; k < 4; ++k) g_graphics.PutChar(static_cast<uint8_t>(first + k), kFontLarge, false);
    }
    g_graphics.SetColours(text, colour);
    // Small rows have no state picture, so the word moves left into its place.
    g_graphics.PutPaddedAt((on ? kOnWord : kOffWord).c_str(), 4, large ? 608 : 558, y + (large ? 6 : 2),
                           large ? kFontMedium : kFontText16, false);
}
