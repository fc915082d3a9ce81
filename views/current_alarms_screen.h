#pragma once
// The current alarms: the channels in their active state and the outputs
// that are on (with the filter only the signalled alarms), 13 a page, with
// their values, the time of the change and how long ago it was. For the
// selected object the screen shows where it is drawn (scheme, trend group,
// bar group, grid screen) and jumps there. In configuration mode it lists
// the blocked outputs instead and releases them.
#include <cstdint>

#include "core/channel_ref.h"
#include "display/show_mode.h"

inline constexpr uint32_t kNoSelectionGroup = 18;

enum WherePlace : int { kWhereScheme = 0, kWhereTrend = 1, kWhereBars = 2, kWhereGrid = 3, kWherePlaces = 4 };

// The list itself is the list screens' shared channel list
// (g_channelListRefs): measured inputs, evaluated and network channels,
// then outputs (group 17 with the output number).
struct CurrentAlarmsState {
    int16_t total;
    int16_t inputs;
    int16_t evaluated;
    int16_t network;
    int16_t outputs;
    CChannelRef selected;   // kept across rebuilds; group 18 = none
    uint8_t filter;         // 1: only the signalled alarms
    uint8_t navigating;     // the cursor is in the where-shown cells
    uint8_t shownSomewhere;
    uint8_t whereShown[kWherePlaces];  // 1-based group number, 0 = none
};
extern CurrentAlarmsState g_currentAlarms;

class CCurrMode final : public CScrollMode {
public:
    static constexpr int kPageRows = 13;

    void Draw(bool full, bool clear) override;
    void Refresh(bool full) override;
    int OnKey(int key) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    void Enter(int index) override;
    int GetModeId() const override { return kModeAlarms; }
    const char* GetTitle() const override;
    void DrawCursor(bool on) override;
    void DrawListHeader(bool full) override;
    void DrawRow(int index, int line) override { DrawEntry(index, line, true, false); }
    int GetItemCount() override { return g_currentAlarms.total; }
    int GetPageRows() override { return kPageRows; }

    void RebuildList();
    // Where the object of list entry index is drawn.
    void FindWhereShown(int index);
    void DrawEntry(int index, int line, bool band, bool highlighted);
    void DrawWhereCell(int i, bool highlighted);

    // The where-shown cell under the cell cursor.
    int GetCellCursor() const { return index_; }

private:
    // The entry under the cursor is a blocked output the operator may release.
    static bool IsReleasableEntry();
    int OnNavigatingKey(int key);
    void Jump(int cell);
    void DrawWhereCells();
};
