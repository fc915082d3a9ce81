/*
 * Runs the settings modes, where one object out of a numbered set is edited on a screen built for
 * it. Enter stores the index, lets StepObject(3) validate it, has CreateScreen build the screen
 * and selects its first row. Keys go to the screen first; it may leave a pending action, which the
 * mode carries out once the screen's OnKey has returned, and certain keys it hands back step to
 * another object. Derived modes change the walk, the screen built or the number of objects.
 * CProgCheckMode stands apart and draws its table of live values itself.
 */
#include "display/settings_modes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/flags.h"
#include "core/state_reset.h"
#include "core/general_settings.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/keypad.h"
#include "core/measurement_archive.h"
#include "core/outputs.h"
#include "core/pulse_outputs.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/cycle_settings_screen.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "display/input_settings_screens.h"
#include "display/loop_settings_screens.h"
#include "display/archive_settings_screens.h"
#include "display/common_settings_screen.h"
#include "display/evaluated_settings_screens.h"
#include "display/group_settings_screens.h"
#include "display/network_settings_screens.h"
#include "display/menus.h"
#include "display/mode_factory.h"
#include "display/output_settings_screens.h"
#include "display/settings_categories.h"

// Participant 0-11 of the cycle program being edited; CProgCycleMode::Enter puts it back to 0.
uint8_t g_cycleParticipantIndex = 0;
// Step 0-2 of the current output test. It is kept outside the check mode, whose Enter applies it
// again.
uint8_t g_outputTestStep = 0;
// Set back to 0 whenever CProgOutMode builds its screen, which includes a rebuild after a commit.
uint16_t g_outputConditionPages[2] = {};

namespace {

const StateReset kStateReset([] {
    g_cycleParticipantIndex = 0;
    g_outputTestStep = 0;
    Renew(g_outputConditionPages);
});

// Tries of the input walk: every other reference of the channel space once.
constexpr int kInputWalkTries = 340;
constexpr int kCycleParticipantCount = 12;

// A reference one channel back; before {0, 0} the invalid group 17, and
// from an invalid reference the last network channel, so the walk wraps
// round all groups.
CChannelRef StepBack(CChannelRef ref) {
    if (!ref.IsValid()) return CChannelRef(kExternalGroup, 127);
    if (ref.GetNumber() > 0) return CChannelRef(ref.GetGroup(), ref.GetNumber() - 1);
    if (ref.GetGroup() == 0) return CChannelRef(kOutputGroup, 0);
    // Built only to ask the size of the group before: from {2, 0} the walk goes to the last number
    // of group 1.
    const CChannelRef before(ref.GetGroup() - 1, 0);
    return CChannelRef(ref.GetGroup() - 1, before.GetGroupSize() - 1);
}

// Asked without the switched-on test, so that a switched-off input can still be reached and
// edited.
bool IsInputWithType(const CChannelRef& ref) {
    return ref.IsValid() && ref.IsMeasured() && GetChannelInputType(ref, false, false) != 0;
}

// Loops without a settings screen of their own.
bool IsLoopHidden(int n) {
    // The range test comes before the casts, which would turn a negative index into a huge loop
    // number.
    return n >= 0 && n < 8 && (IsCascadeOuterLoop(static_cast<unsigned>(n)) ||
                               IsRemoteSetpointAuxiliary(static_cast<unsigned>(n)));
}

// ---------------------------------------------------------------------------
// I/O check page texts

constexpr auto kCheckTitle = "Проверка входов и выходов"_dt;
constexpr auto kColumnChannel = "Канал"_dt;
constexpr auto kColumnTag = "Тег"_dt;
constexpr auto kColumnUnit = "Ед."_dt;
constexpr auto kColumnValue = "Значение"_dt;
constexpr auto kGroupHeading = "Модуль "_dt;
constexpr auto kColdJunction = "Холодный спай:"_dt;
constexpr auto kMilliamperes = "мА"_dt;
constexpr auto kPressureUnit = "кПа"_dt;

constexpr auto kTestRow1 = "Тест"_dt;
constexpr auto kTestRow2 = "тока"_dt;
constexpr auto kPreviousGroupRow1 = "Пред"_dt;
constexpr auto kPreviousGroupRow2 = "мод."_dt;
constexpr auto kNextGroupRow1 = "След"_dt;
constexpr auto kNextGroupRow2 = "мод."_dt;
// The text sits in rows 1 and 2, the other rows are null. GetSoftKeyLabel hands out the array
// itself, so it has to outlive the call.
const char* const kTestLabel[kSoftKeyRows] = {nullptr, kTestRow1.c_str(), kTestRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kPreviousGroupLabel[kSoftKeyRows] = {nullptr, kPreviousGroupRow1.c_str(), kPreviousGroupRow2.c_str(),
                                                       nullptr, nullptr,                    nullptr};
const char* const kNextGroupLabel[kSoftKeyRows] = {nullptr, kNextGroupRow1.c_str(), kNextGroupRow2.c_str(),
                                                   nullptr, nullptr,                nullptr};

// Line n of the table lies at 80 + 24 * n. Channel 7 comes to 248, which still leaves room for the
// cold junction line at 276.
constexpr int kCheckFirstLine = 80;
constexpr int kCheckLinePitch = 24;
constexpr int kCheckValueX = 323;

// A value with one decimal, right-aligned in width characters (font 1).
void PutOneDecimal(double value, int width) {
    // Keeps the number within the buffers below: under 1e9 the whole part has at most ten digits
    // even after rounding up, which fits digits and, with sign, point and decimal, also text.
    if (!std::isfinite(value) || std::fabs(value) >= 1e9) {
        g_graphics.PutCharRepeated('*', width, kFontMedium, false);
        return;
    }
    // Rounding happens once, on the tenths, so that a carry reaches the whole part: 9.96 becomes
    // 100 tenths and prints as 10.0.
    const long long tenths = std::llround(std::fabs(value) * 10.0);
    char text[16] = {};
    int n = 0;
    char digits[12] = {};
    int d = 0;
    // Digits come out lowest first and are turned round below. The d == 0 test forces one pass, so
    // that 0.4 keeps its leading zero.
    for (long long whole = tenths / 10; d == 0 || whole > 0; whole /= 10) digits[d++] = static_cast<char>('0' + whole % 10);
    // The sign depends on the rounded number: -0.04 gives 0 tenths and prints as 0.0, not -0.0.
    if (value < 0 && tenths != 0) text[n++] = '-';
    while (d > 0) text[n++] = digits[--d];
    text[n++] = '.';
    text[n++] = static_cast<char>('0' + tenths % 10);
    // A short text is filled up on the left; one wider than the field is printed whole and runs
    // past it.
    if (n < width) g_graphics.PutSpaces(width - n, kFontMedium);
    g_graphics.PutString(text, kFontMedium, false);
}

}  // namespace

// Outputs 0-4 are module 0, then come three modules of ten (5-34), and from 35 on modules of
// twenty: output 17 gives 1 + 12 / 10 = 2, output 60 gives 4 + 25 / 20 = 5.
int GetOutputModuleIndex(int n) {
    if (n < 5) return 0;
    if (n < 35) return 1 + (n - 5) / 10;
    return 4 + (n - 35) / 20;
}

// ---------------------------------------------------------------------------
// CProgMode

void CProgMode::ClearArea() { g_graphics.FillRect(27, 9, 639, 479, kColourNearBlack, true); }

void CProgMode::Draw(bool full, bool clear) {
    // A partial draw request is ignored, as is one that comes before a screen exists.
    if (!full || screen_ == nullptr) return;
    // The area is drawn anew: an open editor's table goes and comes back.
    screen_->HideEditorTable();
    if (clear) ClearArea();
    screen_->Draw(full);
}

// A negative index keeps the present object, which is how RunPendingAction enters again. The order
// matters: validation in a derived mode may move the index to another object, and CreateScreen
// picks the screen from the outcome.
void CProgMode::Enter(int index) {
    // The new object is stored first, so that it is the one validated and shown.
    if (index >= 0) index_ = index;
    pendingAction_ = 0;
    StepObject(3);
    CreateScreen();
    if (screen_ != nullptr) screen_->SelectFirst();
}

void CProgMode::StepObject(int direction) {
    const int n = GetObjectCount();
    if (n <= 0) return;
    // Validation keeps the object: after a group count shrank the screen
    // still edits that group until a step brings the index into the range.
    if (direction != 1 && direction != 2) return;
    // Wraps at both ends: with 8 objects, forward from 7 gives 0 and back from 0 gives 7. A
    // negative index is raised to 0 first, since the cast would make it a huge number.
    index_ = static_cast<int32_t>(StepWrapped(static_cast<uint32_t>(std::max<int32_t>(index_, 0)),
                                              static_cast<uint32_t>(direction), 0, static_cast<uint32_t>(n - 1)));
}

// Called after the screen's own method has returned, because CreateScreen replaces the very object
// that asked for the action. The action is cleared before it is carried out, so it runs once.
void CProgMode::RunPendingAction() {
    const uint8_t action = pendingAction_;
    pendingAction_ = 0;
    if (action == kCommitEnterAgain) {
        ClearArea();
        Enter(-1);
        if (screen_ != nullptr) screen_->Draw(false);
    } else if (action == kCommitRebuild) {
        ClearArea();
        // Read before CreateScreen replaces the screen, so that the new one opens on the same row.
        // Entering again goes to the first row instead.
        const int row = screen_ != nullptr ? screen_->GetCurrentRow() : 255;
        CreateScreen();
        if (screen_ != nullptr) {
            screen_->SetCurrentRow(row);
            screen_->Draw(false);
        }
    }
}

int CProgMode::OnKey(int key) {
    if (screen_ == nullptr) return key;
    // The order is screen, pending action, object step, so a commit made by this key takes effect
    // before the index moves. Only soft keys 2 and 3 are taken here; others go back to the caller,
    // and derived modes rely on that for soft key 1.
    const int result = screen_->OnKey(key);
    RunPendingAction();
    if ((result == kKeySoft2 || result == kKeySoft3) && GetObjectCount() != 0) {
        StepObject(result == kKeySoft2 ? 1 : 2);
        Enter(index_);
        g_displayManager.RedrawMode(true, true);
        return kKeyUsed;
    }
    return result;
}

SoftKeyLabel CProgMode::GetSoftKeyLabel(int i) {
    if (i < 3) return CShowMode::GetSoftKeyLabel(i);
    // The screen counts its labels from 0, so label 4 of the mode is label 1 of the screen.
    return screen_ != nullptr ? screen_->GetSoftKeyLabel(i - 3) : nullptr;
}

void CProgMode::OnMenuResult(int choice) {
    if (screen_ == nullptr) return;
    screen_->OnMenuResult(choice);
    // A menu choice can leave a pending action just as a key can.
    RunPendingAction();
}

const char* CProgMode::GetTitle() const {
    return screen_ != nullptr ? screen_->GetTitle() : GetModeTitle(GetModeId());
}

// ---------------------------------------------------------------------------
// Inputs

void CProgInpMode::StepObject(int direction) {
    // Walks over channel references, since inputs with a type need not lie next to each other.
    // Direction 1 goes back and 2 forward; 3 tests the present input first and goes forward only
    // if that has no type. When the tries run out without a match, index 0 is taken.
    CChannelRef ref = CChannelRef::FromFlatIndex(index_);
    for (int tries = 0; tries < kInputWalkTries; ++tries) {
        if (direction == 1) ref = StepBack(ref);
        else if (direction == 2 || tries > 0) ref.Next();
        if (IsInputWithType(ref)) {
            index_ = ref.GetFlatIndex();
            return;
        }
    }
    index_ = 0;
}

void CProgInpMode::CreateScreen() {
    const CChannelRef ref = CChannelRef::FromFlatIndex(index_);
    // Uses the same arguments as the walk, so a switched-off input still gets the screen of its
    // type.
    switch (GetChannelInputType(ref, false, false)) {
    case kInputDiscrete:
    case kInputCurrentAsDiscrete: BuildScreen<CInpDScreen>(); break;
    case kInputDiscreteBypassed: BuildScreen<CInpDDgScreen>(); break;
    case kInputThermo: BuildScreen<CInpTCScreen>(); break;
    case kInputPneumo: BuildScreen<CInpPScreen>(); break;
    case kInputResist: BuildScreen<CInpTRScreen>(); break;
    case kInputDigital: BuildScreen<CInpDgScreen>(); break;
    case kInputPulse: BuildScreen<CInpIScreen>(); break;
    case kInputVoltage: BuildScreen<CInpVScreen>(); break;
    case kInputCurrent: BuildScreen<CInpCScreen>(); break;
    default: BuildScreen<CInpEmptyScreen>(); break;
    }
}

int CProgInpMode::OnKey(int key) {
    const int result = CProgMode::OnKey(key);
    if (result != kKeySoft1) return result;
    // The first input of the next module.
    const uint32_t module = CChannelRef::FromFlatIndex(index_).GetModuleCode();
    // Steps input by input until the module code changes. The limit ends the loop when the inputs
    // with a type all share one module; the input reached by then is opened.
    for (int i = 0; i < 16; ++i) {
        StepObject(2);
        if (CChannelRef::FromFlatIndex(index_).GetModuleCode() != module) break;
    }
    Enter(index_);
    g_displayManager.RedrawMode(true, true);
    return kKeyUsed;
}

// ---------------------------------------------------------------------------
// Outputs

void CProgOutMode::CreateScreen() {
    // The pages belong to the output shown before, so a new screen starts on the first page of
    // both.
    g_outputConditionPages[0] = 0;
    g_outputConditionPages[1] = 0;
    BuildScreen<CProgOutScr>();
}

int CProgOutMode::OnKey(int key) {
    const int result = CProgMode::OnKey(key);
    if (result == kKeySoft1) {
        // The first output of the next output module.
        const int module = GetOutputModuleIndex(index_);
        // StepObject wraps, so the last module leads back to the first. The object count limits
        // the walk to one round.
        for (int i = 0; i < GetObjectCount() && GetOutputModuleIndex(index_) == module; ++i) StepObject(2);
        Enter(index_);
        g_displayManager.RedrawMode(true, true);
        return kKeyUsed;
    }
    // Read from the keypad and not from result, so it does not matter what the screen made of the
    // key.
    if (g_keypad.IsLongPress(3, kKeySoft4)) {
        // A long press of context key 4 clears the output's conditions.
        if (OutputConfig* config = GetOutputConfig(static_cast<unsigned>(index_))) {
            auto* bytes = reinterpret_cast<uint8_t*>(config);
            // Clears from the on-condition to the end of the record and keeps the fields in front
            // of it. A field added to OutputConfig behind that offset would be wiped as well.
            std::memset(bytes + OutputConfig::kOnConditionOffset, 0,
                        sizeof(OutputConfig) - OutputConfig::kOnConditionOffset);
            // The record was written directly, past the screen's rows, so the change has to be
            // flagged here.
            SetStatus(g_configStatus, kConfigChanged);
        }
        g_displayManager.RedrawMode(true, true);
        return kKeyUsed;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Loops

void CProgControlMode::StepObject(int direction) {
    // Validation leaves a visible loop alone; a hidden one is left by walking forward.
    if (direction == 3) {
        CProgMode::StepObject(3);
        if (!IsLoopHidden(index_)) return;
        direction = 2;
    }
    CProgMode::StepObject(direction);
    // Goes on in the same direction past hidden loops: with loop 2 hidden, a step forward from 1
    // ends on 3 and a step back from 3 ends on 1. The count ends the walk when all loops are
    // hidden.
    for (int i = 0; i < GetObjectCount() && IsLoopHidden(index_); ++i) CProgMode::StepObject(direction);
}

// ---------------------------------------------------------------------------
// Cycle programs

void CProgCycleMode::Enter(int index) {
    // Reset before the base class builds the screen, so that the new program opens on its first
    // participant.
    g_cycleParticipantIndex = 0;
    CProgMode::Enter(index);
}

// Does not go through CProgMode::OnKey, because the keys are shared out differently: soft keys 1
// and 2 step the program, 3 and 4 the participant within it.
int CProgCycleMode::OnKey(int key) {
    CProgScreen* screen = GetScreen();
    if (screen == nullptr) return key;
    const int result = screen->OnKey(key);
    RunPendingAction();
    // The pending action may have built a new screen, so the pointer taken above may no longer
    // hold.
    screen = GetScreen();
    switch (result) {
    case kKeySoft1:
    case kKeySoft2:
        // Drawn while the index still names the old program; StepObject moves it on the next line.
        screen->DrawItem(screen->GetCurrentRow(), false, true, false);
        StepObject(result == kKeySoft1 ? 1 : 2);
        Enter(index_);
        GetScreen()->Draw(true);
        return kKeyUsed;
    case kKeySoft3:
    case kKeySoft4:
        // The range test protects the table access. For a program that is not enabled the key goes
        // back unused and the participant stays.
        if (index_ < 0 || index_ >= static_cast<int>(kCycleProgramCount) || !g_cyclePrograms[index_].IsEnabled())
            return result;
        screen->DrawItem(screen->GetCurrentRow(), false, true, false);
        // Wraps within 0-11, so forward from 11 gives 0. The screen object stays and only
        // reselects its row, whereas a program step builds a new one.
        g_cycleParticipantIndex = static_cast<uint8_t>(
            StepWrapped(g_cycleParticipantIndex, result == kKeySoft3 ? 1 : 2, 0, kCycleParticipantCount - 1));
        screen->ReselectCurrent();
        screen->Draw(true);
        return kKeyUsed;
    default: return result;
    }
}

// ---------------------------------------------------------------------------
// Current outputs, event timers, loops and cycle programs.

void CProgAnalogOutMode::CreateScreen() { BuildScreen<CProgAnalogOutScr>(); }
void CProgTimerMode::CreateScreen() { BuildScreen<CProgTimerScr>(); }
void CProgControlMode::CreateScreen() { BuildScreen<CProgControl>(); }
void CProgCycleMode::CreateScreen() { BuildScreen<CProgCycleScr>(); }

// ---------------------------------------------------------------------------
// Evaluated channels, network channels, archive channels, the general and
// network settings and the display groups.

void CProgEvalMode::CreateScreen() {
    // A negative index turns into a huge unsigned number and, like an index past the table, gets
    // the formula kind and thus CCntFScreen.
    const unsigned n = static_cast<unsigned>(index_);
    switch (n < kEvalConfigCount ? g_evalConfigs[n].GetKind() : uint8_t{EvalConfig::kFormula}) {
    case EvalConfig::kProfile: BuildScreen<CCntTScreen>(); break;
    case EvalConfig::kTable: BuildScreen<CCntTblScreen>(); break;
    default: BuildScreen<CCntFScreen>(); break;
    }
}
void CProgExtChanMode::CreateScreen() { BuildScreen<CProgOuterChannelScr>(); }
void CProgTrendMode::CreateScreen() { BuildScreen<CProgTrendScr>(); }
void CProgNetMode::CreateScreen() { BuildScreen<CProgNetScr>(); }
void CProgNetParsMode::CreateScreen() { BuildScreen<CProgNetParScr>(); }
void CProgCommonMode::CreateScreen() { BuildScreen<CProgCommonScr>(); }
void CProgInterTrendMode::CreateScreen() { BuildScreen<CProgInterTrendScr>(); }
void CProgInterBarMode::CreateScreen() { BuildScreen<CProgInterBarScr>(); }
void CProgInterAnalogMode::CreateScreen() { BuildScreen<CProgInterAnalogScr>(); }

int CProgTrendMode::GetObjectCount() const { return static_cast<int>(GetArchiveChannelsInUse()); }

// The configured count is capped at kTrendGroupCount, so StepObject cannot lead past the last
// group whatever the record holds. The bar and grid modes do the same.
int CProgInterTrendMode::GetObjectCount() const {
    return std::min<int>(g_commonConfig.GetTrendGroupCount(), kTrendGroupCount);
}

int CProgInterBarMode::GetObjectCount() const {
    return std::min<int>(g_commonConfig.GetBarGroupCount(), kBarGroupCount);
}

int CProgInterAnalogMode::GetObjectCount() const {
    return std::min<int>(g_commonConfig.GetGridScreenCount(), kGridScreenCount);
}

// ---------------------------------------------------------------------------
// CProgCheckMode

bool CProgCheckMode::IsCurrentOutputGroup(int group) {
    // Group 10 is the current-input board: an input group (it shows group 1).
    if (group == 9) return true;
    // Comes before the lookup, so that the module code is asked only for groups 0-8; index 10 ends
    // here.
    if (group < 0 || group > 8) return false;
    const uint8_t code = GetChannelModuleCode(CChannelRef(static_cast<uint32_t>(group), 0));
    // These two codes have current outputs of their own; DrawCurrentOutputs tells them apart by
    // the number of outputs.
    return code == 81 || code == 82;
}

const char* CProgCheckMode::GetTitle() const { return kCheckTitle.c_str(); }

// Takes the index without validating it. One outside 0-10 is dealt with later: Draw shows group 1
// for it and a step starts from 0.
void CProgCheckMode::Enter(int index) {
    index_ = index;
    SetCurrentOutputTestStep(g_outputTestStep);
}

SoftKeyLabel CProgCheckMode::GetSoftKeyLabel(int i) {
    switch (i) {
    // Shown under the same condition under which OnKey accepts soft key 1.
    case 3: return IsCurrentOutputGroup(index_) ? kTestLabel : nullptr;
    case 4: return kPreviousGroupLabel;
    case 5: return kNextGroupLabel;
    case 6: return nullptr;
    default: return CShowMode::GetSoftKeyLabel(i);
    }
}

int CProgCheckMode::OnKey(int key) {
    switch (key) {
    case kKeyNone: return kKeyUsed;
    case kKeySoft2:
    case kKeySoft3:
        index_ = FindCheckTarget(index_ >= 0 && index_ <= 10 ? index_ : 0, key == kKeySoft2 ? 1 : 2);
        // No clearing is asked for, since a full draw includes DrawFrame, which fills the area
        // itself.
        g_displayManager.RedrawMode(true, false);
        return kKeyUsed;
    case kKeySoft1:
        if (!IsCurrentOutputGroup(index_)) return key;
        // Runs 0, 1, 2 and back to 0.
        g_outputTestStep = static_cast<uint8_t>(StepWrapped(g_outputTestStep, 2, 0, 2));
        SetCurrentOutputTestStep(g_outputTestStep);
        // Only the values are printed again; the frame does not depend on the test step.
        Draw(false, false);
        return kKeyUsed;
    default: return key;
    }
}

// Draws what stays the same while a group is shown; the values are printed separately. p is the
// group to read and index_ the one chosen, and they differ at index 10, where p is 1.
void CProgCheckMode::DrawFrame(int p) {
    g_graphics.FillRect(27, 9, 639, 479, kColourNearBlack, true);
    g_graphics.SetColours(kColourWhite, kColourNearBlack);
    g_graphics.PutStringAt(kColumnChannel.c_str(), 36, 54, kFontMedium);
    g_graphics.PutStringAt(kColumnTag.c_str(), 124, 54, kFontMedium);
    g_graphics.PutStringAt(kColumnUnit.c_str(), 244, 54, kFontMedium);
    g_graphics.PutStringAt(kColumnValue.c_str(), 316, 54, kFontMedium);
    for (int x : {111, 231, 303}) g_graphics.DrawVLine(x, 50, 266, kColourWhite, true);
    g_graphics.DrawHLine(35, 387, 48, kColourWhite, true);
    g_graphics.DrawHLine(35, 387, 71, kColourWhite, true);
    g_graphics.SetCursor(35, 24);
    g_graphics.PutString(kGroupHeading.c_str(), kFontMedium, false);
    // An output group ends with its heading here, because DrawCurrentOutputs prints the row labels
    // together with the values.
    if (IsCurrentOutputGroup(index_)) {
        g_graphics.PutChar('V', kFontMedium, false);
        g_graphics.PutChar(index_ <= 8 ? '2' : '1', kFontMedium, false);
        return;
    }
    const CChannelRef first(static_cast<uint32_t>(p), 0);
    g_graphics.PutNumber2(GetChannelModuleCode(first), kFontMedium, false);
    for (uint32_t n = 0; n < 8 && n < first.GetGroupSize(); ++n) {
        const CChannelRef ref(static_cast<uint32_t>(p), n);
        // A skipped channel leaves its line empty, as y follows from the channel number: channel 3
        // lies at 80 + 3 * 24 = 152. DrawInputValues has to skip by the same test, or values and
        // labels would not match.
        if (GetChannelInputType(ref, false, false) <= kInputCurrentAsDiscrete) continue;
        const int y = kCheckFirstLine + kCheckLinePitch * static_cast<int>(n);
        g_graphics.PutInputLabelAt(ref, 43, y, kFontMedium);
        const ChannelConfigBase* head = GetChannelHead(ref);
        g_graphics.PutPaddedAt(head != nullptr ? head->tag : nullptr, 9, 123, y, kFontMedium, false);
        const CAbstractInput* input = GetInputObject(ref);
        // Without an input object the type is 0, which leads to the unit name in the last branch
        // unless a constant above equals it.
        const uint8_t type = input != nullptr ? input->GetTypeCode() : 0;
        if (type == kTypeCurrent) g_graphics.PutPaddedAt(kMilliamperes.c_str(), 6, 243, y, kFontMedium, false);
        else if (type == kTypePneumo) g_graphics.PutPaddedAt(kPressureUnit.c_str(), 6, 243, y, kFontMedium, false);
        else g_graphics.PutUnitNameAt(1, 243, y, kFontMedium);
    }
    // DrawInputValues tests for the same module kinds; change both together, or the caption and
    // its value part.
    const uint8_t kind = GetChannelModuleKind(first);
    if (kind == 2 || kind == 5 || kind == 7) g_graphics.PutStringAt(kColdJunction.c_str(), 43, 276, kFontMedium);
}

void CProgCheckMode::DrawCurrentOutputs() {
    // Group 9 shows outputs 0-7. For the other groups the outputs start at 8: module code 82 gives
    // 8-15, code 81 gives 8-11.
    unsigned first = 0;
    unsigned count = 8;
    if (index_ <= 8) {
        // A board's own current outputs follow the module's eight.
        first = 8;
        count = GetChannelModuleCode(CChannelRef(static_cast<uint32_t>(index_), 0)) == 82 ? 8 : 4;
    }
    g_graphics.SetColours(kColourWhite, kColourNearBlack);
    for (unsigned i = 0; i < count; ++i) {
        const int y = kCheckFirstLine + kCheckLinePitch * static_cast<int>(i);
        g_graphics.PutChannelLabelAt(static_cast<int>(first + i), 43, y, kFontMedium);
        g_graphics.SetCursor(kCheckValueX, y);
        PutOneDecimal(g_analogOutputs[first + i].GetCurrent(), 5);
    }
}

void CProgCheckMode::DrawInputValues(int p) {
    g_graphics.SetColours(kColourWhite, kColourNearBlack);
    const CChannelRef first(static_cast<uint32_t>(p), 0);
    for (uint32_t n = 0; n < 8 && n < first.GetGroupSize(); ++n) {
        const CChannelRef ref(static_cast<uint32_t>(p), n);
        if (GetChannelInputType(ref, false, false) <= kInputCurrentAsDiscrete) continue;
        const CAbstractInput* input = GetInputObject(ref);
        if (input == nullptr) continue;
        g_graphics.SetCursor(kCheckValueX, kCheckFirstLine + kCheckLinePitch * static_cast<int>(n));
        // A fault is tested before the off state, so a switched-off input with a fault shows
        // asterisks.
        if (input->HasFault()) {
            g_graphics.PutCharRepeated('*', 7, kFontMedium, false);
        } else if (input->IsOff()) {
            g_graphics.PutCharRepeated('-', 7, kFontMedium, false);
        } else {
            // Six wide; the seventh cell is cleared so that a fault mark
            // shown before leaves nothing behind.
            PutOneDecimal(input->GetValue(ref), 6);
            g_graphics.PutSpaces(1, kFontMedium);
        }
    }
    const uint8_t kind = GetChannelModuleKind(first);
    if (kind == 2 || kind == 5 || kind == 7) {
        // Beside its caption (the value field of the table is the inputs').
        g_graphics.SetCursor(190, 276);
        // Both outcomes are seven cells wide, so a temperature and a fault mark cover each other
        // without an extra space.
        if (*GetColdJunctionFaultCounter(first) != 0) g_graphics.PutCharRepeated('*', 7, kFontMedium, false);
        else PutOneDecimal(*GetColdJunctionTemperature(first), 7);
    }
}

void CProgCheckMode::Draw(bool full, bool clear) {
    // Index 10 and negative values read group 1. Index 9 keeps p at 9, which is not read as an
    // input group, because the current output branch returns first.
    const int p = index_ > 9 || index_ < 0 ? 1 : index_;
    // Otherwise the values are printed over the old ones, which is why they have fixed widths.
    if (full || clear) DrawFrame(p);
    if (IsCurrentOutputGroup(index_)) {
        DrawCurrentOutputs();
        return;
    }
    if (p <= 8) DrawInputValues(p);
}
