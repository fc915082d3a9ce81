#pragma once
// The regulator trend: the operator's face of one control loop. The curves
// of its process value, setpoint and output (and of the cascade partner or
// the remote setpoint) over the loop's own history, bars of the current
// values beside the plot and the loop's mode; from here the operator
// switches the loop between Manual, Automatic and cascade or remote
// operation, steps the output or the setpoint, edits the tuning parameters
// and runs an autotune test and applies its proposal.
#include <cstdint>

#include "core/autotune.h"
#include "views/trend_screen.h"

class CBaseControl;

class CRegTrendMode final : public CCloneableMode<CRegTrendMode, CTrendMode> {
public:
    // Sub-modes beyond the trend screen's.
    enum RegSubMode : uint8_t {
        kParameters = 7,
        kOperation = 8,
        kAutotuneSetup = 9,
        kAutotuneRun = 10,
    };
    static constexpr int kNoLoop = 255;

    CRegTrendMode() = default;

    int OnKey(int key) override;
    bool OnIdle(int seconds) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    void Enter(int index) override;
    int GetModeId() const override { return kModeLoopTrend; }
    int GetNumber() const override;
    void Validate() override;
    const char* GetTitle() const override;

    int GetPlotWidth() const override;
    int GetPenCount() const override;
    void CreatePens() override;
    int GetLegendRowHeight() const override;
    void UpdateTimeScale() override;
    bool IsLoopTrend() const override { return true; }
    void DrawScale(bool full) override;
    void DrawValues(bool full) override;
    void LoadGroup(bool full, bool reload) override;
    void DrawSidePanel(int from) override;
    int GetTrendKind() const { return 2; }

    // The screen to return to: a non-zero caller id means a bar group, 0 a
    // scheme; number is the caller's header number (group + 1).
    void SetCaller(int callerId, int callerNumber, int selection);
    void ReturnToCaller();
    // The first loop from start (stepped first unless direction is 0) that
    // can be shown: active, not a cascade outer loop and not a remote
    // setpoint auxiliary; kNoLoop when none.
    static int FindShownLoop(int start, int direction);

    bool IsItemSelectable(int item) const;
    void EditItem(int direction, bool held);
    void DrawItem(int item);
    float GetItemStep(int item, float value) const;
    bool ComputeTuning();
    void DrawTuningResult();
    void DrawBarPanel(int x, int firstPen);
    void DrawProfile(int y0);

    // State, for the display and the tests.
    int GetLoopNumber() const { return index_; }
    bool HasLoop() const { return index_ >= 0 && index_ < 8; }
    int GetItemCount() const { return itemCount_; }
    int GetSelectedItem() const { return selectedItem_; }
    bool IsProposalValid() const { return proposalValid_ != 0; }
    const TuningProposal& GetProposal() const { return proposal_; }
    const TuningProposal& GetPartnerProposal() const { return partnerProposal_; }
    float GetAutotuneStep() const { return tuneStep_; }
    int GetAutotuneLimitSeconds() const { return tuneHours_ * 3600 + tuneMinutes_ * 60 + tuneSeconds_; }
    bool ReturnsToBars() const { return returnToBars_ != 0; }
    int GetCallerIndex() const { return callerIndex_; }
    int GetCallerSelection() const { return callerSelection_; }
    int GetPenCode(int pen) const { return GetFasterListEntry(pen); }

    // Screen rows of list item i and of setup item i.
    int GetItemY(int item) const;

protected:
    int GetPenSource(int i) const override { return GetFasterListEntry(i); }
    int GetValuePenCount() const override;
    int GetLegendRowShift(int j) const override;

private:
    CBaseControl* Loop() const;
    CBaseControl* Partner() const;
    bool HasCascadePartner() const;
    bool HasNonlinearItems() const;
    // The value an item edits; null for the byte items and outside the list.
    float* ItemValue(int item) const;
    bool IsByteItem(int item) const;
    bool MayBeNegative(int item) const;
    bool IsIntegralItem(int item) const;
    bool HasFineStep(int item) const;
    uint32_t ItemChangeMask(int item) const;
    void MarkChanged(int item);
    void EditSetupItem(int direction, bool held);
    void MoveItem(int direction);
    void Leave();
    void ChangeLoop(int direction);
    void EnterSubMode(int mode);
    void DrawModeGlyph();
    void DrawKeyHelp();
    void DrawPartnerBox(int y0);
    void DrawProgrammeBox(int y0);
    void DrawResultTexts(int y);
    int BoxTop() const;
    // A profile drives the loop's setpoint and the panel has room for its box.
    bool HasProgrammeBox() const;

    int32_t returnToBars_ = 1;
    int32_t callerIndex_ = 0;
    int32_t callerSelection_ = 255;
    int32_t itemCount_ = 0;
    int32_t selectedItem_ = 0;
    int32_t programmeMark_ = -1;
    int32_t programmeTime_ = 1;
    TuningProposal proposal_{};
    TuningProposal partnerProposal_{};
    // The autotune set-up starts from a 10 % step and a 30 minute limit.
    float tuneStep_ = 10.0f;
    int32_t tuneHours_ = 0;
    int32_t tuneMinutes_ = 30;
    int32_t tuneSeconds_ = 0;
    uint8_t proposalValid_ = 0;
};

static_assert(sizeof(CRegTrendMode) <= 240, "a mode fits the 240-byte mode storage");

// Opens the regulator trend of a loop with its caller, as the bar graphs,
// the schemes and the main menu do; a loop number outside 0-7 leaves the
// screen as it is, and a loop trend with no loop to show returns to the
// caller at once.
void OpenLoopTrend(int loop, int callerId, int callerNumber, int selection);

// The step multiplier, its direction and the base step of the parameter
// editing, shared by all regulator screens.
struct RegulatorEditState {
    int32_t multiplier = 1;
    int32_t direction = 0;
    float step = 0.001f;
};
extern RegulatorEditState g_regulatorEdit;
