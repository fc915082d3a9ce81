/*
 * Decodes the scheme pictures into RAM and runs the interactive screen drawn over them.
 * LoadMnemoPictures may lower the configured scheme count, which Validate and PageSchemes use as
 * their limit, so the pictures come before the screen. CMnemoMode is a three-state machine: keys,
 * drawing and soft-key labels depend on state_, which goes from browsing to working, optionally on
 * to typing, and back to browsing. The selection is a position in operable_, the list Reset
 * rebuilds for the current scheme, not an element number. Elements are painted by drawing objects
 * picked by type and bound to a record just before each draw.
 */
#include "views/mimic_screen.h"

#include <algorithm>
#include <cstring>

#include "core/channel_ref.h"
#include "core/clocks.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/date_time.h"
#include "core/eeprom.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/keypad.h"
#include "core/outputs.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/fonts.h"
#include "display/graphics.h"
#include "views/mimic_elements.h"
#include "views/screen_helpers.h"

uint16_t g_mnemoPictures[kMnemoPictureCount][kMnemoPicturePixels];
int32_t g_pictureSizes[kMnemoPictureCount];
// Holds one compressed stream at a time; each picture's read overwrites the one before, so
// decoding must finish before the next read.
uint8_t g_pictureReadBuffer[kPictureReadBufferSize];

namespace {

// Constructed for its effect alone: it hands over a function that renews the three globals above.
// A further global with state needs a line here too.
const StateReset kStateReset([] {
    Renew(g_mnemoPictures);
    Renew(g_pictureSizes);
    Renew(g_pictureReadBuffer);
});

// Channels, calculated values and outputs share one flat numbering. The calculated range ends just
// before the first external channel, and both ends are inclusive.
constexpr int kFirstCalculated = kFlatFirstCalculated;
constexpr int kLastCalculated = kFlatFirstExternal - 1;
constexpr int kFirstOutputObject = kFlatFirstOutput;
constexpr int kLastOutputObject = kFlatFirstOutput + kFlatOutputCount - 1;
// Bit 3 of a record's style marks it as operable. The three bits below it are separate and give
// the font of a value, so a style of 0x0A is operable with font code 2.
constexpr uint8_t kOperableBit = 0x08;

// Soft-key labels (rows of four characters).
constexpr auto kPreviousRow1 = "Пред"_dt;
constexpr auto kNextRow1 = "След"_dt;
constexpr auto kSchemeRow2 = "схем"_dt;
constexpr auto kOnRow1 = "Вкл."_dt;
constexpr auto kOffRow1 = "Откл"_dt;
constexpr auto kOutputRow2 = "вых."_dt;
constexpr auto kManualRow1 = "Ручн"_dt;
constexpr auto kAutoRow1 = "Авто"_dt;
constexpr auto kCascadeRow1 = "Каск"_dt;
constexpr auto kRemoteRow1 = "Дист"_dt;
constexpr auto kModeRow2 = "реж."_dt;
constexpr auto kTrendRow1 = "Трен"_dt;
constexpr auto kTrendRow2 = "д"_dt;

// A label is a column of row pointers, with null for a row without text. The pointers lead into
// the constants above, which therefore have to keep static storage.
const char* const kPreviousSchemeLabel[kSoftKeyRows] = {nullptr, kPreviousRow1.c_str(), kSchemeRow2.c_str(),
                                                         nullptr, nullptr,              nullptr};
const char* const kNextSchemeLabel[kSoftKeyRows] = {nullptr, kNextRow1.c_str(), kSchemeRow2.c_str(),
                                                     nullptr, nullptr,          nullptr};
const char* const kSwitchOnLabel[kSoftKeyRows] = {nullptr, kOnRow1.c_str(), kOutputRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kSwitchOffLabel[kSoftKeyRows] = {nullptr, kOffRow1.c_str(), kOutputRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kManualLabel[kSoftKeyRows] = {nullptr, kManualRow1.c_str(), kModeRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kAutoLabel[kSoftKeyRows] = {nullptr, kAutoRow1.c_str(), kModeRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kCascadeLabel[kSoftKeyRows] = {nullptr, kCascadeRow1.c_str(), kModeRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kRemoteLabel[kSoftKeyRows] = {nullptr, kRemoteRow1.c_str(), kModeRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kTrendLabel[kSoftKeyRows] = {nullptr, kTrendRow1.c_str(), kTrendRow2.c_str(), nullptr, nullptr, nullptr};

bool IsCalculatedChannel(int object) { return object >= kFirstCalculated && object <= kLastCalculated; }
bool IsOutputObject(int object) { return object >= kFirstOutputObject && object <= kLastOutputObject; }

// Assembles the bytes lowest first, whatever the byte order or alignment of the processor. Each
// byte is widened to unsigned before its shift, so the top one cannot overflow an int. Bytes 10 27
// 00 00 (hex) give 0x2710, which is 10000.
int32_t LoadLE32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                                (uint32_t{p[3]} << 24));
}

// The loop of a control element's record; null for none.
CBaseControl* ControlLoop(const MnemoElementConfig& record) {
    // Loops are numbered 0 to 7. A larger object number gives null, which the callers have to test
    // before use.
    return record.object < 8 ? GetLoop(record.object) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Schemes and pictures

int GetMnemoSchemeCount() {
    // The stored count is limited to the array size, because it serves as the bound for indexing
    // pictures and scheme records.
    return std::min<int>(g_commonConfig.GetMnemoSchemeCount(), kMnemoPictureCount);
}

int GetMnemoElementCount() { return g_commonConfig.HasLargeMnemoSchemes() ? 100 : 50; }

// With the large option, element 73 of scheme 1 is element 23 of record 5, while element 73 of
// scheme 5 would need record 9 and gives null. Callers loop over the full element count and
// therefore must test for null.
const MnemoElementConfig* GetMnemoElementRecord(int scheme, int k) {
    if (scheme < 0 || scheme >= kMnemoPictureCount || k < 0) return nullptr;
    if (k < 50) return &g_mnemoSchemes[scheme].elements[k];
    // The second half of a 100-element scheme is the record of scheme s + 4,
    // which exists only for the first four.
    if (k < 100 && g_commonConfig.HasLargeMnemoSchemes() && scheme + 4 < kMnemoPictureCount)
        return &g_mnemoSchemes[scheme + 4].elements[k - 50];
    return nullptr;
}

void LoadMnemoPictures() {
    // Every picture starts as its scheme's plain background, so a scheme without a stream, or one
    // the load never reaches, still has something to show.
    for (int s = 0; s < kMnemoPictureCount; ++s) {
        const uint16_t background = g_mnemoSchemes[s].background;
        std::fill(std::begin(g_mnemoPictures[s]), std::end(g_mnemoPictures[s]), background);
    }

    FeedWatchdog();
    uint8_t table[4 * kMnemoPictureCount];
    // Without the size table no stream can be located, so the scheme count drops to zero and the
    // sizes are cleared.
    if (!ReadEeprom(kPictureSizeTableAddress, sizeof table, table)) {
        g_commonConfig.SetMnemoSchemeCount(0);
        std::fill(std::begin(g_pictureSizes), std::end(g_pictureSizes), 0);
        return;
    }
    for (int k = 0; k < kMnemoPictureCount; ++k) g_pictureSizes[k] = LoadLE32(table + 4 * k);

    const int count = GetMnemoSchemeCount();
    g_graphics.SelectTarget(true);
    g_graphics.BeginProgress(count);
    // Offsets count from the start of the size table, so the first stream lies at 0x20, right
    // behind the 32 table bytes. The streams are packed without gaps: sizes 1000, 0 and 500 put
    // the third picture at 32 + 1000 = 1032.
    uint32_t position = kPictureStreamsAddress - kPictureSizeTableAddress;
    for (int k = 0; k < count; ++k) {
        FeedWatchdog();
        g_graphics.StepProgress();
        // A size read as unsigned: a negative one is as much too big as any
        // other from 32 KB on.
        const uint32_t size = static_cast<uint32_t>(g_pictureSizes[k]);
        // An empty entry takes no room in the store, so position stays where it is and the picture
        // keeps its background.
        if (size == 0) continue;
        // The size is checked first, so the read can never run past the buffer. Each position
        // depends on all sizes before it, so a bad entry k ends the load and only schemes 0 to k -
        // 1 stay in use.
        if (size >= kPictureReadBufferSize ||
            !ReadEeprom(kPictureSizeTableAddress + position, size, g_pictureReadBuffer)) {
            g_commonConfig.SetMnemoSchemeCount(static_cast<uint8_t>(k));
            return;
        }
        PngMemoryStream stream(g_pictureReadBuffer, size);
        DecodeToRaster(stream, g_mnemoPictures[k], kPictureWidth, kPictureHeight);
        position += size;
    }
}

// ---------------------------------------------------------------------------
// Mode slots

void CMnemoMode::Validate() {
    // With no schemes at all the index also becomes 0, which is still a valid record and picture.
    if (index_ < 0 || index_ >= GetMnemoSchemeCount()) index_ = 0;
}

// The name is copied because the record's field need not end in a zero. The result lies in a
// shared buffer and holds only until that buffer is next written.
const char* CMnemoMode::GetTitle() const {
    constexpr std::size_t kNameLength = sizeof(MnemoSchemeConfig::name);
    const int s = index_ >= 0 && index_ < kMnemoPictureCount ? index_ : 0;
    std::memcpy(g_titleBuffer, g_mnemoSchemes[s].name, kNameLength);
    g_titleBuffer[kNameLength] = 0;
    return g_titleBuffer;
}

// Asking for no selection picks the first entry when the list has any. The upper end is not
// checked here; HasSelection guards the uses, and CollectOperableElements drops a position beyond
// the list.
void CMnemoMode::SetSelection(int n) {
    selection_ = n;
    if (selection_ == kNoSelection && operableCount_ != 0) selection_ = 0;
}

// The selection is set while the list may still belong to the previous scheme, so
// CollectOperableElements has to follow and settle it. Clearing the draw ticks keeps those of the
// scheme shown before from carrying over.
void CMnemoMode::Reset(bool) {
    SetSelection(kNoSelection);
    state_ = kBrowsing;
    CollectOperableElements();
    std::fill(std::begin(g_mnemoTrendDrawTicks), std::end(g_mnemoTrendDrawTicks), 0u);
}

int CMnemoMode::GetSelectedElement() const { return HasSelection() ? operable_[selection_] : -1; }

// Lists the elements the operator can work, in element order. The style bit alone is not enough:
// the object behind the element must also accept operation at this moment, so the list depends on
// the configuration at the time of the call.
void CMnemoMode::CollectOperableElements() {
    operableCount_ = 0;
    const int n = GetMnemoElementCount();
    for (int k = 0; k < n; ++k) {
        const MnemoElementConfig* record = GetElementRecord(k);
        if (record == nullptr || !CMnemoElem::IsDrawable(*record) || !(record->style & kOperableBit)) continue;
        const int object = record->object;
        bool operable = false;
        if (record->GetType() == kMnemoControlType) {
            const CBaseControl* loop = ControlLoop(*record);
            // A control element counts only if its loop exists and is configured.
            operable = loop != nullptr && loop->IsConfigured();
        } else if (record->GetType() == kMnemoValueType) {
            if (IsCalculatedChannel(object)) {
                const CEval* eval = GetEvaluatorObject(static_cast<unsigned>(object - kFirstCalculated));
                // A calculated channel must be switched on and of a settable kind.
                operable = eval != nullptr && !eval->IsOff() && IsSettableCalculatedChannel(object);
            } else if (IsOutputObject(object)) {
                operable = IsHandSwitchedOutput(static_cast<unsigned>(object - kFirstOutputObject));
            }
        }
        if (operable) operable_[operableCount_++] = static_cast<uint8_t>(k);
    }
    if (selection_ == kNoSelection && operableCount_ > 0) selection_ = 0;
    // A position beyond the new list is dropped, not moved to the last entry: position 5 with
    // three operable elements becomes no selection.
    if (operableCount_ == 0 || selection_ < 0 || selection_ >= operableCount_) selection_ = kNoSelection;
}

// ---------------------------------------------------------------------------
// Drawing

void CMnemoMode::Draw(bool full, bool clear) {
    if (state_ == kTyping) return;  // the value editor owns the screen
    const int n = GetMnemoElementCount();
    const bool whole = full || clear;
    const int s = index_ >= 0 && index_ < kMnemoPictureCount ? index_ : 0;
    bool erased = false;
    // A partial draw first lets all panels erase themselves and only then draws the elements, so
    // that no erase wipes out something already painted in this pass.
    if (!whole) {
        for (int k = 0; k < n; ++k) {
            const MnemoElementConfig* record = GetElementRecord(k);
            if (record == nullptr || record->GetType() != kMnemoPanelType || !CMnemoElem::IsDrawable(*record)) continue;
            g_mnemoPanel.Bind(record, s);
            // Erase stands on the left of the OR so that it runs for every panel, even after one
            // has already reported an erase.
            erased = g_mnemoPanel.Erase(k) || erased;
        }
    } else {
        g_graphics.SelectTarget(true);
        uint16_t* screen = g_graphics.GetTargetBuffer();
        // The picture goes row by row to column 27, row 9 of the screen, because the screen lines
        // are longer than the picture's. Being copied first, it lies beneath the elements.
        for (int row = 0; row < kPictureHeight; ++row) {
            std::memcpy(screen + static_cast<ptrdiff_t>(row + 9) * kScreenWidth + 27,
                        g_mnemoPictures[s] + static_cast<ptrdiff_t>(row) * kPictureWidth, kPictureWidth * sizeof(uint16_t));
        }
    }
    // The phase is taken once per pass, so all elements drawn in it blink in step.
    g_mnemoBlinkPhase = g_now.GetHundredths();
    for (int k = 0; k < n; ++k) {
        const MnemoElementConfig* record = GetElementRecord(k);
        // Panels under an erased panel may have lost their pixels.
        const bool panel = record != nullptr && record->GetType() == kMnemoPanelType;
        DrawElement(k, whole || (panel && erased));
    }
}

void CMnemoMode::Refresh(bool) { Draw(false, false); }

// Bind has to come before Draw, since the object is chosen by element type alone and may still
// point at another record. The highlight follows from state_ and the selection, so both must be up
// to date before the call.
void CMnemoMode::DrawElement(int k, bool full) {
    const MnemoElementConfig* record = GetElementRecord(k);
    if (record == nullptr || !CMnemoElem::IsDrawable(*record)) return;
    CMnemoElem* element = GetMnemoElement(record->GetType());
    if (element == nullptr) return;
    element->Bind(record, index_);
    int selection = kMnemoNotSelected;
    if (GetSelectedElement() == k) selection = state_ == kWorking ? kMnemoWorked : kMnemoSelected;
    element->Draw(k, full, selection);
}

// ---------------------------------------------------------------------------
// Keys

void CMnemoMode::MoveSelection(int direction) {
    // An empty list would make the upper bound of the step, the count less one, wrap to a huge
    // number.
    if (operableCount_ == 0) return;
    const int old = GetSelectedElement();
    const uint32_t from = HasSelection() ? static_cast<uint32_t>(selection_) : 0u;
    selection_ = static_cast<int32_t>(StepWrapped(from, static_cast<uint32_t>(direction), 0, operableCount_ - 1u));
    const int now = GetSelectedElement();
    // With a single entry the step wraps onto itself and nothing needs repainting.
    if (now == old) return;
    // Any other value forces the old element's repaint.
    if (old >= 0) {
        GetStateCacheByte(false, old) ^= 1;
        DrawElement(old, false);
    }
    DrawElement(now, true);
}

// Steps with wrap-around, 1 going back and 2 forward. The new index must be in place before Reset,
// which collects the elements of that scheme, and Reset must precede the redraw, which shows the
// selection.
void CMnemoMode::PageSchemes(int step) {
    const int count = GetMnemoSchemeCount();
    if (count == 0) return;
    const auto next = static_cast<int32_t>(
        StepWrapped(static_cast<uint32_t>(index_), step < 0 ? 1u : 2u, 0, static_cast<uint32_t>(count - 1)));
    if (next == index_) return;
    index_ = next;
    Reset(true);
    g_displayManager.RedrawMode(true, true);
}

// The handlers return kKeyUsed for a key they consumed and the key itself for one they leave to
// the caller.
int CMnemoMode::OnKey(int key) {
    switch (state_) {
    case kTyping: return FinishValueEditor(g_floatItem.OnKey(key));
    case kWorking: return OnWorkingKey(key);
    default: return OnBrowsingKey(key);
    }
}

int CMnemoMode::OnBrowsingKey(int key) {
    switch (key) {
    case kKeySoft1:
        // The manager builds the next mode where this one lives.
        g_displayManager.ShowTrend(0, 0);
        // Return at once: after the mode change no member of this object may be touched.
        return kKeyUsed;
    case kKeySoft2: PageSchemes(-1); return kKeyUsed;
    case kKeySoft3: PageSchemes(+1); return kKeyUsed;
    case kKeyLeft:
    case kKeyUp: MoveSelection(1); return kKeyUsed;
    case kKeyDown:
    case kKeyRight: MoveSelection(2); return kKeyUsed;
    case kKeyEnter:
    case kKeySoft4:
        if (HasSelection()) {
            // The state changes first, because both the element's highlight and the soft-key
            // labels are derived from it.
            state_ = kWorking;
            DrawElement(GetSelectedElement(), true);
            g_displayManager.DrawFrame(true, false);
        }
        return kKeyUsed;
    default: return key;
    }
}

int CMnemoMode::OnWorkingKey(int key) {
    const int k = GetSelectedElement();
    const MnemoElementConfig* record = k >= 0 ? GetElementRecord(k) : nullptr;
    // If the selected record is gone, the screen falls back to browsing and hands the key on
    // unused.
    if (record == nullptr) {
        state_ = kBrowsing;
        return key;
    }
    const bool control = record->GetType() == kMnemoControlType;
    const int object = record->object;
    CBaseControl* loop = control ? ControlLoop(*record) : nullptr;

    switch (key) {
    case kKeyMenu:
    case kKeyEnter:
        // Back to browsing before the repaint, so the element is drawn as selected and no longer
        // as being worked. Changing the cache byte makes the partial draw paint it.
        state_ = kBrowsing;
        GetStateCacheByte(false, k) ^= 1;
        DrawElement(k, false);
        g_displayManager.DrawFrame(true, false);
        return kKeyUsed;
    case kKeyLeft:
    case kKeyUp:
    case kKeyDown:
    case kKeyRight:
        // A control element's arrows act on its loop, and a calculated channel's change its value.
        // For an output they are consumed without effect.
        if (control) {
            if (loop != nullptr) HandleLoopStepKey(object, key);
        } else if (IsCalculatedChannel(object)) {
            const int direction = key == kKeyLeft || key == kKeyUp ? 1 : 2;
            // A key held past 1 s, from its hold count: taking a key event
            // here would lose a key pressed meanwhile.
            const bool fast = g_keypad.GetHoldCount(key) > 10;
            StepCalculatedValue(object, direction, fast, std::min<int>(record->width, 11));
        }
        return kKeyUsed;
    case kKeySoft1:
        if (control) {
            if (loop != nullptr && loop->GetMode() != kLoopManual) {
                loop->SetMode(kLoopManual, 0);
                g_displayManager.DrawFrame(true, false);
            }
        } else if (IsOutputObject(object)) {
            COutput* output = GetOutput(static_cast<unsigned>(object - kFirstOutputObject));
            if (output != nullptr && !output->IsOn()) {
                // The output is not switched here: a request bit is left on it, and the run status
                // flag announces the change. An output that is already on gets no request.
                output->SetStatusBits(kOutputSwitchOnRequest);
                SetStatus(g_runStatus, kRunOutputsChanged);
            }
        }
        return kKeyUsed;
    case kKeySoft2:
        if (control) {
            if (loop != nullptr && loop->GetMode() != kLoopAutomatic) {
                loop->SetMode(kLoopAutomatic, 0);
                g_displayManager.DrawFrame(true, false);
            }
        } else if (IsOutputObject(object)) {
            COutput* output = GetOutput(static_cast<unsigned>(object - kFirstOutputObject));
            if (output != nullptr && output->IsOn()) {
                output->SetStatusBits(kOutputSwitchOffRequest);
                SetStatus(g_runStatus, kRunOutputsChanged);
            }
        }
        return kKeyUsed;
    case kKeySoft3:
        // Cascade and remote setpoint share this key and the same loop mode. The loop must have
        // one of the two, and must be in automatic or able to enter remote.
        if (control && loop != nullptr && (loop->HasCascadeLoop() || loop->CanUseRemoteSetpoint()) &&
            (loop->GetMode() == kLoopAutomatic || loop->CanEnterRemote())) {
            loop->SetMode(kLoopCascade, 0);
            g_displayManager.DrawFrame(true, false);
        }
        return kKeyUsed;
    case kKeySoft4:
        if (control) {
            // The regulator trend comes back here when it is left.
            if (loop != nullptr) g_displayManager.ShowLoopTrend(object, selection_);
            return kKeyUsed;
        }
        if (IsCalculatedChannel(object)) {
            state_ = kTyping;
            OpenValueEditor();
            // The editor is opened before the frame is drawn, because while typing the key
            // captions come from the editor item.
            g_displayManager.DrawFrame(true, false);
        }
        return kKeyUsed;
    default: return key;
    }
}

// Opens a numeric editor in a box near the selected element. It works on the copy in editValue_,
// so the channel keeps its value until FinishValueEditor accepts the entry.
void CMnemoMode::OpenValueEditor() {
    const int k = GetSelectedElement();
    const MnemoElementConfig* record = k >= 0 ? GetElementRecord(k) : nullptr;
    if (record == nullptr || !IsCalculatedChannel(record->object)) return;
    const CChannelRef ref = CChannelRef::FromFlatIndex(record->object);
    const CAbstractInput* input = GetInputObject(ref);
    if (input == nullptr) return;

    editValue_ = NarrowToFloat(input->GetValue(ref));
    const int font = CMnemoElem::ValidFont(record->style & 7);
    int x = record->x + 30;
    int y = record->y + 20 + kFontHeight[font];
    if (y + 31 > 479) y = record->y - 25;
    if (x + 114 > 639) x = 525;
    // As many cells as the field shows, and the sign cell.
    const int cells = std::min<int>(record->width, 11) + 1;
    itemDesc_ = DialogItemDesc{};
    itemDesc_.valueOffset = 0;
    itemDesc_.mask = 1;
    itemDesc_.count = static_cast<uint8_t>(cells);
    itemDesc_.width = static_cast<uint16_t>(cells * 8);
    itemDesc_.xField = static_cast<uint16_t>(x & 0x0FFF);
    itemDesc_.y = static_cast<uint16_t>(std::max(y, 0));
    g_graphics.FillRect(x - 3, y - 3, x + 113, y + 34, kColourDarkBlue, true);
    g_graphics.DrawRect(x - 3, y - 3, x + 113, y + 34, kColourGrey, true);
    g_floatItem.Activate(&itemDesc_, &editValue_);
}

// Passes on any result but the finished one. An entry that was not accepted skips the store, so
// the channel is left as it was.
int CMnemoMode::FinishValueEditor(int result) {
    if (result != kItemFinished) return result;
    bool accepted = false;
    g_floatItem.GetResult(accepted);
    const int k = GetSelectedElement();
    const MnemoElementConfig* record = k >= 0 ? GetElementRecord(k) : nullptr;
    if (accepted) {
        g_floatItem.Store(&itemDesc_, &editValue_);
        if (record != nullptr && IsCalculatedChannel(record->object)) {
            const CChannelRef ref = CChannelRef::FromFlatIndex(record->object);
            if (CEval* eval = GetEvaluatorObject(static_cast<unsigned>(record->object - kFirstCalculated)))
                eval->SetValue(editValue_, ref);
        }
    }
    // The state must leave typing first, as Draw returns at once in that state. The whole draw
    // then restores the picture where the editor box stood.
    state_ = kBrowsing;
    Draw(true, false);
    g_displayManager.DrawFrame(true, false);
    return kKeyUsed;
}

// Labels 3 to 6 belong to soft keys 1 to 4, and the conditions here have to be kept in line with
// OnWorkingKey and OnBrowsingKey. Null leaves a key without a label.
SoftKeyLabel CMnemoMode::GetSoftKeyLabel(int i) {
    if (i < 3 || i > 6) return CShowMode::GetSoftKeyLabel(i);
    // The editor supplies three captions, numbered from 0, for labels 3 to 5; the fourth key stays
    // blank.
    if (state_ == kTyping) return i <= 5 ? GetEditorKeyLabel(g_floatItem.GetKeyCaption(i - 3)) : nullptr;

    const int k = GetSelectedElement();
    const MnemoElementConfig* record = k >= 0 ? GetElementRecord(k) : nullptr;
    if (state_ == kWorking && record != nullptr) {
        const int object = record->object;
        if (record->GetType() == kMnemoControlType) {
            const CBaseControl* loop = ControlLoop(*record);
            if (loop == nullptr) return nullptr;
            const int mode = loop->GetMode();
            switch (i) {
            case 3: return mode != kLoopManual ? kManualLabel : nullptr;
            case 4: return mode != kLoopAutomatic && !loop->CanEnterRemote() ? kAutoLabel : nullptr;
            case 5:
                // A loop that has both a cascade loop and a remote setpoint is labelled as
                // cascade.
                if (mode == kLoopAutomatic || (mode == kLoopManual && loop->CanEnterRemote())) {
                    if (loop->HasCascadeLoop()) return kCascadeLabel;
                    if (loop->CanUseRemoteSetpoint()) return kRemoteLabel;
                }
                return nullptr;
            default: return kTrendLabel;
            }
        }
        if (IsOutputObject(object)) {
            const COutput* output = GetOutput(static_cast<unsigned>(object - kFirstOutputObject));
            // An output that cannot be found counts as off. Only the one of the two switch labels
            // that would change the state is shown.
            const bool on = output != nullptr && output->IsOn();
            if (i == 3) return on ? nullptr : kSwitchOnLabel;
            if (i == 4) return on ? kSwitchOffLabel : nullptr;
            return nullptr;
        }
        if (object < kFirstOutputObject) return i == 6 ? GetTypeValueLabel() : nullptr;
        return CShowMode::GetSoftKeyLabel(i);
    }

    switch (i) {
    case 3: return g_commonConfig.HasOneGroupKind() ? nullptr : GetNextKindLabel();
    // With a single scheme there is nothing to page to, so both paging labels are left out.
    case 4: return GetMnemoSchemeCount() == 1 ? nullptr : kPreviousSchemeLabel;
    case 5: return GetMnemoSchemeCount() == 1 ? nullptr : kNextSchemeLabel;
    default: return HasSelection() ? GetAdjustLabel() : nullptr;
    }
}
