#pragma once
// The trend screen: one trend group of up to 12 archive channels drawn as
// curves over a 488-point time axis, with the value scale on the left, the
// legend and value column on the right, the status line above the plot and
// the time labels below it. It follows the current time (live view) or
// shows a past window paged with the keys and read at a cursor (history
// view); zoom, offset and time scale persist in the group record. Full
// screen or half a screen. The regulator trend (views/regulator_trend.h)
// derives from it.
//
// trend_screen.cpp holds loading and drawing, trend_keys.cpp the keys, the
// history paging, the faster-archive list and the opening at an event.
#include <cstdint>

#include "core/channel_ref.h"
#include "core/date_time.h"
#include "display/show_mode.h"

class CDispTrend;
struct TrendGroupConfig;

inline constexpr int kTrendPlotPoints = 488;
inline constexpr int kTrendMaxPens = 12;
inline constexpr int kTrendTimeScales = 8;
inline constexpr int kTrendMaxZoom = 9;

// What the last read of a half's pens asked for (one record for a full
// screen or the upper half, one for the lower half).
struct TrendViewState {
    // First slot of the half's pens in g_trendPens.
    uint8_t penBase = 0;
    CDateTime endTime;
    int32_t penCount = 0;
    uint8_t forced = 0;
    uint8_t history = 0;
    uint8_t timeScale = 0;
    // With one display thread a take never has to wait: the counts only
    // record that reads and plot drawings happened.
    uint8_t requests = 0;
    uint8_t drawings = 0;
};
extern TrendViewState g_trendViewStates[2];

// Trend groups in use: the stored count, at most the 24 records.
int GetTrendGroupCount();

class CTrendMode : public CCloneableMode<CTrendMode> {
public:
    // Sub-modes of the trend screen; the regulator trend adds 7-10.
    enum SubMode : uint8_t {
        kNormal = 0,
        kViewMenu = 1,
        kZoomMenu = 2,
        kTimeScaleMenu = 3,
        kHistory = 4,
        kHistoryMenu = 5,
        kHistoryGroups = 6,
    };

    CTrendMode() = default;

    // CShowMode slots.
    void Draw(bool full, bool clear) override;
    void Refresh(bool full) override;
    int OnKey(int key) override;
    bool OnIdle(int seconds) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    void Reset(bool full) override;
    void Enter(int index) override;
    int GetModeId() const override { return kModeTrend; }
    int GetNumber() const override { return index_ + 1; }
    void Validate() override;
    const char* GetTitle() const override;

    // Trend slots.
    virtual int GetPlotWidth() const { return kTrendPlotPoints; }
    virtual int GetPenCount() const;
    virtual void CreatePens();
    virtual int GetLegendRowHeight() const;
    virtual void UpdateTimeScale();
    virtual bool IsLoopTrend() const { return false; }
    virtual void DrawScale(bool full);
    virtual void DrawValues(bool full);
    virtual void LoadGroup(bool full, bool reload);
    virtual void DrawSidePanel(int from);

    // Opens the history view at a time, on the first group that records the
    // channel when searching.
    void ShowChannelAt(const CDateTime& time, const CChannelRef& channel, bool search);

    void UpdateZoomWindow();
    void StoreViewSettings();
    void RedrawView(bool full, bool clear, bool reload);
    CDispTrend* GetItem(int i) const;
    void SelectShownPen(int direction);
    int GetLongestPeriodCode() const;
    void UpdateCommonScale();
    void UpdateSelectedScale();
    bool ScaleShowsValues() const;
    void LoadItemsHistory(bool forced);
    void DrawGridAndCurves();
    void DrawCursor(bool on);
    void DrawHeaderLine();
    void DrawPenDetail();
    void FindFasterArchives();
    void RestoreGroupPens();

    // State, for the display and the tests.
    const CDateTime& GetEndTime() const { return endTime_; }
    int GetCursor() const { return cursor_; }
    bool IsHistory() const { return history_ != 0; }
    bool IsFasterListShown() const { return fasterShown_ != 0; }
    bool IsSinglePen() const { return singlePen_ != 0; }
    bool IsPagingPending() const { return pagingPending_ != 0; }
    bool IsReloadRequested() const { return reload_ != 0; }
    int GetSelectedPen() const { return selected_; }
    int GetSubMode() const { return subMode_; }
    int GetZoom() const { return zoom_; }
    int GetOffset() const { return offset_; }
    int GetTimeScale() const { return timeScale_; }
    int GetWindowBottom() const { return windowBottom_; }
    int GetWindowTop() const { return windowTop_; }
    bool HasCommonScale() const { return commonScale_ != 0; }
    float GetScaleLow() const { return scaleLow_; }
    float GetScaleHigh() const { return scaleHigh_; }
    int GetPlotLeft() const { return plotLeft_; }
    int GetPlotRight() const { return plotRight_; }
    int GetPlotTop() const { return plotTop_; }
    int GetPlotBottom() const { return plotBottom_; }
    int GetFasterListEntry(int pen) const { return pen >= 0 && pen < kTrendMaxPens ? fasterList_[pen] : 0; }
    // Half-second period of the time scale (one plot point is half of it,
    // in seconds).
    int GetHalfSecondPeriod() const;
    // Screen row of pen j's legend row.
    int GetLegendRowY(int j) const;
    // Screen row of a sample value on the plot (the value window and the
    // plot height as the curves use them).
    int SampleRow(int sample) const;

protected:
    const TrendGroupConfig& Group() const;
    TrendGroupConfig* MutableGroup() const;
    // Archive channel number (1-72, 0 none) that pen i is bound to.
    int PenChannel(int i) const;
    // What pen i is bound to: an archive channel number for the trend
    // screen, a pen code for the regulator trend.
    virtual int GetPenSource(int i) const { return PenChannel(i); }
    // Pens the value column shows.
    virtual int GetValuePenCount() const { return GetPenCount(); }
    // Extra rows of a pen's legend row beyond the selection (the regulator
    // trend's panels).
    virtual int GetLegendRowShift(int j) const;
    bool IsLowerHalfMode() const { return IsHalf() && !IsUpper(); }
    // Last row of the mode's area.
    int AreaBottom() const { return GetTop() + (IsHalf() ? 235 : 470); }
    TrendViewState& ViewState() const;
    void StepGroup(int step, bool keepList);
    void PageHistory(bool back, int key);
    void MoveCursor(int direction);
    void DrawValueColumnTime();
    void DrawPenValue(int j, int y);
    void DrawLimitArrows(const CDispTrend& pen);
    void DrawWaitingBox();
    void CopyPlotToScreen();
    // The time of the cursor point.
    CDateTime CursorTime() const;
    void SetSubMode(int mode);
    int OnTrendKey(int key);
    // The live view of the group's own pens, as every opening starts.
    void ClearViewFlags();

    CDateTime endTime_;
    // The pen storage in use: first slot of this half's area in g_trendPens.
    uint8_t penBase_ = 0;
    uint8_t reload_ = 0;
    uint16_t windowBottom_ = 0;
    uint16_t windowTop_ = 4095;
    uint16_t cursor_ = 0;
    int32_t plotLeft_ = 30;
    int32_t plotRight_ = 517;
    int32_t plotBottom_ = 465;
    int32_t plotTop_ = 22;
    uint8_t history_ = 0;
    uint8_t fasterShown_ = 0;
    uint8_t endMoved_ = 0;
    uint8_t singlePen_ = 0;
    uint8_t pagingPending_ = 0;
    uint8_t selected_ = 0;
    uint8_t subMode_ = kNormal;
    uint8_t zoom_ = 0;
    uint8_t offset_ = 0;
    uint8_t timeScale_ = 0;
    uint8_t commonScale_ = 0;
    uint8_t allTemperature_ = 0;
    float scaleLow_ = 0.0f;
    float scaleHigh_ = 100.0f;
    uint8_t fasterList_[kTrendMaxPens] = {};
};

static_assert(sizeof(CTrendMode) <= 240, "a mode fits the 240-byte mode storage");
