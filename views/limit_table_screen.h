#pragma once
// The alarm-limit table (mode 11): the four alarm limits of every measured
// input and evaluated channel, one channel a row, with a column cursor over
// the limits and the output-exclusion cell. The operator edits limits,
// switches limits and channels on and off and excludes a channel from
// output control without entering configuration mode; every change needs
// an access code, asked for once per visit. Changes act at once.
#include <cstdint>

#include "core/channel_ref.h"
#include "display/popups.h"
#include "display/settings_rows.h"
#include "display/show_mode.h"

// The channel list of the list screens (the current-alarm list uses the same
// storage; only one of them is shown at a time).
inline constexpr int kChannelListCapacity = 475;
extern CChannelRef g_channelListRefs[kChannelListCapacity];
// Channels of the limit table's list (at most 212).
extern int32_t g_limitListCount;

class CLimitMode final : public CScrollMode {
public:
    // Columns of the cursor.
    static constexpr int kExclusionColumn = 4;

    void Draw(bool full, bool clear) override;
    void Refresh(bool) override {}
    int OnKey(int key) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    void Enter(int index) override;
    int GetModeId() const override { return kModeLimits; }
    const char* GetTitle() const override;
    void DrawCursor(bool on) override;
    void DrawListHeader(bool full) override;
    void DrawRow(int index, int line) override;
    int GetItemCount() override { return g_limitListCount; }
    int GetPageRows() override { return 28; }

    // The local channels with a value or state, acknowledge keys left out.
    void RebuildList();
    // Opens the access popup unless granted.
    void RequestAccess(bool granted);
    // On the channel under the cursor.
    void StartEdit();
    void ToggleLimitEnable();
    void ToggleChannelEnabled();

    int GetColumn() const { return column_; }
    bool IsEditing() const { return editing_ != 0; }
    bool IsPopupOpen() const { return popupOpen_ != 0; }
    bool IsAuthorised() const { return authorised_ != 0; }
    bool HasFullAccess() const { return fullAccess_ != 0; }
    const CPasswordPopup& GetAccessPopup() const { return accessPopup_; }

private:
    CChannelRef CurrentChannel() const;
    // Handles a key once the popup and the editor have had theirs.
    int HandleKey(int key);
    int TakeAccessResult();
    int FinishEdit(int result);

    int32_t column_ = 0;
    DialogItemDesc editRow_{};
    uint8_t editing_ = 0;
    CPasswordPopup accessPopup_;
    uint8_t popupOpen_ = 0;
    uint8_t authorised_ = 0;
    uint8_t fullAccess_ = 0;
    int32_t pendingKey_ = 0;
};
