/*
 * Shows one control loop as a trend with bars, values and soft keys, and lets the operator run it,
 * edit its parameters and autotune it. A sub-mode (operation, parameter list, tuning setup, tuning
 * run) decides what keys do, how wide the plot is and what the side panel holds. Keys change the
 * loop or the sub-mode and ask for a redraw; the drawing methods then read the loop afresh, and
 * the side panel brings the sub-mode back in line when a test has started or ended elsewhere. The
 * next loop in number may join the screen as cascade partner or remote setpoint source, which
 * alters pens, rows and the parameter list. The pens themselves are handled by the base trend
 * mode, called from the overrides here.
 */
#include "views/regulator_trend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/keypad.h"
#include "core/firmware_tick.h"
#include "core/state_reset.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "views/trend_sources.h"

// Direction, step and multiplier of the running up/down edit. The parameter list and the tuning
// setup share it, so a held key speeds up over successive calls.
RegulatorEditState g_regulatorEdit;

namespace {

const StateReset kStateReset([] { Renew(g_regulatorEdit); });

constexpr unsigned kInk = 16;
constexpr unsigned kPlotWhite = 15;
constexpr unsigned kPanelGrey = 46;
constexpr unsigned kSelectedBack = 18;
constexpr unsigned kProgrammeColour = 17;
constexpr unsigned kCascadeColour = 19;
constexpr unsigned kOutputColour = 20;
constexpr unsigned kProgressColour = 18;

constexpr int kItemsPlain = 6;
// The six own items plus five more, numbered 6 to 10. The five-entry label and change-mask tables
// are indexed with item - kItemsPlain and must keep this length.
constexpr int kItemsExtended = 11;
constexpr int kSetupItems = 4;
constexpr float kValueLimit = 9999.0f;
// Lower end for an edited integral time; it keeps the down key from bringing the value to zero.
constexpr float kIntegralMin = 0.1f;
constexpr float kIntegralMax = 999.9f;
// Idle seconds from which OnIdle closes the parameter list or the tuning setup.
constexpr int kIdleLeave = 181;
// Added to a change mask when the item belongs to the cascade partner, because the mask is
// reported through the shown loop and the kind bits are the same for both.
constexpr uint32_t kPartnerBit = 0x80000000u;
constexpr int kMaxFilterTime = 25;

// Device texts.
constexpr auto kTitle = "Тренд регулятора"_dt;
constexpr auto kNoLoopText = "Нет регулятора для показа"_dt;
constexpr auto kTestLabel = "Тест"_dt;
constexpr auto kNoneText = "нет"_dt;
constexpr auto kStepLabel = "Шаг %"_dt;
constexpr auto kLimitLabel = "Время"_dt;
constexpr auto kHoursLabel = "ч"_dt;
constexpr auto kMinutesLabel = "мин"_dt;
constexpr auto kSecondsLabel = "с"_dt;
constexpr auto kLoopLabel = "Рег."_dt;
constexpr auto kFilterShort = "Ф"_dt;
constexpr auto kSetShort = "Н"_dt;
constexpr auto kProgrammeTitle = "Программа"_dt;
constexpr auto kRemoteCaption = "Дистанц."_dt;
constexpr auto kInitialCaption = "Начало:"_dt;
constexpr auto kCascadeCaption = "Каскад"_dt;
constexpr auto kRemoteBoxCaption = "Внешн."_dt;
constexpr auto kStepCaption = "Шаг"_dt;

// Labels of the parameter list, 6 characters at most.
constexpr auto kItemFilter = "Фильтр"_dt;
constexpr auto kItemA = "A"_dt;
constexpr auto kItemB = "B"_dt;
constexpr auto kItemC = "C"_dt;
constexpr auto kItemD = "D"_dt;
constexpr auto kItemSet = "Набор"_dt;
constexpr auto kItemPartnerFilter = "Фильт2"_dt;
constexpr auto kItemPartnerA = "A2"_dt;
constexpr auto kItemPartnerB = "B2"_dt;
constexpr auto kItemPartnerC = "C2"_dt;
constexpr auto kItemPartnerSet = "Набор2"_dt;
constexpr auto kItemThreshold1 = "Порог1"_dt;
constexpr auto kItemThreshold2 = "Порог2"_dt;
constexpr auto kItemNegativeGain = "A-"_dt;
constexpr auto kItemAltB = "B alt"_dt;
constexpr auto kItemAltC = "C alt"_dt;
// The position here is the item number that ItemValue, ItemChangeMask, EditItem and DrawItem
// switch on, so a reordering has to be made in all of them. The pointers stay valid because the
// texts are constants with static storage.
const char* const kPlainLabels[kItemsPlain] = {kItemFilter.c_str(), kItemA.c_str(), kItemB.c_str(),
                                               kItemC.c_str(),      kItemD.c_str(), kItemSet.c_str()};
// Items 6 to 10 when the loop has a cascade partner. The partner gets no derivative row, so its
// parameter set is item 10 where the own one is item 5.
const char* const kCascadeLabels[5] = {kItemPartnerFilter.c_str(), kItemPartnerA.c_str(), kItemPartnerB.c_str(),
                                       kItemPartnerC.c_str(), kItemPartnerSet.c_str()};
// Items 6 to 10 when there is no partner but the loop has a nonlinear mode. The same numbers then
// mean other values than in the cascade list.
const char* const kNonlinearLabels[5] = {kItemThreshold1.c_str(), kItemThreshold2.c_str(),
                                         kItemNegativeGain.c_str(), kItemAltB.c_str(), kItemAltC.c_str()};

// Result texts by code, up to four lines of 8 characters.
constexpr auto kResultOk = "Успешно"_dt;
constexpr auto kResultSmall1 = "Малый"_dt;
constexpr auto kResultSmall2 = "отклик"_dt;
constexpr auto kResultLimit1 = "Время"_dt;
constexpr auto kResultLimit2 = "истекло"_dt;
constexpr auto kResultEnded1 = "Прерван"_dt;
constexpr auto kResultEnded2 = "операт."_dt;
constexpr auto kResultNone1 = "Нет"_dt;
constexpr auto kResultNone2 = "годного"_dt;
constexpr auto kResultNone3 = "отклика"_dt;
constexpr auto kResultAbort3 = "без"_dt;
constexpr auto kResultAbort4 = "итога"_dt;
constexpr auto kResultPv1 = "Отказ"_dt;
constexpr auto kResultPv2 = "датчика"_dt;
constexpr auto kResultOff1 = "Регул."_dt;
constexpr auto kResultOff2 = "выключен"_dt;
// Indexed by the autotune result code after DrawResultTexts has brought it within 0 to 7. Unused
// lines are null.
const char* const kResultTexts[8][4] = {
    {kResultOk.c_str(), nullptr, nullptr, nullptr},
    {kResultSmall1.c_str(), kResultSmall2.c_str(), nullptr, nullptr},
    {kResultLimit1.c_str(), kResultLimit2.c_str(), nullptr, nullptr},
    {kResultEnded1.c_str(), kResultEnded2.c_str(), nullptr, nullptr},
    {kResultNone1.c_str(), kResultNone2.c_str(), kResultNone3.c_str(), nullptr},
    {kResultEnded1.c_str(), kResultEnded2.c_str(), kResultAbort3.c_str(), kResultAbort4.c_str()},
    {kResultPv1.c_str(), kResultPv2.c_str(), nullptr, nullptr},
    {kResultOff1.c_str(), kResultOff2.c_str(), nullptr, nullptr},
};

// The key help block of a full screen, by sub-mode 7-10.
constexpr auto kHelpOperation1 = "Вверх/вниз:"_dt;
constexpr auto kHelpOperation2 = "задание, выход"_dt;
constexpr auto kHelpOperation3 = "ВВОД 3с: парам."_dt;
constexpr auto kHelpList1 = "Влево/вправо:"_dt;
constexpr auto kHelpList2 = "выбор"_dt;
constexpr auto kHelpList3 = "Вверх/вниз:"_dt;
constexpr auto kHelpList4 = "изменение"_dt;
constexpr auto kHelpRun2 = "регулятор"_dt;

// Soft-key labels.
constexpr auto kManualRow1 = "Руч-"_dt;
constexpr auto kManualRow2 = "ной"_dt;
constexpr auto kAutoRow1 = "Авто"_dt;
constexpr auto kCascadeRow1 = "Кас-"_dt;
constexpr auto kCascadeRow2 = "кад"_dt;
constexpr auto kRemoteRow1 = "Дис-"_dt;
constexpr auto kRemoteRow2 = "танц"_dt;
constexpr auto kReturnRow1 = "Воз-"_dt;
constexpr auto kReturnRow2 = "врат"_dt;
constexpr auto kBarsRow = "бары"_dt;
constexpr auto kSchemeRow = "схем"_dt;
constexpr auto kTuneRow1 = "Авто"_dt;
constexpr auto kTuneRow2 = "наст"_dt;
constexpr auto kLeaveRow1 = "Вы-"_dt;
constexpr auto kLeaveRow2 = "ход"_dt;
constexpr auto kStartRow1 = "Пуск"_dt;
constexpr auto kStopRow1 = "Стоп"_dt;
constexpr auto kApplyRow1 = "При-"_dt;
constexpr auto kApplyRow2 = "нять"_dt;
constexpr auto kCancelRow1 = "Отме"_dt;
constexpr auto kCancelRow2 = "на"_dt;

// One entry per text row of a soft key; the first row is left empty, so the text starts in the
// second.
const char* const kManualLabel[kSoftKeyRows] = {nullptr, kManualRow1.c_str(), kManualRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kAutoLabel[kSoftKeyRows] = {nullptr, kAutoRow1.c_str(), nullptr, nullptr, nullptr, nullptr};
const char* const kCascadeLabel[kSoftKeyRows] = {nullptr, kCascadeRow1.c_str(), kCascadeRow2.c_str(),
                                                  nullptr, nullptr,              nullptr};
const char* const kRemoteLabel[kSoftKeyRows] = {nullptr, kRemoteRow1.c_str(), kRemoteRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kReturnBarsLabel[kSoftKeyRows] = {nullptr, kReturnRow1.c_str(), kReturnRow2.c_str(),
                                                     kBarsRow.c_str(), nullptr, nullptr};
const char* const kReturnSchemeLabel[kSoftKeyRows] = {nullptr, kReturnRow1.c_str(), kReturnRow2.c_str(),
                                                       kSchemeRow.c_str(), nullptr, nullptr};
const char* const kTuneLabel[kSoftKeyRows] = {nullptr, kTuneRow1.c_str(), kTuneRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kLeaveLabel[kSoftKeyRows] = {nullptr, kLeaveRow1.c_str(), kLeaveRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kStartLabel[kSoftKeyRows] = {nullptr, kStartRow1.c_str(), nullptr, nullptr, nullptr, nullptr};
const char* const kStopLabel[kSoftKeyRows] = {nullptr, kStopRow1.c_str(), nullptr, nullptr, nullptr, nullptr};
const char* const kApplyLabel[kSoftKeyRows] = {nullptr, kApplyRow1.c_str(), kApplyRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kCancelLabel[kSoftKeyRows] = {nullptr, kCancelRow1.c_str(), kCancelRow2.c_str(), nullptr, nullptr, nullptr};

// Bar marks: the output's glyphs and the setpoints'.
constexpr uint8_t kOutputMarkBottom = kCodeHighLimitMark;
constexpr uint8_t kOutputMarkTop = kCodeLowLimitMark;
constexpr uint8_t kOutputMark = kCodeDirectionLeft;
constexpr uint8_t kSetpointMarkBottom = kCodeSetpointBelowScale;
constexpr uint8_t kSetpointMarkTop = kCodeSetpointAboveScale;
constexpr uint8_t kSetpointMark = kCodeSetpointMark;

bool Finite(float v) { return std::isfinite(v); }

// A fraction of a range, 0 for an empty or broken one, within 0-1.
float Fraction(float v, float low, float high) {
    // For 50 to 150, a value of 75 gives 25 / 100 = 0.25. An infinite value gives 0 rather than
    // the full bar, as the finite test comes before the clamp.
    const float range = high - low;
    if (!Finite(v) || !Finite(range) || !(range > 0.0f)) return 0.0f;
    return std::clamp((v - low) / range, 0.0f, 1.0f);
}

// Prints h:mm:ss, seven cells, at the cursor and in the colours the caller has set.
void PutClock(int seconds, int font) {
    seconds = std::max(seconds, 0);
    const int hours = seconds / 3600;
    // There is one cell for the hours, so they stop at 9 while minutes and seconds run on: 45296
    // s, which is 12:34:56, prints as 9:34:56.
    g_graphics.PutChar(static_cast<uint8_t>('0' + std::min(hours, 9)), font, false);
    g_graphics.PutChar(':', font, false);
    g_graphics.PutNumber2(seconds / 60 % 60, font, false);
    g_graphics.PutChar(':', font, false);
    g_graphics.PutNumber2(seconds % 60, font, false);
}

// One bar mark: near the ends of the bar the mark that points inward.
void DrawBarMark(int x, int barBottom, int height, int level, unsigned colour, bool output) {
    // The level is counted in rows up from the bar's bottom. In a bar of 210 rows, levels 0 to 6
    // take the bottom glyph, 204 and above the top one, and the rest the middle glyph, placed 3
    // rows above the level.
    uint8_t glyph = output ? kOutputMark : kSetpointMark;
    int y = barBottom - level - 3;
    if (level <= 6) {
        glyph = output ? kOutputMarkBottom : kSetpointMarkBottom;
        // The end glyphs have a fixed place, so a mark at the very end is not drawn past the bar.
        y = barBottom - 7;
    } else if (level >= height - 6) {
        glyph = output ? kOutputMarkTop : kSetpointMarkTop;
        y = barBottom - height + 1;
    }
    g_graphics.SetColours(colour, kPanelGrey);
    g_graphics.PutCharAt(glyph, x, y, kFontSmall, true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening and leaving

void OpenLoopTrend(int loop, int callerId, int callerNumber, int selection) {
    // A loop number past the loops never reaches the screen.
    if (loop < 0 || loop >= static_cast<int>(kLoopCount)) return;
    // The switch enters the mode, which picks the loop to show; the caller can be stored only
    // afterwards, in the mode object that is then current.
    g_displayManager.SwitchMode(kModeLoopTrend, false, loop, 0);
    CShowMode* current = g_displayManager.GetCurrentMode();
    CShowMode* mode = current != nullptr ? current->GetActiveMode() : nullptr;
    // The cast below holds only for a mode with this id, so any other outcome of the switch ends
    // here.
    if (mode == nullptr || mode->GetModeId() != kModeLoopTrend) return;
    auto* trend = static_cast<CRegTrendMode*>(mode);
    trend->SetCaller(callerId, callerNumber, selection);
    // Entering may have found no loop that can be shown. The caller is already stored at this
    // point, which ReturnToCaller needs to find its way back.
    if (!trend->HasLoop()) {
        trend->ReturnToCaller();
        return;
    }
    // The return key's label depends on the caller, which became known only after the switch.
    g_displayManager.RefreshFrame(true);
}

// A caller id other than 0 means the bars, 0 the mimic scheme. The caller's number counts from 1
// and is kept as an index from 0; a number of 0 also gives index 0.
void CRegTrendMode::SetCaller(int callerId, int callerNumber, int selection) {
    returnToBars_ = callerId != 0 ? 1 : 0;
    callerIndex_ = std::max(callerNumber - 1, 0);
    callerSelection_ = selection;
}

void CRegTrendMode::ReturnToCaller() {
    // The manager builds the next mode where this one lives: copy first.
    const int index = callerIndex_;
    const int selection = callerSelection_;
    if (returnToBars_) g_displayManager.ShowBars(index, 0, selection);
    else g_displayManager.ShowMnemo(index, 0, true, selection);
}

// Finds a loop that may have a screen of its own. Outer cascade loops and remote setpoint
// auxiliaries are passed over, since they appear as extra pens of the loop before them. Direction
// 0 tests the start itself first and then moves on as direction 2 does.
int CRegTrendMode::FindShownLoop(int start, int direction) {
    uint32_t loop = static_cast<uint32_t>(std::clamp(start, 0, static_cast<int>(kLoopCount) - 1));
    // One try per loop ends the search when none fits. With direction 1 or 2 the step comes before
    // the test, so the start is tested last, and a single showable loop finds itself again.
    for (unsigned tries = 0; tries < kLoopCount; ++tries) {
        if (direction != 0) loop = StepWrapped(loop, static_cast<uint32_t>(direction), 0, kLoopCount - 1);
        direction = direction == 0 ? 2 : direction;
        const CBaseControl* l = GetLoop(loop);
        if (l != nullptr && l->IsActive() && !IsCascadeOuterLoop(loop) && !IsRemoteSetpointAuxiliary(loop))
            return static_cast<int>(loop);
    }
    return kNoLoop;
}

// ---------------------------------------------------------------------------
// Loop and partner

CBaseControl* CRegTrendMode::Loop() const { return HasLoop() ? GetLoop(static_cast<unsigned>(index_)) : nullptr; }

// Simply the next loop by number, whether or not it forms a cascade with this one. Callers ask
// HasCascadePartner before treating it as a partner.
CBaseControl* CRegTrendMode::Partner() const {
    return HasLoop() && index_ + 1 < static_cast<int>(kLoopCount) ? GetLoop(static_cast<unsigned>(index_ + 1)) : nullptr;
}

bool CRegTrendMode::HasCascadePartner() const { return HasLoop() && IsCascadeOuterLoop(static_cast<unsigned>(index_ + 1)); }

// A loop with a cascade is refused, so items 6 to 10 have one meaning at a time. The auxiliary
// test has to come before the cast, which is valid for main loops only.
bool CRegTrendMode::HasNonlinearItems() const {
    const CBaseControl* l = Loop();
    if (l == nullptr || l->IsAuxiliary() || l->HasCascadeLoop()) return false;
    return static_cast<const CMainControl*>(l)->GetNonlinearMode() != 0;
}

// ---------------------------------------------------------------------------
// Mode slots

void CRegTrendMode::Validate() { index_ = FindShownLoop(index_, 0); }

// Numbers shown to the operator count from 1; 0 stands for no loop.
int CRegTrendMode::GetNumber() const { return HasLoop() ? index_ + 1 : 0; }

const char* CRegTrendMode::GetTitle() const { return kTitle.c_str(); }

// Validate may move on to another loop than the one asked for, so everything after it, the base
// call included, works with the corrected index_.
void CRegTrendMode::Enter(int index) {
    index_ = index;
    Validate();
    ClearViewFlags();
    // The pens come from the pen-code list.
    fasterShown_ = 1;
    const CBaseControl* l = Loop();
    // A loop whose test is still going opens straight in the run view, so the operator can leave
    // the screen during a test and come back to it.
    subMode_ = l != nullptr && l->IsAutotuning() ? kAutotuneRun : kOperation;
    selected_ = 0;
    offset_ = 0;
    selectedItem_ = 0;
    // -1 means that no progress line is on the screen to be wiped.
    programmeMark_ = -1;
    // Used as a divisor when the programme is drawn, so it starts at 1 until DrawSidePanel has
    // summed the real duration.
    programmeTime_ = 1;
    reload_ = 1;
    endTime_ = g_now;
    CShowMode::Enter(index_);
}

// The right edge of the plot is this width plus 29. In operation 451 puts it at column 480, left
// of the bar panel at 497; a second panel at 474 needs 428, which ends at 457. The other sub-modes
// leave room for their texts from column 489 on.
int CRegTrendMode::GetPlotWidth() const {
    switch (subMode_) {
    case kParameters:
    case kAutotuneSetup: return 454;
    case kAutotuneRun: return 442;
    default: {
        const CBaseControl* l = Loop();
        return HasCascadePartner() || (l != nullptr && l->HasInputSetpointSource()) ? 428 : 451;
    }
    }
}

// Three pens are the loop's own: process value, setpoint and output. A cascade partner adds two
// and an input as setpoint source adds three. The cascade is asked first and wins if both apply.
// LoadGroup must fill as many places in the same order.
int CRegTrendMode::GetPenCount() const {
    const CBaseControl* l = Loop();
    if (l == nullptr) return 0;
    if (HasCascadePartner()) return 5;
    return l->HasInputSetpointSource() ? 6 : 3;
}

// Fills this mode's part of the shared pen area, from penBase_ on, with pens of the regulator
// type.
void CRegTrendMode::CreatePens() {
    for (unsigned i = 0; i < kTrendPenAreaSize; ++i) g_trendPens.Create<CRegTrend>(i + penBase_);
}

// A half screen squeezes the rows to 37 when there are more than the loop's own three pens.
int CRegTrendMode::GetLegendRowHeight() const {
    if (!IsHalf()) return 50;
    const CBaseControl* l = Loop();
    return HasCascadePartner() || (l != nullptr && l->HasInputSetpointSource()) ? 37 : 50;
}

// With an input as setpoint source the three added pens get no value of their own: 6 pens leave 3
// values. In a cascade without such a source all 5 have one.
int CRegTrendMode::GetValuePenCount() const {
    const CBaseControl* l = Loop();
    if (l != nullptr && l->HasInputSetpointSource()) return std::max(GetPenCount() - 3, 0);
    return GetPenCount();
}

// Pens 4 and up move down by 17 rows, which opens the gap that DrawPartnerBox fills with its
// 17-row box.
int CRegTrendMode::GetLegendRowShift(int j) const { return j > 3 ? 17 : 0; }

void CRegTrendMode::UpdateTimeScale() {
    const LoopConfig* c = HasLoop() ? GetLoopConfig(static_cast<unsigned>(index_)) : nullptr;
    // A period code from the image past the table takes the longest.
    timeScale_ = c != nullptr ? std::min<uint8_t>(c->GetTrendPeriodCode(), kTrendTimeScales - 1) : 0;
}

void CRegTrendMode::LoadGroup(bool full, bool reload) {
    if (reload) {
        zoom_ = 0;
        offset_ = 0;
        timeScale_ = 0;
    }
    // Every place that the code below does not fill keeps 255, so nothing of the previous loop's
    // pens remains.
    std::fill(std::begin(fasterList_), std::end(fasterList_), uint8_t{255});
    if (HasLoop()) {
        const int n = index_;
        const int next = n + 1;
        // A pen code has the loop index in the upper four bits and the signal in the lower: 1
        // process value, 0 setpoint, 2 output. Loop index 2 gives 33, 32 and 34. The order
        // matters, because DrawBarPanel expects setpoint and output one and two places after the
        // process value.
        fasterList_[0] = static_cast<uint8_t>(n << 4 | 1);
        fasterList_[1] = static_cast<uint8_t>(n << 4 | 0);
        fasterList_[2] = static_cast<uint8_t>(n << 4 | 2);
        if (next < static_cast<int>(kLoopCount) && IsCascadeOuterLoop(static_cast<unsigned>(next))) {
            // The partner comes in with process value and setpoint. Its output has no pen;
            // DrawPartnerBox shows it as a number.
            fasterList_[3] = static_cast<uint8_t>(next << 4 | 1);
            fasterList_[4] = static_cast<uint8_t>(next << 4 | 0);
        } else if (next < static_cast<int>(kLoopCount) && IsRemoteSetpointAuxiliary(static_cast<unsigned>(next))) {
            // These codes carry this loop's index n, not that of the auxiliary.
            fasterList_[3] = static_cast<uint8_t>(n << 4 | 4);
            fasterList_[4] = static_cast<uint8_t>(n << 4 | 4);
            fasterList_[5] = static_cast<uint8_t>(n << 4 | 3);
        }
    }
    // The reload was dealt with above, so the base is told there is none.
    CTrendMode::LoadGroup(full, false);
}

// The plot width depends on the sub-mode, so subMode_ has to be set before plotRight_ is worked
// out. Callers opening a list set itemCount_ and selectedItem_ beforehand.
void CRegTrendMode::EnterSubMode(int mode) {
    subMode_ = static_cast<uint8_t>(mode);
    plotRight_ = GetPlotWidth() + 29;
    Redraw(true, true);
}

void CRegTrendMode::Leave() {
    CBaseControl* l = Loop();
    // The test must be ended before going back: as long as the loop is autotuning, DrawSidePanel
    // would put the screen into the run view again.
    if (l != nullptr && l->IsAutotuning()) l->ExitAutotune();
    selectedItem_ = 0;
    EnterSubMode(kOperation);
}

// Enter chooses the sub-mode from the new loop's state. A test on the loop being left is not ended
// here.
void CRegTrendMode::ChangeLoop(int direction) {
    if (!HasLoop()) return;
    Enter(FindShownLoop(index_, direction));
    Redraw(true, true);
}

// The run view has no time limit, so a long test stays on the screen.
bool CRegTrendMode::OnIdle(int seconds) {
    if ((subMode_ == kParameters || subMode_ == kAutotuneSetup) && seconds >= kIdleLeave) EnterSubMode(kOperation);
    return false;
}

// ---------------------------------------------------------------------------
// Soft keys

SoftKeyLabel CRegTrendMode::GetSoftKeyLabel(int i) {
    if (i < 3 || i > 6) return CShowMode::GetSoftKeyLabel(i);
    // Label places 3 to 6 become 9 to 12, the numbering that is compared with kKeySoft1 to
    // kKeySoft4.
    const int key = i + 6;
    const SoftKeyLabel returnLabel = returnToBars_ ? kReturnBarsLabel : kReturnSchemeLabel;
    const CBaseControl* l = Loop();
    // Without a loop the way back is the one soft key left, as in OnKey.
    if (l == nullptr) return key == kKeySoft4 ? returnLabel : nullptr;
    const int mode = l->GetMode();
    switch (subMode_) {
    case kOperation:
        if (key == kKeySoft1) return mode != kLoopManual ? kManualLabel : nullptr;
        if (key == kKeySoft2) return mode != kLoopAutomatic && !l->CanEnterRemote() ? kAutoLabel : nullptr;
        if (key == kKeySoft3) {
            // Offered from automatic mode, or from manual when the loop reports that it can enter
            // remote. A loop with a cascade is labelled as such, even if it could also use a
            // remote setpoint.
            if (!(mode == kLoopAutomatic || (mode == kLoopManual && l->CanEnterRemote()))) return nullptr;
            if (l->HasCascadeLoop()) return kCascadeLabel;
            return l->CanUseRemoteSetpoint() ? kRemoteLabel : nullptr;
        }
        return returnLabel;
    case kParameters:
        // The conditions are those that OnKey tests before it opens the tuning setup; change both
        // together.
        if (key == kKeySoft1) return mode == kLoopManual && !l->IsExternal() ? kTuneLabel : nullptr;
        return key == kKeySoft4 ? kLeaveLabel : nullptr;
    case kAutotuneSetup:
        if (key == kKeySoft2) return kStartLabel;
        return key == kKeySoft4 ? kLeaveLabel : nullptr;
    case kAutotuneRun:
        // The same key stops a running test and, once it is done, accepts the proposal. Without a
        // valid proposal it has no label and OnKey does nothing with it.
        if (key == kKeySoft2) {
            if (!l->IsAutotuneDone()) return kStopLabel;
            return proposalValid_ ? kApplyLabel : nullptr;
        }
        if (key == kKeySoft3) return l->IsAutotuneDone() ? kLeaveLabel : kCancelLabel;
        return key == kKeySoft4 ? returnLabel : nullptr;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Keys

int CRegTrendMode::OnKey(int key) {
    // kKeyUsed tells the caller that the key is dealt with; a key that is returned unchanged is
    // left for the caller to handle.
    if (key == kKeyNone) return kKeyUsed;
    CBaseControl* l = Loop();
    if (l == nullptr) {
        if (key != kKeySoft4) return key;
        ReturnToCaller();
        return kKeyUsed;
    }
    switch (subMode_) {
    case kOperation:
        // Both keys count as used even if the loop takes no step; the redraw is saved in that
        // case.
        if (key == kKeyUp || key == kKeyDown) {
            if (HandleLoopStepKey(index_, key) == kKeyUsed) Redraw(false, false);
            return kKeyUsed;
        }
        switch (key) {
        case kKeyLeft: ChangeLoop(1); return kKeyUsed;
        case kKeyRight: ChangeLoop(2); return kKeyUsed;
        case kKeyEnter:
            if (g_keypad.IsLongPress(3, kKeyEnter) && g_commonConfig.AllowsLoopTuning()) {
                selectedItem_ = 0;
                // Eleven items if there is a partner or a nonlinear mode to edit, otherwise six.
                // The count has to be right before the sub-mode opens, because DrawItem ignores
                // items beyond it.
                itemCount_ = HasCascadePartner() || HasNonlinearItems() ? kItemsExtended : kItemsPlain;
                EnterSubMode(kParameters);
            }
            return kKeyUsed;
        case kKeySoft1:
            if (l->GetMode() != kLoopManual) {
                l->SetMode(kLoopManual, 0);
                Redraw(true, false);
            }
            return kKeyUsed;
        case kKeySoft2:
            if (l->GetMode() != kLoopAutomatic) {
                l->SetMode(kLoopAutomatic, 0);
                Redraw(true, false);
            }
            return kKeyUsed;
        case kKeySoft3:
            // Cascade and remote setpoint go through the same mode request; which of the two it
            // means follows from the loop's own setup.
            if ((l->HasCascadeLoop() || l->CanUseRemoteSetpoint()) &&
                (l->GetMode() == kLoopAutomatic || l->CanEnterRemote())) {
                l->SetMode(kLoopCascade, 0);
                Redraw(true, false);
            }
            return kKeyUsed;
        case kKeySoft4: ReturnToCaller(); return kKeyUsed;
        default: return key;
        }
    case kParameters:
    case kAutotuneSetup:
        switch (key) {
        case kKeyLeft: MoveItem(1); return kKeyUsed;
        case kKeyRight: MoveItem(2); return kKeyUsed;
        case kKeyUp:
        case kKeyDown: {
            // After more than 10 counts the key is taken as held, which lets the edit methods
            // raise their multiplier.
            const bool held = g_keypad.GetHoldCount(key) > 10;
            // Edit directions are 1 for up and 2 for down, the reverse of what StepClamped takes,
            // hence the swap in the edit methods.
            if (subMode_ == kParameters) EditItem(key == kKeyUp ? 1 : 2, held);
            else EditSetupItem(key == kKeyUp ? 1 : 2, held);
            return kKeyUsed;
        }
        case kKeySoft1:
            if (subMode_ == kParameters && l->GetMode() == kLoopManual && !l->IsExternal()) {
                selectedItem_ = 0;
                itemCount_ = kSetupItems;
                EnterSubMode(kAutotuneSetup);
            }
            return kKeyUsed;
        case kKeySoft2:
            if (subMode_ == kAutotuneSetup) {
                // The limit is handed over in tenths of a second: 1:30:00 is 5400 s, so 54000. The
                // largest entry, 23:59:59, gives 863990 and fits easily.
                const int32_t limit = (tuneHours_ * 3600 + tuneMinutes_ * 60 + tuneSeconds_) * 10;
                selectedItem_ = 0;
                // DrawSidePanel compares this with the loop's own state, so if the test does not
                // start, the next drawing falls back to operation.
                subMode_ = kAutotuneRun;
                l->StartAutotune(tuneStep_, limit);
                EnterSubMode(kAutotuneRun);
            }
            return kKeyUsed;
        case kKeySoft4: Leave(); return kKeyUsed;
        case kKeyEnter:
        case kKeySoft3: return kKeyUsed;
        default: return key;
        }
    case kAutotuneRun:
        switch (key) {
        case kKeyLeft: ChangeLoop(1); return kKeyUsed;
        case kKeyRight: ChangeLoop(2); return kKeyUsed;
        case kKeySoft2:
            // The first press closes the test and has it evaluated. The redraw then shows the
            // result, and in doing so DrawSidePanel computes the proposal that the next press
            // applies.
            if (!l->IsAutotuneDone()) {
                l->EvaluateAutotune(true);
                Redraw(true, false);
            } else if (proposalValid_) {
                ApplyTuning(*l, proposal_);
                // In a cascade both loops are tuned from one test, so the partner gets its own
                // proposal along with the loop.
                if (CBaseControl* partner = HasCascadePartner() ? Partner() : nullptr)
                    ApplyTuning(*partner, partnerProposal_);
                Leave();
            }
            return kKeyUsed;
        case kKeySoft3: Leave(); return kKeyUsed;
        // Going back does not end the test, unlike the key before it, which leaves through Leave.
        case kKeySoft4: ReturnToCaller(); return kKeyUsed;
        default: return key;
        }
    default:
        return key;
    }
}

void CRegTrendMode::MoveItem(int direction) {
    if (itemCount_ <= 0) return;
    const int before = selectedItem_;
    int item = selectedItem_;
    // Items that cannot be edited are stepped over: with the derivative disabled, a step from item
    // 3 reaches 4 and goes on to 5. The try count ends the search when nothing else can be
    // selected.
    for (int tries = 0; tries < itemCount_; ++tries) {
        item = static_cast<int>(StepWrapped(static_cast<uint32_t>(item), static_cast<uint32_t>(direction), 0,
                                            static_cast<uint32_t>(itemCount_ - 1)));
        if (subMode_ != kParameters || IsItemSelectable(item)) break;
    }
    // The selection has to change before the two draws, because DrawItem colours a row by
    // comparing it with selectedItem_. The first draw takes the highlight off, the second puts it
    // on.
    selectedItem_ = item;
    DrawItem(before);
    DrawItem(selectedItem_);
}

// ---------------------------------------------------------------------------
// Parameter items

bool CRegTrendMode::IsByteItem(int item) const {
    // Filter time and parameter set are single bytes and have no float behind them; items 6 and 10
    // are of this kind only in the cascade list.
    return item == 0 || item == 5 || (HasCascadePartner() && (item == 6 || item == 10));
}

// The gains may go below zero: the own one, the partner's as item 7 and the one for negative error
// as item 8. EditItem leaves out the lower limit of 0 for them, and DrawItem gives them a cell for
// the sign.
bool CRegTrendMode::MayBeNegative(int item) const {
    return item == 1 || (item == 7 && HasCascadePartner()) || (item == 8 && !HasCascadePartner());
}

// Integral times sit at item 3, and at 9 in the cascade list or 10 in the nonlinear one. EditItem
// holds them within their own range.
bool CRegTrendMode::IsIntegralItem(int item) const {
    return item == 3 || (HasCascadePartner() ? item == 9 : item == 10);
}

// Integral times and the derivative change by at least 0.1 per step; the other items may go down
// to 0.001.
bool CRegTrendMode::HasFineStep(int item) const {
    return !(item == 3 || item == 4 || (HasCascadePartner() ? item == 9 : item == 10));
}

bool CRegTrendMode::IsItemSelectable(int item) const {
    const CBaseControl* l = Loop();
    if (l == nullptr || item < 0 || item >= itemCount_) return false;
    if (subMode_ != kParameters) return true;
    // For an external loop the derivative stays editable whatever the local setting says.
    if (item == 4) return l->IsDerivativeEnabled() || l->IsExternal();
    if (item >= kItemsPlain && !HasCascadePartner()) {
        // Without a partner the list is longer than six only if HasNonlinearItems held, so the
        // loop is a main loop and the cast is valid. Mode 3 uses just the gain for negative error;
        // the other modes use the other four values.
        const uint8_t mode = static_cast<const CMainControl*>(l)->GetNonlinearMode();
        return mode == 3 ? item == 8 : item != 8;
    }
    return true;
}

// Points into the loop's live parameters: EditItem writes through it and DrawItem reads it. Null
// for the byte items, for numbers outside the list and without a loop.
float* CRegTrendMode::ItemValue(int item) const {
    CBaseControl* l = Loop();
    if (l == nullptr) return nullptr;
    switch (item) {
    case 1: return l->GetGainPtr();
    case 2: return l->GetProportionalFactorPtr();
    case 3: return l->GetIntegralTimePtr();
    case 4: return l->GetDerivativeFactorPtr();
    default: break;
    }
    if (item < kItemsPlain || item >= kItemsExtended) return nullptr;
    if (HasCascadePartner()) {
        CBaseControl* p = Partner();
        switch (item) {
        case 7: return p->GetGainPtr();
        case 8: return p->GetProportionalFactorPtr();
        case 9: return p->GetIntegralTimePtr();
        default: return nullptr;
        }
    }
    // The configuration fetched below exists for main loops only, so an auxiliary loop must not
    // reach the cast.
    if (l->IsAuxiliary()) return nullptr;
    MainLoopConfig* c = static_cast<CMainControl*>(l)->GetMainConfig();
    switch (item) {
    case 6: return &c->errorThreshold1;
    case 7: return &c->errorThreshold2;
    case 8: return &c->negativeErrorGain;
    case 9: return &c->altProportional;
    case 10: return &c->altIntegral;
    default: return nullptr;
    }
}

uint32_t CRegTrendMode::ItemChangeMask(int item) const {
    static constexpr uint32_t kOwn[kItemsPlain] = {kChangeFilterTime, kChangeGain, kChangeProportional,
                                                   kChangeIntegral, kChangeDerivative, kChangeParameterSet};
    static constexpr uint32_t kCascade[5] = {kChangeFilterTime, kChangeGain, kChangeProportional, kChangeIntegral,
                                             kChangeParameterSet};
    static constexpr uint32_t kNonlinear[5] = {kChangeThreshold1, kChangeThreshold2, kChangeNegativeGain,
                                               kChangeAltProportional, kChangeAltIntegral};
    // The tables follow the label order, so the item number leads to the matching change bit. The
    // partner's bits are the same as the own ones and differ by kPartnerBit alone.
    if (item >= 0 && item < kItemsPlain) return kOwn[item];
    if (item < kItemsPlain || item >= kItemsExtended) return 0;
    return HasCascadePartner() ? kCascade[item - kItemsPlain] | kPartnerBit : kNonlinear[item - kItemsPlain];
}

// Only external loops keep track of changes. The shown loop is told even when the value is the
// partner's; the partner bit in the mask makes the difference.
void CRegTrendMode::MarkChanged(int item) {
    CBaseControl* l = Loop();
    if (l != nullptr && l->IsExternal()) l->MarkParametersChanged(ItemChangeMask(item));
}

// The step follows the size of the value, one power of ten for each division by 10. 250 is divided
// twice to 2.5, giving 0.1; 9999 three times, giving 1; up to 10 it stays at 0.001. The second
// condition ends the loop for huge values.
float CRegTrendMode::GetItemStep(int item, float value) const {
    float v = std::fabs(value);
    float step = 0.001f;
    while (v > 10.0f && step < 1000.0f) {
        v /= 10.0f;
        step *= 10.0f;
    }
    if (!HasFineStep(item)) step = std::max(step, 0.1f);
    return step;
}

void CRegTrendMode::EditItem(int direction, bool held) {
    CBaseControl* l = Loop();
    if (l == nullptr || !IsItemSelectable(selectedItem_)) return;
    const int item = selectedItem_;
    const bool partnerItem = item >= kItemsPlain && HasCascadePartner();
    // The value may belong to the partner, and the writes below must then go to the partner's
    // number and configuration.
    CBaseControl* owner = partnerItem ? Partner() : l;
    LoopConfig* config = owner->GetConfig();
    if (item == 5 || (partnerItem && item == 10)) {
        // Bit 0 alone selects between the two sets, but the whole byte is replaced, so any other
        // bits are cleared.
        config->parameterSet = (config->parameterSet & 1u) ? 0 : 1;
        MarkChanged(item);
        WriteLoopConfigBytes(owner->GetNumber(), &config->parameterSet, 1);
        // A change of set redraws the whole list, whereas other edits redraw just their own row.
        DrawValues(false);
    } else if (item == 0 || (partnerItem && item == 6)) {
        // A stored time above 25 is brought to 25 before the step, so 40 followed by the down key
        // becomes 24.
        config->filterTime = static_cast<uint8_t>(
            StepClamped(std::min<uint32_t>(config->filterTime, kMaxFilterTime), direction == 1 ? 2 : 1, 0, kMaxFilterTime));
        MarkChanged(item);
        WriteLoopConfigBytes(owner->GetNumber(), &config->filterTime, 1);
        // The loop's running filter has to be told; changing the configuration byte alone is not
        // enough.
        owner->UpdatePvFilterAndScale();
    } else if (float* value = ItemValue(item)) {
        RegulatorEditState& e = g_regulatorEdit;
        // A stored value that is not a number counts as 0, so it can be replaced by editing
        // instead of spoiling every sum.
        float current = Finite(*value) ? *value : 0.0f;
        // While the key is held the multiplier grows 1, 2 and so on to 10, then jumps to 20, and
        // then gains a tenth of itself each time: 22, 24, 26. Growth ends once it has reached
        // 1000.
        if (direction == e.direction && held) {
            if (e.multiplier <= 9) e.multiplier += 1;
            else if (e.multiplier < 20) e.multiplier += 10;
            else if (e.multiplier < 1000) e.multiplier += e.multiplier / 10;
        } else {
            // A new press or a change of direction starts slowly again. The step is fixed here
            // from the present value and does not change during the hold, however far the value
            // moves.
            e.multiplier = 1;
            e.direction = direction;
            e.step = GetItemStep(item, current);
        }
        const float delta = static_cast<float>(e.multiplier) * e.step;
        float next = direction == 1 ? current + delta : current - delta;
        // The limits are applied from wide to narrow: the range for all values, then 0 as lower
        // end where no sign is allowed, then the integral time's own range, which has the last
        // word.
        next = std::clamp(next, -kValueLimit, kValueLimit);
        if (!MayBeNegative(item)) next = std::max(next, 0.0f);
        if (IsIntegralItem(item)) next = std::clamp(next, kIntegralMin, kIntegralMax);
        MarkChanged(item);
        *value = next;
        WriteLoopConfigBytes(owner->GetNumber(), value, sizeof(float));
    }
    DrawItem(item);
}

void CRegTrendMode::EditSetupItem(int direction, bool held) {
    switch (selectedItem_) {
    case 0: {
        RegulatorEditState& e = g_regulatorEdit;
        // Here the multiplier grows by one to 10 at most, so a held key moves the step size by 0.1
        // at first and by 1.0 later.
        if (direction == e.direction && held) e.multiplier = std::min(e.multiplier + 1, 10);
        else e.multiplier = 1;
        e.direction = direction;
        const float step = static_cast<float>(e.multiplier) * 0.1f;
        if (direction == 1 && tuneStep_ < 49.99f) tuneStep_ += step;
        if (direction == 2 && tuneStep_ > -49.99f) tuneStep_ -= step;
        // Kept on the 0.1 grid that it is shown with.
        tuneStep_ = std::round(tuneStep_ * 10.0f) / 10.0f;
        break;
    }
    case 1:
        // Hours, minutes and seconds each stop at their own ends and do not carry over: the up key
        // at 59 minutes leaves the hours alone.
        tuneHours_ = static_cast<int32_t>(StepClamped(static_cast<uint32_t>(tuneHours_), direction == 1 ? 2 : 1, 0, 23));
        break;
    case 2:
        tuneMinutes_ =
            static_cast<int32_t>(StepClamped(static_cast<uint32_t>(tuneMinutes_), direction == 1 ? 2 : 1, 0, 59));
        break;
    case 3:
        tuneSeconds_ =
            static_cast<int32_t>(StepClamped(static_cast<uint32_t>(tuneSeconds_), direction == 1 ? 2 : 1, 0, 59));
        break;
    default: return;
    }
    DrawItem(selectedItem_);
}

int CRegTrendMode::GetItemY(int item) const {
    // In the setup list item 0 lies at row 67 and the time fields at 85, 94 and 103. The extra 9
    // rows after item 0 hold the caption of the time, drawn 9 rows above item 1.
    if (subMode_ == kAutotuneSetup) return GetTop() + 67 + 9 * item + (item > 0 ? 9 : 0);
    // Each item takes 18 rows, its label 9 rows above the value. The 2 extra rows from item 6 on
    // set the second group apart: item 5 is at 136, item 6 at 156.
    return GetTop() + 46 + 18 * item + (item > 5 ? 2 : 0);
}

void CRegTrendMode::DrawItem(int item) {
    CBaseControl* l = Loop();
    // itemCount_ belongs to the list opened last. In operation or the run view the call may pass
    // this test, but it returns further down without printing.
    if (l == nullptr || item < 0 || item >= itemCount_) return;
    const bool selected = item == selectedItem_;
    g_graphics.SetColours(selected ? kPlotWhite : kInk, selected ? kSelectedBack : kPanelGrey);
    const int y = GetItemY(item);
    if (subMode_ == kAutotuneSetup) {
        if (item == 0) {
            // One decimal at every magnitude: below 10 the freed cell is blank.
            g_graphics.SetCursor(501, y);
            g_graphics.PutFloat(tuneStep_, 4, true, true, kFontSmall, false);
        } else {
            const int v = item == 1 ? tuneHours_ : item == 2 ? tuneMinutes_ : tuneSeconds_;
            g_graphics.PutNumber2At(v, 507, y, kFontSmall, false);
        }
        return;
    }
    if (subMode_ != kParameters) return;
    const bool partnerItem = item >= kItemsPlain && HasCascadePartner();
    const LoopConfig* config = (partnerItem ? Partner() : l)->GetConfig();
    if (item == 5 || (partnerItem && item == 10)) {
        // The sets are numbered 0 and 1 inside and shown as 1 and 2.
        g_graphics.PutCharAt(static_cast<uint8_t>('1' + (config->parameterSet & 1u)), 525, y, kFontSmall, false);
        return;
    }
    const int width = MayBeNegative(item) ? 6 : 5;
    // Items that have no effect in the loop's present setup show dashes instead of a stored value.
    if (!IsItemSelectable(item)) {
        g_graphics.SetCursor(500, y);
        g_graphics.PutCharRepeated('-', 5, kFontSmall, false);
        return;
    }
    if (item == 0 || (partnerItem && item == 6)) {
        // The field has two digits. A stored byte can be larger than an edit allows, so it is cut
        // to 99 for display.
        g_graphics.PutNumber2At(std::min<int>(config->filterTime, 99), 500, y, kFontSmall, false);
        g_graphics.PutString(kSecondsLabel.c_str(), kFontSmall, false);
        return;
    }
    const float* value = ItemValue(item);
    if (value == nullptr) return;
    g_graphics.SetCursor(500, y);
    g_graphics.PutFloat(*value, 5, width == 6, false, kFontSmall, false);
}

// ---------------------------------------------------------------------------
// Tuning proposal

bool CRegTrendMode::ComputeTuning() {
    const CBaseControl* l = Loop();
    // The leading :: picks the free function; the plain name would mean this method itself. Both
    // proposals are filled by the one call, and the flag decides whether the soft key offers them.
    proposalValid_ = l != nullptr && ::ComputeTuning(*l, proposal_, partnerProposal_) ? 1 : 0;
    return proposalValid_ != 0;
}

void CRegTrendMode::DrawResultTexts(int y) {
    const CBaseControl* l = Loop();
    int code = l != nullptr ? l->GetAutotuneResult() : kAutotuneNoResponse;
    // The code is used as a table index, so anything outside 0 to 7 must be replaced first.
    if (code < 0 || code > 7) code = kAutotuneNoResponse;
    // Without a usable proposal the lower codes, success among them, would mislead, so the text
    // for no response takes their place. Higher codes name their own reason and stay.
    if (!proposalValid_ && code < kAutotuneNoResponse) code = kAutotuneNoResponse;
    g_graphics.SetColours(kInk, kPanelGrey);
    for (int line = 0; line < 4; ++line) {
        g_graphics.PutPaddedAt(kResultTexts[code][line], 8, 489, y + 9 * line, kFontSmall, false);
    }
}

void CRegTrendMode::DrawTuningResult() {
    g_graphics.SetColours(kInk, kPanelGrey);
    // y runs down the panel and is shared by the helpers below. One loop's block takes 57 rows:
    // five lines of 9 and a last one of 12, so a partner's block starts at row 91.
    int y = GetTop() + 34;
    const auto line = [&](const char* label, int width) {
        g_graphics.PutPaddedAt(label, width, 489, y, kFontSmall, false);
    };
    const auto value = [&](float v) { g_graphics.PutFloat(v, 5, v < 0.0f, false, kFontSmall, false); };
    for (int k = 0; k < (HasCascadePartner() ? 2 : 1); ++k) {
        const CBaseControl* loop = k == 0 ? Loop() : Partner();
        const TuningProposal& p = k == 0 ? proposal_ : partnerProposal_;
        line(kLoopLabel.c_str(), 4);
        g_graphics.PutNumber2(static_cast<int>(loop->GetNumber()) + 1, kFontSmall, false);
        y += 9;
        line(kItemA.c_str(), 2);
        value(p.a);
        y += 9;
        line(kItemB.c_str(), 2);
        value(p.b);
        y += 9;
        line(kItemC.c_str(), 2);
        value(p.c);
        y += 9;
        line(kItemD.c_str(), 2);
        // A derivative is proposed for the shown loop only, and only if it is enabled there; the
        // partner's line shows dashes.
        if (k == 0 && loop->IsDerivativeEnabled()) value(p.d);
        else g_graphics.PutCharRepeated('-', 6, kFontSmall, false);
        y += 9;
        line(kFilterShort.c_str(), 2);
        if (loop->GetFilterTime() == 0) {
            g_graphics.PutPadded(kNoneText.c_str(), 3, kFontSmall, false);
        } else {
            g_graphics.PutNumber2(loop->GetFilterTime(), kFontSmall, false);
            g_graphics.PutChar(' ', kFontSmall, false);
        }
        g_graphics.PutChar(' ', kFontSmall, false);
        g_graphics.PutString(kSetShort.c_str(), kFontSmall, false);
        g_graphics.PutChar(static_cast<uint8_t>('1' + loop->GetActiveParameterSet()), kFontSmall, false);
        y += 12;
    }
    const CBaseControl* l = Loop();
    // A test that ended otherwise can still have given values, so the reason is put below them,
    // after the last block.
    if (l != nullptr && l->GetAutotuneResult() != kAutotuneSuccess) DrawResultTexts(y);
}

// ---------------------------------------------------------------------------
// Drawing

void CRegTrendMode::DrawModeGlyph() {
    const CBaseControl* l = Loop();
    if (l == nullptr) return;
    const uint8_t state = l->GetStateGlyph();
    g_graphics.SetColours(kInk, kPlotWhite);
    // State 10 is itself the character code; the other states are offset by 72, so state 1 draws
    // character 73.
    g_graphics.PutCharAt(state == 10 ? 10 : static_cast<uint8_t>(state + 72), plotRight_ - 70, GetTop() + 21,
                         kFontLarge, false);
}

void CRegTrendMode::DrawScale(bool full) {
    // The base draws first, since the glyph and the test's start line go on top of the plot.
    CTrendMode::DrawScale(full);
    const CBaseControl* l = Loop();
    if (l == nullptr) return;
    DrawModeGlyph();
    // The moment the test began, while it runs.
    if (l->IsAutotuning()) {
        // Both times are in tenths of a second here, and 5 times the half-second period is one
        // plot column in the same unit. With a period of 2, one second per column, 600 tenths
        // after the start the line stands 60 columns left of the right edge.
        const int32_t elapsed = static_cast<int32_t>(GetFirmwareTick() / 10 - l->GetAutotuneState().startTick);
        const int d = elapsed / (5 * GetHalfSecondPeriod());
        // Once the start has moved out past the left edge, no line is drawn.
        if (d >= 0 && d < GetPlotWidth()) g_graphics.DrawVLine(plotRight_ - d, plotTop_, plotBottom_, kInk, true);
    }
}

// Draws the bars for the group of pens that begins at firstPen: process value, then setpoint, then
// output. A missing or hidden first pen leaves the whole panel undrawn, since the scale comes from
// it.
void CRegTrendMode::DrawBarPanel(int x, int firstPen) {
    const int height = IsHalf() ? 210 : 444;
    const int top = GetTop() + 13;
    const int bottom = top + height - 1;
    const CDispTrend* pv = GetItem(firstPen);
    if (pv == nullptr || firstPen >= GetPenCount() || !pv->IsShown()) return;
    const float low = pv->GetScaleLow(), high = pv->GetScaleHigh();

    // The process value's bar and its scale.
    const int level = static_cast<int>(Fraction(pv->HasValidSource() ? pv->ReadSourceValue() : low, low, high) * height);
    g_graphics.FillRect(x + 6, top, x + 21, bottom - level, kPanelGrey, true);
    // The level is a number of rows: half of 210 colours 105 rows and the grey part above ends
    // just before them. Painting both parts each time makes the bar shrink as well as grow.
    if (level > 0) g_graphics.FillRect(x + 6, bottom - level + 1, x + 21, bottom, pv->GetColour(), true);
    // The column of the setpoint marks is cleared on each pass, so marks from earlier values
    // vanish before the new ones are drawn.
    g_graphics.FillRect(x, top, x + 5, bottom, kPanelGrey, true);
    g_graphics.DrawVLine(x + 25, top, bottom, kInk, true);
    for (int i = 0; i <= 10; ++i) {
        const int y = bottom - (height - 1) * i / 10;
        g_graphics.DrawHLine(x + 23, x + 27, y, kInk, true);
    }
    const CBaseControl* l = Loop();
    if (l == nullptr) return;
    // The second panel belongs to the partner in a cascade; with a remote setpoint source it is
    // still the same loop.
    const CBaseControl* owner = firstPen == 0 ? l : (HasCascadePartner() ? Partner() : l);

    // The setpoint and the remote setpoint beside the bar.
    const CDispTrend* sp = firstPen + 1 < GetPenCount() ? GetItem(firstPen + 1) : nullptr;
    if (sp != nullptr && sp->IsShown() && sp->IsSetpointSignal() && sp->HasValidSource()) {
        // Marks name a row rather than a count of rows, hence height - 1 where the bar uses
        // height.
        const int at = static_cast<int>(Fraction(sp->ReadSourceValue(), low, high) * (height - 1));
        DrawBarMark(x, bottom, height, at, sp->GetColour(), false);
    }
    if (firstPen == 0 && l->CanUseRemoteSetpoint()) {
        float remote = 0.0f;
        const CAbstractInput* input = GetInputObject(l->GetRemoteSetpointChannel());
        // If the channel has no input object the mark stays at the value 0.
        if (input != nullptr) remote = static_cast<float>(input->GetValue(l->GetRemoteSetpointChannel()));
        const int at = static_cast<int>(Fraction(remote, low, high) * (height - 1));
        DrawBarMark(x, bottom, height, at, kProgrammeColour, false);
    }

    // The output bar with its limits and the valve's ends.
    const CDispTrend* out = firstPen + 2 < GetPenCount() ? GetItem(firstPen + 2) : nullptr;
    if (out == nullptr || !out->IsShown() || !out->IsOutputSignal()) return;
    int status = 0;
    const float actuator = owner->GetActuatorValue(status);
    // Below status 2 the actuator value is not used and the bar is drawn empty.
    const int outLevel = status >= 2 ? static_cast<int>(Fraction(actuator, 0.0f, 100.0f) * height) : 0;
    g_graphics.FillRect(x + 29, top, x + 35, bottom - outLevel, kPanelGrey, true);
    if (outLevel > 0) g_graphics.FillRect(x + 29, bottom - outLevel + 1, x + 35, bottom, kOutputColour, true);
    g_graphics.FillRect(x + 36, top, x + 41, bottom, kPanelGrey, true);
    const LoopConfig* c = owner->GetConfig();
    for (const float limit : {c->GetOutputLow(), c->GetOutputHigh()}) {
        // A limit at 0 or 100 restricts nothing and gets no mark.
        if (limit > 0.0f && limit < 100.0f)
            DrawBarMark(x + 36, bottom, height, static_cast<int>(limit / 100.0f * (height - 1)), kOutputColour, true);
    }
    if (owner->IsStepController()) {
        g_graphics.SetColours(kInk, kPanelGrey);
        if (owner->IsValveAtLowerEnd()) g_graphics.PutCharAt(kCodeValveLowerEnd, x + 29, bottom - 8, kFontSmall, true);
        if (owner->IsValveAtUpperEnd()) g_graphics.PutCharAt(kCodeValveUpperEnd, x + 29, top, kFontSmall, true);
        float position = 0.0f;
        // The manual target is marked only if the valve's position can be read, which the result 2
        // reports.
        if (owner->GetMode() == kLoopManual && owner->ReadValvePosition(position) == 2) {
            const int at = static_cast<int>(Fraction(owner->GetManualTarget(), 0.0f, 100.0f) * (height - 1));
            DrawBarMark(x + 36, bottom, height, at, kInk, true);
        }
    }
}

void CRegTrendMode::DrawValues(bool full) {
    CBaseControl* l = Loop();
    if (l == nullptr) return;
    DrawModeGlyph();
    switch (subMode_) {
    case kParameters:
    case kAutotuneSetup:
        for (int i = 0; i < itemCount_; ++i) DrawItem(i);
        break;
    case kOperation:
        DrawBarPanel(497, 0);
        // The second panel stands for the partner or the remote source; GetPlotWidth has kept its
        // columns free under the same conditions.
        if (GetPenCount() > 3 || l->HasInputSetpointSource()) DrawBarPanel(474, 3);
        break;
    case kAutotuneRun:
        g_graphics.SetColours(kInk, kPanelGrey);
        g_graphics.PutStringAt(kTestLabel.c_str(), 489, GetTop() + 16, kFontSmall);
        g_graphics.SetCursor(489, GetTop() + 25);
        PutClock(l->GetAutotuneSeconds(), kFontSmall);
        break;
    default:
        break;
    }
    const int y0 = BoxTop();
    if (HasProgrammeBox()) DrawProgrammeBox(y0);
    DrawPartnerBox(y0);
    CTrendMode::DrawValues(full);
    // Signals the operator sets by hand carry a small box.
    if (subMode_ == kOperation) {
        // In a remote setpoint setup there are fewer values than pens, and the boxes go with the
        // values.
        for (int j = 0; j < std::min(GetValuePenCount(), GetPenCount()); ++j) {
            const CDispTrend* pen = GetItem(j);
            if (pen == nullptr || !pen->IsShown()) continue;
            // Under the mark column, clear of the value.
            const int y = GetLegendRowY(j) + 17 + (GetLegendRowHeight() >= 50 ? 21 : 11);
            // For a signal the operator cannot set, the same square is filled in the pen's own
            // colour, which paints over a box from an earlier state.
            const unsigned colour = pen->IsOperatorAdjustable() ? pen->GetTextColour() : pen->GetColour();
            g_graphics.FillRect(545, y, 550, y + 5, colour, true);
        }
    }
}

// Just under three legend rows. The programme box appears with exactly three pens, whose rows are
// 50 high, so it starts 177 rows below the top.
int CRegTrendMode::BoxTop() const { return GetTop() + 3 * GetLegendRowHeight() + 27; }

bool CRegTrendMode::HasProgrammeBox() const {
    const CBaseControl* l = Loop();
    // Below the three pens' rows: a loop with partner rows has no room.
    return l != nullptr && GetPenCount() == 3 && (l->IsRemoteSourceProfile() || l->IsCycleSourceProfile());
}

void CRegTrendMode::DrawPartnerBox(int) {
    const CBaseControl* l = Loop();
    // Five or six pens: only then does pen 4 have a row and the gap above it exist.
    if (l == nullptr || GetPenCount() <= 4) return;
    // The gap between pen 3's row and pen 4's holds the partner's or the
    // remote source's present value.
    const int y = GetLegendRowY(4) - 18;
    const bool cascade = HasCascadePartner();
    const unsigned colour = cascade ? kCascadeColour : kInk;
    g_graphics.FillRect(540, y, 639, y + 16, colour, true);
    g_graphics.SetColours(kPlotWhite, colour);
    g_graphics.PutStringAt((cascade ? kCascadeCaption : kRemoteBoxCaption).c_str(), 542, y + 4, kFontSmall);
    float value = 0.0f;
    if (cascade) {
        value = Partner()->GetOutputValue();
    } else {
        const CChannelRef ref = l->GetRemoteSetpointChannel();
        const CAbstractInput* input = GetInputObject(ref);
        if (input != nullptr) value = static_cast<float>(input->GetValue(ref));
    }
    g_graphics.PutFloatAt(value, 6, true, false, 584, y + 4, kFontSmall, false);
}

// Called only when HasProgrammeBox holds, which is why the loop is used without a test.
// DrawSidePanel has painted the box and its captions; here just the changing parts are refreshed.
void CRegTrendMode::DrawProgrammeBox(int y0) {
    const CBaseControl* l = Loop();
    const CChannelRef ref = l->GetRemoteSetpointChannel();
    const CAbstractInput* input = GetInputObject(ref);
    const CTaskEval* profile = nullptr;
    // Only an input of the profile type is an object of this class, so the type code is tested
    // before the cast.
    if (input != nullptr && input->GetTypeCode() == kTypeProfile) profile = static_cast<const CTaskEval*>(input);
    g_graphics.SetColours(kPlotWhite, kProgrammeColour);
    g_graphics.SetCursor(544, y0 + 30);
    if (profile != nullptr && l->GetMode() == kLoopRemote) {
        PutClock(static_cast<int>(profile->GetElapsed() / 10), kFontSmall);
        g_graphics.PutString(" ", kFontSmall, false);
        g_graphics.PutString(kStepCaption.c_str(), kFontSmall, false);
        // Points count from 0 inside and from 1 on the screen; 00 says that no point has been
        // reached.
        g_graphics.PutNumber2(profile->GetPointIndex() == CTaskEval::kNoPoint ? 0 : profile->GetPointIndex() + 1,
                              kFontSmall, false);
    } else {
        // The dashes cover the 13 cells of clock, blank, caption and step number, so nothing of
        // them remains when the programme stops.
        g_graphics.PutCharRepeated('-', 14, kFontSmall, false);
    }
    // The progress line in the profile drawing, which only a full screen has.
    if (IsHalf() || profile == nullptr || programmeTime_ <= 0) return;
    // Elapsed time comes in tenths of a second, the total in seconds. Halfway through a 3600 s
    // programme gives 94 * 1800 / 3600 = 47, so column 588. The 64-bit product cannot overflow for
    // long times, and the cap holds the line in the drawing afterwards.
    const int position =
        static_cast<int>(std::min<int64_t>(94, int64_t{94} * (profile->GetElapsed() / 10) / programmeTime_));
    const int x = 541 + position;
    // The old line is wiped only if it has moved, and programmeMark_ remembers the column for the
    // next pass.
    if (programmeMark_ >= 0 && programmeMark_ != x)
        g_graphics.DrawVLine(programmeMark_, y0 + 82, y0 + 228, kPlotWhite, true);
    g_graphics.DrawVLine(x, y0 + 82, y0 + 228, kProgressColour, true);
    programmeMark_ = x;
}

// Draws the target values over time as joined lines. It relies on programmeTime_, which
// DrawSidePanel has just summed from the same points, so that the last point lands on column 635.
void CRegTrendMode::DrawProfile(int y0) {
    const CBaseControl* l = Loop();
    const CChannelRef ref = l->GetRemoteSetpointChannel();
    if (ref.GetGroup() != kCalculatedGroup) return;
    const EvalConfig* config = GetEvalConfig(ref.GetNumber());
    if (config == nullptr) return;
    const float low = l->GetPvLow(), high = l->GetPvHigh();
    const float range = high - low;
    // Both values are divisors below; an empty or broken range leaves the drawing blank.
    if (!(range > 0.0f) || programmeTime_ <= 0) return;
    // The drawing's band: rows y0 + 81 (the range high) to y0 + 229.
    constexpr float kBand = 148.0f;
    const int base = y0 + 229;
    // The loop's measuring range is spread over 148 rows. With a range of 0 to 200, the value 50
    // lies 50 * 148 / 200 = 37 rows above the base.
    const auto yOf = [&](float v) { return static_cast<float>(base) - (v - low) * kBand / range; };
    float previousX = 540.0f;
    float previousY = yOf(config->GetInitialValue());
    uint32_t cumulative = 0;
    // The last point is included, and the second condition stops a configuration with too large an
    // index from reading past the points.
    for (unsigned i = 0; i <= config->GetLastPointIndex() && i < EvalConfig::kProfilePointCount; ++i) {
        const ProfilePoint point = config->GetProfilePoint(i);
        cumulative += point.GetSeconds();
        const float x = 541.0f + 94.0f * static_cast<float>(cumulative) / static_cast<float>(programmeTime_);
        const float y = yOf(point.target);
        float x0 = previousX, y0c = previousY, x1 = x, y1 = y;
        const float top = static_cast<float>(base) - kBand, bottom = static_cast<float>(base);
        // A segment with both ends above or both below the band is left out, as is one with an end
        // that is not a number.
        const bool visible = Finite(y0c) && Finite(y1) && !((y0c < top && y1 < top) || (y0c > bottom && y1 > bottom));
        if (visible) {
            // Cut at the band's edges.
            const auto cut = [&](float& xa, float& ya, float xb, float yb) {
                const float edge = ya < top ? top : bottom;
                // The outside end slides along the segment until it meets the edge, so the slope
                // is kept. The test avoids a division by zero for a level segment.
                if (yb != ya) xa = xa + (xb - xa) * (edge - ya) / (yb - ya);
                ya = edge;
            };
            if (y0c < top || y0c > bottom) cut(x0, y0c, x1, y1);
            // The first end has been cut by now, but it still lies on the same line, so the second
            // cut comes out the same.
            if (y1 < top || y1 > bottom) cut(x1, y1, x0, y0c);
            g_graphics.DrawLine(static_cast<int>(x0), static_cast<int>(y0c), static_cast<int>(x1), static_cast<int>(y1),
                                kInk, true);
        }
        // The uncut point starts the next segment; a cut one would bend the curve.
        previousX = x;
        previousY = y;
    }
}

void CRegTrendMode::DrawKeyHelp() {
    // The block is wiped first, as the texts differ in number and length between sub-modes.
    g_graphics.FillRect(540, 444, 639, 479, kPanelGrey, true);
    g_graphics.SetColours(kInk, kPanelGrey);
    const char* lines[4] = {};
    switch (subMode_) {
    case kOperation:
        lines[0] = kHelpOperation1.c_str();
        lines[1] = kHelpOperation2.c_str();
        lines[2] = kHelpOperation3.c_str();
        break;
    case kParameters:
    case kAutotuneSetup:
        lines[0] = kHelpList1.c_str();
        lines[1] = kHelpList2.c_str();
        lines[2] = kHelpList3.c_str();
        lines[3] = kHelpList4.c_str();
        break;
    default:
        lines[0] = kHelpList1.c_str();
        lines[1] = kHelpRun2.c_str();
        break;
    }
    for (int i = 0; i < 4; ++i) {
        if (lines[i] != nullptr) g_graphics.PutStringAt(lines[i], 542, 446 + 8 * i, kFontSmall);
    }
}

void CRegTrendMode::DrawSidePanel(int from) {
    CBaseControl* l = Loop();
    // Without a loop just the notice is drawn, and the base's panel is skipped as well.
    if (l == nullptr) {
        g_graphics.SetColours(kInk, kPanelGrey);
        g_graphics.PutStringAt(kNoLoopText.c_str(), 60, GetTop() + 40, kFontMedium);
        return;
    }
    // The screen follows the loop's test, whoever started or ended it: the
    // next pass draws it anew in the other sub-mode.
    const bool autotuning = l->IsAutotuning();
    if (autotuning != (subMode_ == kAutotuneRun)) {
        // The plot's width differs between the sub-modes, so its right edge is set again here
        // before the redraw is requested.
        selectedItem_ = 0;
        subMode_ = autotuning ? kAutotuneRun : kOperation;
        plotRight_ = GetPlotWidth() + 29;
        g_displayManager.RequestFullRedraw();
    }
    if (!IsHalf()) DrawKeyHelp();
    g_graphics.SetColours(kInk, kPanelGrey);
    if (subMode_ == kParameters) {
        for (int i = 0; i < itemCount_; ++i) {
            // The item number, less six, picks the label from whichever extra list applies, by the
            // same choice as in ItemValue.
            const char* label = i < kItemsPlain ? kPlainLabels[i]
                                                : (HasCascadePartner() ? kCascadeLabels : kNonlinearLabels)[i - kItemsPlain];
            g_graphics.PutPaddedAt(label, 6, 502, GetItemY(i) - 9, kFontSmall, false);
        }
    } else if (subMode_ == kAutotuneSetup) {
        g_graphics.PutStringAt(kStepLabel.c_str(), 502, GetItemY(0) - 9, kFontSmall);
        g_graphics.PutStringAt(kLimitLabel.c_str(), 502, GetItemY(1) - 9, kFontSmall);
        g_graphics.PutStringAt(kHoursLabel.c_str(), 521, GetItemY(1), kFontSmall);
        g_graphics.PutStringAt(kMinutesLabel.c_str(), 521, GetItemY(2), kFontSmall);
        g_graphics.PutStringAt(kSecondsLabel.c_str(), 521, GetItemY(3), kFontSmall);
    } else if (subMode_ == kAutotuneRun && l->IsAutotuneDone()) {
        // The proposal is computed whenever the finished test is drawn. This also sets the flag
        // that the soft key's label and the apply key depend on.
        if (ComputeTuning()) DrawTuningResult();
        else DrawResultTexts(GetTop() + 34);
    }
    DrawItem(selectedItem_);
    if (HasProgrammeBox()) {
        const int y0 = BoxTop();
        g_graphics.FillRect(540, y0, 639, y0 + 54, kProgrammeColour, true);
        g_graphics.SetColours(kPlotWhite, kProgrammeColour);
        g_graphics.PutStringAt(kProgrammeTitle.c_str(), 544, y0 + 3, kFontSmall);
        uint32_t total = 0;
        const CChannelRef ref = l->GetRemoteSetpointChannel();
        const EvalConfig* config = ref.GetGroup() == kCalculatedGroup ? GetEvalConfig(ref.GetNumber()) : nullptr;
        if (config != nullptr) {
            for (unsigned i = 0; i <= config->GetLastPointIndex() && i < EvalConfig::kProfilePointCount; ++i)
                total += config->GetProfilePoint(i).GetSeconds();
        }
        // Kept at 1 or more because it is a divisor in the progress line and the profile. The
        // clock below still shows the true total, which may be 0.
        programmeTime_ = total > 0 ? static_cast<int32_t>(total) : 1;
        g_graphics.SetCursor(544, y0 + 12);
        PutClock(static_cast<int>(total), kFontSmall);
        g_graphics.PutStringAt(l->GetMode() == kLoopRemote ? kRemoteCaption.c_str() : kInitialCaption.c_str(), 544,
                               y0 + 21, kFontSmall);
        // Printed where the caption has left the cursor, and only while the programme is not
        // controlling the setpoint.
        if (config != nullptr && l->GetMode() != kLoopRemote) {
            g_graphics.PutFloat(config->GetInitialValue(), 5, true, false, kFontSmall, false);
        }
        // The drawing is about to be painted anew. An old column kept here would make
        // DrawProgrammeBox wipe a line out of the fresh curve.
        programmeMark_ = -1;
        // The profile drawing under the box, which only a full screen has room for.
        if (!IsHalf()) {
            g_graphics.FillRect(541, y0 + 81, 636, y0 + 229, kPlotWhite, true);
            g_graphics.DrawRect(540, y0 + 80, 637, y0 + 230, kProgrammeColour, true);
            g_graphics.SetColours(kInk, kPanelGrey);
            g_graphics.PutStringAt("100%", 541, y0 + 72, kFontSmall);
            g_graphics.PutStringAt("0", 541, y0 + 232, kFontSmall);
            g_graphics.SetCursor(590, y0 + 232);
            PutClock(static_cast<int>(total), kFontSmall);
            // Comes after the white area has been filled, which would otherwise cover the curve.
            DrawProfile(y0);
        }
    }
    CTrendMode::DrawSidePanel(from);
}
