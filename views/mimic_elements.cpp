/*
 * Paints three kinds of element on a plant picture: value and state fields, icons (lamps and
 * valves) and caption panels. GetMnemoElement hands out one shared prototype per kind; Bind aims
 * it at a configuration record and a picture, and Draw then runs the kind's Paint. Paint turns the
 * record's flat object number into an input channel, an output or a control loop and picks the
 * drawing routine. A state cache byte per element limits repainting to changes, while blinking
 * parts are drawn on each call. Transparent elements clear themselves by copying the picture back.
 * Bind has to come before any other call, since everything reads the bound record.
 */
#include "views/mimic_elements.h"

#include <algorithm>
#include <cstring>

#include "core/annunciator.h"
#include "core/channel_ref.h"
#include "core/control_loops.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "core/state_reset.h"
#include "display/char_table.h"
#include "display/fonts.h"
#include "display/graphics.h"
#include "display/palette.h"
#include "views/mimic_screen.h"
#include "views/screen_helpers.h"

uint8_t g_mnemoBlinkPhase;

// One object serves all elements of its kind, so binding it to a second record also changes what
// an earlier pointer to it draws. Finish with one element before binding the next.
CMnemoValue g_mnemoValue;
CMnemoIcon g_mnemoIcon;
CMnemoPanel g_mnemoPanel;

namespace {

const StateReset kStateReset([] {
    g_mnemoBlinkPhase = 0;
    // The prototypes keep only their last binding.
    Renew(g_mnemoValue);
    Renew(g_mnemoIcon);
    Renew(g_mnemoPanel);
});

// Flat object numbers are tested in ascending order throughout: below 340 an input channel, 340 to
// 474 an output, 475 to 482 one of eight loops. Object 350 is therefore output 10 and object 477
// loop 2.
constexpr int kFirstOutputObject = kFlatFirstOutput;  // 340
constexpr int kFirstLoopObject = kFlatFirstLoop;      // 475
constexpr int kLastLoopObject = kFlatFirstLoop + 7;   // 482

// Pictograms of the state fields: four consecutive font-2 glyphs from these
// codes; +4 on (or active), +8 inverted.
constexpr uint8_t kGlyphsOutput = 11;
// Each set takes 16 codes, four variants of four glyphs. Here 27 is idle, 31 active, 35 inverted
// idle and 39 inverted active, and the next set starts at 43.
constexpr uint8_t kGlyphsTwoState = 27;
constexpr uint8_t kGlyphsSignal = 43;
constexpr uint8_t kGlyphsAckSignal = 59;
constexpr uint8_t kGlyphsEnable = 75;

constexpr uint16_t kMnemoGrey = 0xA514;   // palette 7
constexpr uint16_t kLitGreen = 0x0580;    // palette 19

// Relies on PutChar moving the cursor on after each glyph. The colours have to be set beforehand.
void PutPictogram(uint8_t first, int x, int y, bool transparent) {
    g_graphics.SetCursor(x, y);
    for (int k = 0; k < 4; ++k) g_graphics.PutChar(static_cast<uint8_t>(first + k), kFontLarge, transparent);
}

// The letter of a loop's state glyph (10-15) on a valve.
uint8_t LoopStateLetter(uint8_t glyph) {
    // Glyph 10, like any code not listed, gives a blank.
    switch (glyph) {
    case 11: return 0x41;
    case 12: return 0x4B;
    case 13: return 0x88;
    case 14: return 0x50;
    case 15: return 0x43;
    default: return ' ';
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The family's shared parts

CMnemoElem* GetMnemoElement(int type) {
    // Types 9 to 15 share the value prototype. Any other unknown type yields nullptr, which the
    // caller has to check for.
    switch (type) {
    case kMnemoValueType: return &g_mnemoValue;
    case kMnemoIconType: return &g_mnemoIcon;
    case kMnemoPanelType: return &g_mnemoPanel;
    case kMnemoBarType: return &g_mnemoBar;
    case kMnemoGaugeType: return &g_mnemoGauge;
    case kMnemoStreamType: return &g_mnemoStream;
    case kMnemoTrendType: return &g_mnemoTrend;
    case kMnemoControlType: return &g_mnemoControl;
    default: return type >= 9 && type <= 15 ? &g_mnemoValue : nullptr;
    }
}

void CMnemoElem::Bind(const MnemoElementConfig* record, int scheme) {
    // Only the pointer is kept, so the record must outlive the binding. A scheme number out of
    // range falls back to picture 0, which keeps the index in Picture() valid.
    record_ = record;
    scheme_ = scheme >= 0 && scheme < kMnemoPictureCount ? scheme : 0;
}

void CMnemoElem::Draw(int element, bool full, int selection) {
    // A scope object that lives until Paint has returned, so its effect covers the whole element.
    // Going through Draw rather than Paint is what brings it in.
    const CClippedText clipped;
    Paint(element, full, selection);
}

int CMnemoElem::GetWidth() const { return W(); }
int CMnemoElem::GetHeight() const { return H(); }

// Tests the top left corner only. An element may still run over the right or bottom edge, which
// RestoreFromPicture allows for by clipping.
bool CMnemoElem::IsDrawable(const MnemoElementConfig& record) {
    return record.IsDrawn() && record.x >= 0 && record.x < kPictureWidth && record.y >= 0 &&
           record.y < kPictureHeight;
}

// Does no range check: x and y must already lie inside the picture.
const uint16_t* CMnemoElem::Picture(int x, int y) const {
    return g_mnemoPictures[scheme_] + static_cast<ptrdiff_t>(y) * kPictureWidth + x;
}

// Takes picture coordinates and writes to whichever buffer is the current target, so it also
// serves off-screen composition. The area is clipped to the picture first: x = -5 with w = 20
// gives x0 = 0 and x1 = 15, so 15 pixels a row are copied.
void CMnemoElem::RestoreFromPicture(int x, int y, int w, int h) const {
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + w, kPictureWidth);
    const int y1 = std::min(y + h, kPictureHeight);
    // Without this an area wholly outside would give a negative width, which turns into a huge
    // size in the memcpy below.
    if (x0 >= x1 || y0 >= y1) return;
    uint16_t* target = g_graphics.GetTargetBuffer();
    for (int row = y0; row < y1; ++row) {
        // The picture sits 27 pixels right and 9 down on the screen. The same offsets turn up in
        // every drawing call here, which takes screen coordinates.
        std::memcpy(target + static_cast<ptrdiff_t>(row + 9) * kScreenWidth + x0 + 27, Picture(x0, row),
                    static_cast<size_t>(x1 - x0) * sizeof(uint16_t));
    }
}

void CMnemoElem::ClearRect(int x, int y, int w, int h) const {
    if (w <= 0 || h <= 0) return;
    // The fill is given its last column and row, hence 26 + w and 8 + h: x = 10 and w = 5 fill
    // columns 37 to 41.
    if (IsTransparent()) RestoreFromPicture(x, y, w, h);
    else g_graphics.FillRect(x + 27, y + 9, x + 26 + w, y + 8 + h, record_->background, false);
}

// The frame is two pixels thick and follows the virtual GetWidth and GetHeight, so a value field
// is framed at its computed size. Value and state fields start three pixels in, which keeps their
// repaints off the frame.
void CMnemoElem::DrawSelectionFrame(bool on) const {
    const int w = GetWidth();
    const int h = GetHeight();
    if (on) {
        g_graphics.DrawRect(X() + 27, Y() + 9, X() + 26 + w, Y() + 8 + h, kMnemoFrame, false);
        g_graphics.DrawRect(X() + 28, Y() + 10, X() + 25 + w, Y() + 7 + h, kMnemoFrame, false);
        return;
    }
    // The frame is removed by copying four two-pixel strips of the picture back, whatever
    // background the element has. The interior is left alone.
    RestoreFromPicture(X(), Y(), w, 2);
    RestoreFromPicture(X(), Y() + h - 2, w, 2);
    RestoreFromPicture(X(), Y() + 1, 2, h - 2);
    RestoreFromPicture(X() + w - 2, Y() + 1, 2, h - 2);
}

// A faulty input does not count as in alarm here, so it keeps the configured background. Silencing
// is not looked at: a silenced alarm keeps its red or yellow and only stops blinking, through
// IsAlarmBlinking.
uint16_t CMnemoElem::GetAlarmBackground(const CAbstractInput& input, bool& alarm) const {
    alarm = input.IsActive() && input.IsAlarmSignalled() && !input.HasFault();
    if (!alarm) return record_->background;
    return input.IsOuterAlarm() ? kMnemoRed : kMnemoYellow;
}

// Expects the background and flag that were worked out for the same object. Only red gets white
// text; every other alarm colour gets black.
uint16_t CMnemoElem::GetAlarmForeground(uint16_t background, bool alarm) const {
    if (!alarm) return record_->foreground;
    return background == kMnemoRed ? kMnemoWhite : kMnemoBlack;
}

bool CMnemoElem::IsAlarmBlinking(const CAbstractInput& input) {
    return input.IsActive() && input.IsAlarmSignalled() && !input.IsSilenced();
}

// ---------------------------------------------------------------------------
// CMnemoValue

int CMnemoValue::GetDigits() const { return std::min<int>(W(), 11); }

int CMnemoValue::GetWidth() const {
    const int object = Object();
    if (object < kFirstOutputObject) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(object);
        const CAbstractInput* input = ref.IsValid() ? GetInputObject(ref) : nullptr;
        if (input == nullptr) return CMnemoElem::GetWidth();
        // The field's own width (digits times advance, plus 8, or 12 for font 4) plus its last
        // column and three pixels of margin on each side, which makes 15 or 19. DrawValueField
        // uses the same 8 and 12, so change them together.
        if (input->IsAnalog(ref)) return GetDigits() * kFontAdvance[GetFont()] + (GetFont() == 4 ? 19 : 15);
        // The field widths cleared by DrawTwoStateField (96) and DrawStateField (68), plus a
        // margin of three pixels on each side. The 30 in GetHeight is likewise 24 + 6.
        return input->IsDiscrete(ref) ? 102 : 74;
    }
    return object <= kLastLoopObject ? 74 : CMnemoElem::GetWidth();
}

int CMnemoValue::GetHeight() const {
    const int object = Object();
    if (object < kFirstOutputObject) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(object);
        const CAbstractInput* input = ref.IsValid() ? GetInputObject(ref) : nullptr;
        if (input != nullptr && input->IsAnalog(ref)) return kFontHeight[GetFont()] + 8;
    }
    return 30;
}

void CMnemoValue::Paint(int element, bool full, int selection) {
    // Runs on every call, also to take the frame away once the element is no longer selected, and
    // comes before the early returns below.
    DrawSelectionFrame(selection != kMnemoNotSelected);
    const int object = Object();
    if (object < kFirstOutputObject) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(object);
        const CAbstractInput* input = ref.IsValid() ? GetInputObject(ref) : nullptr;
        if (input == nullptr) return;
        if (input->IsAnalog(ref)) DrawValueField(element, full, selection, input, nullptr);
        else if (input->IsStatusSignal(ref)) DrawStateField(element, full, selection);
        else DrawTwoStateField(element, full, *input);
    } else if (object < kFirstLoopObject) {
        DrawStateField(element, full, selection);
    } else if (object <= kLastLoopObject) {
        if (CBaseControl* loop = GetLoop(static_cast<unsigned>(object - kFirstLoopObject)))
            DrawValueField(element, full, selection, nullptr, loop);
    }
}

void CMnemoValue::DrawValueField(int element, bool full, int selection, const CAbstractInput* input,
                                 CBaseControl* loop) {
    // Either input or loop has to be given; the loop is used only when input is null. The
    // background is redrawn on a full draw, a state change or a dark blink phase, the number on
    // every call that gets that far.
    const int f = GetFont();
    const int n = GetDigits();
    const int fw = n * kFontAdvance[f] + (f == 4 ? 12 : 8);
    const int fh = kFontHeight[f];
    // Font for the dashes and stars only; the number itself is written in font f.
    const int textFont = f == 0 ? kFontSmall : kFontMedium;

    uint16_t back = record_->background;
    uint16_t fore = record_->foreground;
    bool transparent = IsTransparent();
    bool blinking = false, padLeft = false, off = false, fault = false;
    uint8_t state = 0;
    double value = 0.0;
    if (input != nullptr) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(Object());
        bool alarm = false;
        back = GetAlarmBackground(*input, alarm);
        // An alarm colour needs solid ground to show, so transparency is dropped while the alarm
        // lasts.
        transparent = transparent && !alarm;
        state = input->GetStateCode(ref);
        value = input->GetValue(ref);
        padLeft = input->IsTemperatureSensor();
        blinking = IsAlarmBlinking(*input);
        off = input->IsOff();
        fault = input->HasFault();
    } else {
        int status = 0;
        value = loop->GetActuatorValue(status);
        off = !loop->IsConfigured();
        fault = status < 2;
    }
    // Comes after the alarm colours so that it overrides them: the element being worked on is
    // white on solid navy.
    if (selection == kMnemoWorked) {
        back = kMnemoNavy;
        fore = kMnemoWhite;
        transparent = false;
    }

    const int x = X() + 30;
    const int y = Y() + 12;
    const bool dark = blinking && IsBlinkDark();
    uint8_t& cached = GetStateCacheByte(false, element);
    // The dark phase clears the field each time and writes no number, which makes the blinking. On
    // a full draw of a transparent field nothing is restored, as the picture beneath is taken to
    // be fresh.
    if (full || state != cached || dark) {
        cached = state;
        if (!transparent) g_graphics.FillRect(x, y, x + fw, y + 1 + fh, back, false);
        else if (!full) RestoreFromPicture(X() + 3, Y() + 3, fw + 2, fh + 2);
    }

    g_graphics.SetForeRaw(fore);
    g_graphics.SetBackRaw(back);
    g_graphics.SetCursor(x + 1, y + 1);
    if (off) {
        if (full) g_graphics.PutCharRepeated('-', n, textFont, transparent);
        return;
    }
    // Tested before the dark phase, so the stars stay visible while the field blinks.
    if (fault) {
        g_graphics.PutCharRepeated('*', n, textFont, transparent);
        return;
    }
    if (dark) return;
    // With a solid background the new digits overwrite the old ones, so nothing has to be cleared
    // first.
    if (!transparent) {
        g_graphics.PutFloat(value, n, true, padLeft, f, false);
        return;
    }
    // Composed off screen, so the cleared field never shows.
    g_graphics.SelectTarget(false);
    RestoreFromPicture(X() + 3, Y() + 3, fw + 2, fh + 2);
    g_graphics.SetCursor(x + 1, y + 1);
    g_graphics.PutFloat(value, n, true, padLeft, f, true);
    // Switch back before copying and leaving, or the drawing that follows would go on off screen.
    g_graphics.SelectTarget(true);
    g_graphics.CopySavedRect(x, y, x + 1 + fw, y + 1 + fh);
}

void CMnemoValue::DrawStateField(int element, bool full, int selection) {
    const int object = Object();
    bool on = false, alarm = false, notInUse = false, fault = false, inverted = false, enable = false;
    uint16_t back = record_->background;
    uint8_t state = 0;
    uint8_t glyphs = kGlyphsOutput;
    if (object >= kFirstOutputObject) {
        const unsigned n = static_cast<unsigned>(object - kFirstOutputObject);
        const COutput* output = GetOutput(n);
        if (output == nullptr) return;
        on = output->IsOn();
        alarm = on && output->IsAlarmRelevant();
        enable = output->IsEnable();
        // Blocking takes precedence over enabling when the colour is chosen. Outputs that are off,
        // or do not count as alarms, keep the configured background.
        if (alarm) back = PaletteColour(output->IsBlock() ? 28 : (enable ? 26 : 29));
        notInUse = COutput::IsConfigDisabled(n);
        state = GetOutputStateCode(n);
        // Inversion is dropped for enable outputs, so they use just glyphs 75 to 82.
        inverted = !enable && output->IsInverted();
        if (enable) glyphs = kGlyphsEnable;
        else if (output->IsSignal()) glyphs = IsAckSignalMode(static_cast<int>(n)) ? kGlyphsAckSignal : kGlyphsSignal;
    } else {
        // The reference is used unchecked here because Paint has already tested IsValid().
        const CChannelRef ref = CChannelRef::FromFlatIndex(object);
        const CAbstractInput* input = GetInputObject(ref);
        if (input == nullptr) return;
        const ExternChannelConfig* config = GetExternConfig(ref);
        on = input->IsActive();
        back = GetAlarmBackground(*input, alarm);
        notInUse = input->IsOff();
        fault = input->HasFault();
        inverted = config != nullptr && config->IsInverted();
        state = input->GetStateCode(ref);
    }

    uint16_t fore = GetAlarmForeground(back, alarm);
    uint16_t glyphBack = back;
    // An enable output shows its state by the colour of the pictogram on a white ground, while the
    // field around it keeps the background chosen above.
    if (enable) {
        fore = PaletteColour(on ? 19 : 28);
        glyphBack = kMnemoWhite;
    }
    bool transparent = IsTransparent() && !alarm;
    if (selection == kMnemoWorked) {
        back = glyphBack = kMnemoNavy;
        fore = kMnemoWhite;
        transparent = false;
    }

    uint8_t& cached = GetStateCacheByte(false, element);
    // The selection is not part of the cached state. A change of selection alters the colours only
    // with a full draw.
    if (!full && state == cached) return;
    cached = state;
    const int x = X() + 30;
    const int y = Y() + 12;
    if (!transparent) g_graphics.FillRect(x, y, x + 67, y + 23, back, false);
    else if (!full) RestoreFromPicture(X() + 3, Y() + 3, 68, 24);
    g_graphics.SetForeRaw(fore);
    g_graphics.SetBackRaw(glyphBack);
    if (notInUse || fault) {
        DrawNoValueText(X() + 37, Y() + 18, notInUse);
        return;
    }
    // An inverted signal output that is on gives 43 + 8 + 4 = 55, so glyphs 55 to 58 are drawn.
    PutPictogram(static_cast<uint8_t>(glyphs + (inverted ? 8 : 0) + (on ? 4 : 0)), X() + 32, y, transparent);
}

void CMnemoValue::DrawTwoStateField(int element, bool full, const CAbstractInput& input) {
    // The field has two parts: the pictogram, drawn only on a full draw or a state change, and the
    // alarm mark to its right, drawn on every call because it may blink.
    const CChannelRef ref = CChannelRef::FromFlatIndex(Object());
    bool alarm = false;
    const uint16_t back = GetAlarmBackground(input, alarm);
    const uint16_t fore = GetAlarmForeground(back, alarm);
    const uint8_t state = input.GetStateCode(ref);
    const bool transparent = IsTransparent() && !alarm;
    const bool off = input.IsOff();
    const bool fault = input.HasFault();
    const int x = X() + 30;
    const int y = Y() + 12;
    g_graphics.SetForeRaw(fore);
    g_graphics.SetBackRaw(back);

    uint8_t& cached = GetStateCacheByte(false, element);
    if (full || state != cached) {
        cached = state;
        if (!transparent) g_graphics.FillRect(x, y, x + 95, y + 23, back, false);
        else if (!full) RestoreFromPicture(X() + 3, Y() + 3, 96, 24);
        if (off || fault) {
            DrawNoValueText(x + 7, y + 6, off);
        } else {
            const int first = kGlyphsTwoState + (IsTwoStateInverted(ref) ? 8 : 0) + (input.IsActive() ? 4 : 0);
            PutPictogram(static_cast<uint8_t>(first), x + 1, y, transparent);
        }
    }

    // Nothing wipes an old mark here. It goes only when the field above is cleared, so the state
    // code has to change when the input turns inactive or faulty.
    if (!input.IsActive() || fault) return;
    if (input.IsAcknowledgeKey(ref)) {
        PutAcknowledgeKeyMarkAt(ref, x + 70, y + 12, transparent);
        return;
    }
    // The upper text line is for high alarms, the lower one, 12 pixels down, for low alarms.
    const int markY = input.IsHighAlarm() ? y : y + 12;
    if (IsAlarmBlinking(input) && IsBlinkDark()) {
        if (transparent) {
            // Covers both mark lines, so it does not matter which of them was in use.
            RestoreFromPicture(X() + 73, Y() + 3, 19, 24);
        } else {
            g_graphics.SetCursor(x + 70, markY);
            g_graphics.PutSpaces(2, kFontMedium);
        }
        return;
    }
    const uint8_t mark = input.IsHighAlarm() ? 'H' : 'L';
    g_graphics.PutCharAt(mark, x + 70, markY, kFontMedium, transparent);
    // An outer alarm doubles the letter to HH or LL; an inner one gets a blank in second place.
    g_graphics.PutChar(input.IsOuterAlarm() ? mark : static_cast<uint8_t>(' '), kFontMedium, transparent);
    g_graphics.PutChar(' ', kFontMedium, transparent);
}

// ---------------------------------------------------------------------------
// CMnemoIcon

void CMnemoIcon::Paint(int element, bool full, int) {
    const int object = Object();
    if (object < kFirstOutputObject) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(object);
        const CAbstractInput* input = ref.IsValid() ? GetInputObject(ref) : nullptr;
        if (input == nullptr) return;
        // Status signals share the state icon with outputs; all other channels get a round lamp.
        if (input->IsStatusSignal(ref)) DrawStateIcon(element, full);
        else DrawChannelLamp(element, full, *input, object);
    } else if (object < kFirstLoopObject) {
        DrawStateIcon(element, full);
    } else if (object <= kLastLoopObject) {
        if (const CBaseControl* loop = GetLoop(static_cast<unsigned>(object - kFirstLoopObject)))
            DrawLoopValve(element, full, *loop);
    }
}

void CMnemoIcon::DrawChannelLamp(int element, bool full, const CAbstractInput& input, int object) {
    const CChannelRef ref = CChannelRef::FromFlatIndex(object);
    bool alarm = false;
    uint16_t back = GetAlarmBackground(input, alarm);
    // An input that is active without signalling an alarm is shown grey. The flag is set as well
    // because DrawLamp fills a transparent lamp only when it is true.
    if (input.IsActive() && !input.IsAlarmSignalled()) {
        alarm = true;
        back = kMnemoGrey;
    }
    // Off outranks a fault, and both replace the configured character.
    const uint8_t character = input.IsOff() ? '-' : (input.HasFault() ? '*' : Character());
    const int f = Style() & 1;
    const int w = kFontAdvance[f];
    const int h = kFontHeight[f];
    // The offsets centre the character in a lamp of radius h. If w were 8 and h 16, font 0 would
    // give 12 and 8, half a character left of and above the centre at 16, 16.
    DrawLamp(h + f - w / 2, h / 2, back, character, element, input.GetStateCode(ref), IsAlarmBlinking(input), full,
             alarm, false);
}

void CMnemoIcon::DrawStateIcon(int element, bool full) {
    const int object = Object();
    bool on = false, counts = false, silenced = false, notInUse = false, fault = false, blocking = false;
    uint8_t state = 0;
    if (object >= kFirstOutputObject) {
        const unsigned n = static_cast<unsigned>(object - kFirstOutputObject);
        const COutput* output = GetOutput(n);
        if (output == nullptr) return;
        on = output->IsOn();
        counts = output->IsAlarmRelevant();
        silenced = output->IsSilenced();
        notInUse = COutput::IsConfigDisabled(n);
        blocking = output->IsBlock();
        state = GetOutputStateCode(n);
    } else {
        const CChannelRef ref = CChannelRef::FromFlatIndex(object);
        const CAbstractInput* input = GetInputObject(ref);
        if (input == nullptr) return;
        on = input->IsActive();
        counts = input->IsAlarmSignalled();
        silenced = input->IsSilenced();
        notInUse = input->IsOff();
        fault = input->HasFault();
        state = input->GetStateCode(ref);
    }

    const int f = Style() & 1;
    const int w = kFontAdvance[f];
    const int h = kFontHeight[f];
    // The style byte packs the font in bit 0, the arrow reversal in bit 1, the direction in bits 2
    // and 3, the shape in bits 4 and 5 and the state swap in bit 6. Style 0x25 means font 1,
    // direction 1 and shape 2, a valve.
    const int shape = (Style() >> 4) & 3;
    if (shape >= 2) {
        const uint8_t character = notInUse ? '-' : (fault ? '*' : Character());
        // The swap folds every non-zero state into 0, and this folded value is what DrawValve
        // caches. A change between two non-zero states then causes no repaint of the body.
        if (Style() & 0x40) state = state == 0 ? 1 : 0;
        const int actuator = blocking && on && counts ? 1 : 0;
        DrawValve(0, 0, state, character, state == 0, element, actuator, full, (Style() & 2) != 0,
                  !(on && counts && !silenced));
        return;
    }

    // A large lamp with the direction glyph on its rim.
    const bool lit = on && !fault;
    const uint16_t back = lit ? kLitGreen : record_->background;
    // Must equal the radius DrawLamp works out for a large lamp, since the glyph positions and the
    // centred character are measured from it.
    const int d = 2 * h;
    struct Direction {
        uint8_t glyph;
        int dx, dy;
    };
    // Indexed by the direction bits, with offsets from the lamp's corner. For h = 16, d is 32 and
    // the glyph lands at 29, 1 (up), 55, 27 (right), 29, 52 (down) or 2, 27 (left).
    const Direction directions[4] = {
        {kCodeDirectionUp, d - 3, 1},
        {kCodeDirectionRight, 2 * d - 9, d - 5},
        {kCodeDirectionDown, d - 3, 2 * d - 12},
        {kCodeDirectionLeft, 2, d - 5},
    };
    const Direction& dir = directions[(Style() >> 2) & 3];
    const bool blinking = counts && on && !silenced;
    // Has to come before the character in the centre, which the filled disc would cover.
    DrawLamp(dir.dx, dir.dy, back, dir.glyph, element, state, blinking, full, lit, true);

    const int cx = X() + 27 + d - w / 2;
    const int cy = Y() + 9 + d - h / 2 + 1;
    g_graphics.SetForeRaw(record_->foreground);
    g_graphics.SetBackRaw(back);
    if (blinking && IsBlinkDark()) {
        // cx and cy are screen coordinates, so the picture offset is taken off again.
        if (!lit && IsTransparent()) RestoreFromPicture(cx - 27, cy - 9, w, h);
        else g_graphics.PutCharAt(' ', cx, cy, f, false);
    } else {
        g_graphics.PutCharAt(Character(), cx, cy, f, true);
    }
}

void CMnemoIcon::DrawLoopValve(int element, bool full, const CBaseControl& loop) {
    // The mode serves both as the cached state and, when above 0, as the sign to fill the body.
    // Loop valves have a square actuator and do not blink.
    const int mode = loop.GetMode();
    const uint8_t character = loop.IsActive() ? LoopStateLetter(loop.GetStateGlyph()) : '*';
    DrawValve(0, 0, static_cast<uint8_t>(mode), character, mode > 0, element, 2, full, loop.IsOutputReversed(), true);
}

void CMnemoIcon::DrawLamp(int dx, int dy, uint16_t background, uint8_t character, int element, uint8_t state,
                          bool blinking, bool full, bool alarm, bool large) const {
    // The disc is redrawn only on a full draw or a state change, the character on every call so
    // that it can blink.
    const int f = Style() & 1;
    const int r = large ? 2 * kFontHeight[f] : kFontHeight[f];
    const int font = large ? kFontMedium : f;
    const int cx = X() + 27 + r;
    const int cy = Y() + 9 + r;

    uint8_t& cached = GetStateCacheByte(false, element);
    if (full || state != cached) {
        cached = state;
        if (alarm || !IsTransparent()) {
            g_graphics.FillCircle(cx, cy, r, record_->foreground, background);
        } else {
            // A disc filled for an earlier alarm has to go before the bare outline is drawn.
            if (!full) RestoreFromPicture(X(), Y(), 2 * r, 2 * r);
            g_graphics.DrawCircle(cx, cy, r, record_->foreground);
        }
    }
    const uint16_t text =
        background == kMnemoRed ? kMnemoWhite : (background == kMnemoYellow ? kMnemoBlack : record_->foreground);
    g_graphics.SetForeRaw(text);
    g_graphics.SetBackRaw(background);
    const int x = X() + 27 + dx;
    const int y = Y() + 9 + dy;
    if (blinking && IsBlinkDark()) {
        if (IsTransparent() && !alarm) RestoreFromPicture(x - 27, y - 9, kFontAdvance[font], kFontHeight[font]);
        else g_graphics.PutCharAt(' ', x, y, font, false);
    } else {
        g_graphics.PutCharAt(character, x, y, font, true);
    }
}

void CMnemoIcon::DrawValve(int dx, int dy, uint8_t state, uint8_t character, bool fill, int element, int actuator,
                           bool full, bool reversed, bool steady) const {
    const int f = Style() & 1;
    const int w = kFontAdvance[f];
    const int h = kFontHeight[f];
    const int size = f == 0 ? 11 : 13;
    // Distance from the actuator's centre to the far end of the stem. For size 11 and w = 8 it is
    // 5 + 16 = 21; in direction 0 the stem then runs from cy + 16 to cy + 29, the middle of a body
    // that starts at cy + 24.
    const int half = size / 2 + 2 * w;
    const int d = (Style() >> 2) & 3;
    const int cx = X() + 27 + dx;
    const int cy = Y() + 9 + dy;
    const uint16_t fore = record_->foreground;
    const uint16_t back = record_->background;

    uint8_t& cached = GetStateCacheByte(false, element);
    const bool repaint = full || state != cached;
    cached = state;
    // Restores the element's whole box even when the background is not transparent. The box must
    // enclose the body, stem and actuator, or remains of the old valve stay on screen.
    if (repaint && !full) RestoreFromPicture(X(), Y(), W(), H());
    if (repaint) {
        const int mode = fill ? 1 : 0;
        switch (d) {
        case 0: g_graphics.DrawValveH(cx, cy + 3 * w, size, fore, back, mode, true); break;
        case 2: g_graphics.DrawValveH(cx, cy, size, fore, back, mode, false); break;
        case 1: g_graphics.DrawValveV(cx, cy, size, fore, back, mode, true); break;
        default: g_graphics.DrawValveV(cx + 3 * w, cy, size, fore, back, mode, false); break;
        }
    }

    int ax, ay;
    // The actuator sits above the body for direction 0, right for 1, below for 2 and left for 3,
    // in the same order as the lamp's direction table.
    switch (d) {
    case 0: ax = cx + size; ay = cy + w; break;
    case 2: ax = cx + size; ay = cy - 1 + half + w; break;
    case 1: ax = cx - 1 + half + w; ay = cy + size; break;
    default: ax = cx + w; ay = cy + size; break;
    }
    uint16_t text = fore;
    uint16_t textBack = back;
    // 1 is a red disc for a blocking output in effect, 2 the square of a loop, and anything else
    // an open circle.
    if (actuator == 1) {
        g_graphics.FillCircle(ax, ay, w, fore, kMnemoRed);
        text = kMnemoWhite;
        textBack = kMnemoRed;
    } else if (actuator == 2) {
        g_graphics.DrawRect(ax - w, ay - w, ax + w, ay + w, fore, false);
    } else {
        g_graphics.DrawCircle(ax, ay, w, fore);
    }
    g_graphics.SetForeRaw(text);
    g_graphics.SetBackRaw(textBack);
    const int tx = ax + f - w / 2;
    const int ty = ay + 1 - h / 2;
    if (!steady && IsBlinkDark()) g_graphics.PutCharAt(' ', tx, ty, f, false);
    else g_graphics.PutCharAt(character, tx, ty, f, true);

    // The stem and arrowhead do not blink, so they are drawn only together with the body.
    if (!repaint) return;
    // The stem from the actuator to the body, and its arrowhead: three
    // strokes across the stem, one pixel apart.
    int hx, hy, sx, sy;
    switch (d) {
    case 0:
        g_graphics.DrawLine(ax, ay + w, ax, ay + half, fore, false);
        hx = ax; hy = reversed ? ay + half - 3 : ay + w + 3; sx = 0; sy = reversed ? -1 : 1;
        break;
    case 1:
        g_graphics.DrawLine(ax - half, ay, ax - w, ay, fore, false);
        hx = reversed ? ax - half + 3 : ax - w - 3; hy = ay; sx = reversed ? 1 : -1; sy = 0;
        break;
    case 2:
        g_graphics.DrawLine(ax, ay - half, ax, ay - w, fore, false);
        hx = ax; hy = reversed ? ay - half + 3 : ay - w - 3; sx = 0; sy = reversed ? 1 : -1;
        break;
    default:
        g_graphics.DrawLine(ax + w, ay, ax + half, ay, fore, false);
        hx = reversed ? ax + half - 3 : ax + w + 3; hy = ay; sx = reversed ? -1 : 1; sy = 0;
        break;
    }
    // Strokes run from the tip backwards and widen at the third. Normally the tip lies three
    // pixels from the actuator and points at it; when reversed it lies near the body end and
    // points there.
    static constexpr int kHalfWidths[3] = {1, 1, 2};
    for (int k = 0; k < 3; ++k) {
        const int px = hx + k * sx;
        const int py = hy + k * sy;
        const int hw = kHalfWidths[k];
        if (sx == 0) g_graphics.DrawHLine(px - hw, px + hw, py, fore, false);
        else g_graphics.DrawVLine(px, py - hw, py + hw, fore, false);
    }
}

// ---------------------------------------------------------------------------
// CMnemoPanel

bool CMnemoPanel::IsVisible() const {
    const int object = Object();
    // Bits 2 to 6 of the style select conditions: 1 outer low, 2 inner low, 4 inner high, 8 outer
    // high, 16 fault. Style 0x32 gives mask 12 with bit 1 set, so the panel shows during any high
    // alarm.
    const unsigned mask = (Style() >> 2) & 0x1F;
    const bool whileHolds = (Style() & 2) != 0;
    if (object < kFirstOutputObject) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(object);
        const CAbstractInput* input = ref.IsValid() ? GetInputObject(ref) : nullptr;
        if (input == nullptr) return false;
        // For inputs that are not analog the mask bits have no separate meaning: any of them, or
        // bit 1, shows the panel while active; with none set it shows while inactive.
        if (!input->IsAnalog(ref)) return input->IsActive() == (mask != 0 || whileHolds);
        unsigned alarms = 0;
        if (input->HasFault()) {
            alarms = 16;
        } else if (input->IsActive()) {
            if (input->IsHighAlarm()) alarms = input->IsOuterAlarm() ? 8 : 4;
            else alarms = input->IsOuterAlarm() ? 1 : 2;
        }
        // An empty mask stands for the absence of alarms and faults. With bit 1 set the panel then
        // shows while all is normal, and with it clear while anything is wrong.
        const bool holds = mask == 0 ? alarms == 0 : (mask & alarms) != 0;
        return whileHolds ? holds : !holds;
    }
    if (object < kFirstLoopObject) {
        const COutput* output = GetOutput(static_cast<unsigned>(object - kFirstOutputObject));
        return output != nullptr && output->IsOn() == (mask != 0);
    }
    return false;
}

namespace {

// The caption's bytes: it may run on into the records after its own, as far
// as the scheme table goes (a record outside the table has its 15 bytes).
const uint8_t* CaptionBytes(const MnemoElementConfig& record, size_t& room) {
    const auto* table = reinterpret_cast<const uint8_t*>(g_mnemoSchemes);
    // The addresses are compared as integers because ordering pointers into unrelated objects is
    // not defined. The result is formed from the table's base, so that reading may go on past the
    // record's own text.
    const auto start = reinterpret_cast<uintptr_t>(table);
    const auto at = reinterpret_cast<uintptr_t>(record.text);
    if (at >= start && at < start + sizeof g_mnemoSchemes) {
        room = start + sizeof g_mnemoSchemes - at;
        return table + (at - start);
    }
    room = sizeof record.text;
    return record.text;
}

}  // namespace

int CMnemoPanel::GetCaptionLength() const {
    size_t room = 0;
    const uint8_t* text = CaptionBytes(*record_, room);
    // The caption ends at a zero byte, after 47 bytes or at the end of the table, whichever comes
    // first.
    const size_t limit = std::min<size_t>(room, 47);
    size_t n = 0;
    while (n < limit && text[n] != 0) ++n;
    return static_cast<int>(n);
}

void CMnemoPanel::Paint(int element, bool full, int) {
    uint8_t& shown = GetStateCacheByte(false, element);
    // A panel that has become hidden is not wiped here; that is left to Erase, which is why the
    // shown flag stays set on this return.
    if (!IsVisible() || (!full && shown != 0)) return;
    shown = 1;
    if (!IsTransparent()) g_graphics.FillRect(X() + 27, Y() + 9, X() + 26 + W(), Y() + 8 + H(), record_->background, false);
    const int f = Style() & 1;
    // Cuts the caption to what fits the width. With a width of 100 and an advance of 8, 15
    // characters become 12, and the 96 pixels they take are centred with 2 to spare on the left.
    const int n = std::min(GetCaptionLength(), W() / kFontAdvance[f]);
    size_t room = 0;
    const uint8_t* text = CaptionBytes(*record_, room);
    g_graphics.SetForeRaw(record_->foreground);
    g_graphics.SetBackRaw(record_->background);
    g_graphics.PutPaddedAt(text, n, X() + 27 + (W() - n * kFontAdvance[f]) / 2, Y() + 9 + (H() - kFontHeight[f]) / 2, f,
                           IsTransparent());
}

// Acts once, when a panel that was shown has become hidden. The picture is copied over anything
// else drawn in that area, and the true result lets the caller know.
bool CMnemoPanel::Erase(int element) const {
    uint8_t& shown = GetStateCacheByte(false, element);
    if (IsVisible() || shown == 0) return false;
    shown = 0;
    RestoreFromPicture(X(), Y(), W(), H());
    return true;
}
