#pragma once
// The process program screen: the list of the 13 cycle programs with their
// clocks, and the page of one program with a row per participant, its
// timeline of steps and the live state. The operator selects, starts,
// stops, pauses and resumes programs here. Full screen it shows the list
// above the page; in half a screen either of them.
#include <cstdint>

#include "display/show_mode.h"

// The timelines of one program's page, rebuilt from its record whenever the
// page is drawn in full.
struct CycleTimeline {
    static constexpr int kLeft = 225;
    static constexpr int kSlots = 12;

    struct Step {
        uint32_t time;   // seconds after the start
        uint8_t action;  // 1-3
    };
    struct Row {
        uint8_t count = 0;
        Step steps[12] = {};
    };

    uint8_t program = 255;
    Row rows[kSlots];
    uint32_t runTime = 0;
    bool endless = true;
    uint32_t latest = 0;
    // Seconds the width stands for, at least 1.
    uint32_t span = 1;
    int width = 407;
    float scale = 407.0f;

    void Build(int program);
    // x of a time, clipped to the timeline.
    int TimeX(uint32_t seconds) const;
};
extern CycleTimeline g_cycleTimeline;

class CCycleMode final : public CCloneableMode<CCycleMode> {
public:
    static constexpr int kProgramCount = 13;

    CCycleMode() = default;

    void Draw(bool full, bool clear) override;
    void Refresh(bool full) override;
    int OnKey(int key) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    void Enter(int index) override;
    int GetModeId() const override;
    const char* GetTitle() const override;

    // State, for the display and the tests.
    int GetSelection() const { return selection_; }
    bool IsPageFlagSet() const { return page_ != 0; }
    bool IsLive() const { return live_ != 0; }
    // x of the current-time line, -1 while none is drawn.
    int GetCursorX() const { return cursorX_; }
    // Page top T and list top L.
    int GetPageTop() const { return IsHalf() && IsUpper() ? 8 : 245; }
    int GetListTop() const { return GetTop() + 3; }
    bool IsPageVisible() const { return !IsHalf() || page_ != 0; }
    bool IsListVisible() const { return !IsHalf() || page_ == 0; }
    // y of list row p and of page row i.
    int GetListRowY(int p) const { return GetListTop() + 21 + 15 * p; }
    int GetPageRowY(int i) const { return GetPageTop() + 22 + 16 * i; }

private:
    bool IsSelectionRunning() const;
    bool IsSelectionDefined() const;
    // A switch of the running program: a live page follows it.
    void FollowRunningProgram();

    void DrawList(bool full);
    void DrawListRow(int p);
    void ListRowColours(int p, unsigned& text, unsigned& background) const;
    // The elapsed, remaining and pause columns of row p.
    void DrawListTimes(int p);
    void DrawPage(bool full);
    void DrawPageHeading();
    void DrawPageRow(int i, bool full);
    void DrawLiveCell(int i, int y, unsigned background);
    void DrawTimeline(int i, int y, unsigned background);
    void DrawTimelines();
    void DrawCursorLine();
    void DrawStatusMark(int i);
    int ComputeCursorX() const;

    void MoveSelection(int step);
    void OnSwitchHeld();
    void OnPauseHeld();

    uint8_t selection_ = 0;
    uint8_t page_ = 0;
    uint8_t live_ = 0;
    // The running program when the list was last drawn in full.
    uint8_t listProgram_ = 255;
    // The hold of key 12 that jumped to the running program does not also
    // pause it.
    uint8_t jumped_ = 0;
    int32_t cursorX_ = -1;
};

static_assert(sizeof(CCycleMode) <= 240, "a mode fits the 240-byte mode storage");
