#pragma once
// The controller's one graphics context: a 640 x 480 frame buffer of 16-bit
// pixels, a second buffer of the same size (save-under stack of the popups
// and off-screen canvas), the text cursor and colours, the backlight and the
// progress bar. Text and number output draws through the same context.
//
// Every primitive clips: coordinates from records or callers never read or
// write outside a buffer.
#include <cstddef>
#include <cstdint>

#include "core/parse_decimal.h"
#include "display/char_table.h"
#include "display/palette.h"

class CChannelRef;
class CDateTime;
struct HardwareConfig;

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr size_t kScreenPixels = static_cast<size_t>(kScreenWidth) * kScreenHeight;

extern uint16_t g_frameBuffer[kScreenPixels];
extern uint16_t g_saveBuffer[kScreenPixels];

// Length correction of a stepped line by its slope (index = 10 x the ratio
// of the shorter to the longer axis): a diagonal step is longer than one.
inline constexpr double kSlopeFactor[11] = {1.00, 1.01, 1.03, 1.06, 1.09, 1.14, 1.19, 1.25, 1.31, 1.37, 1.44};

// Depth below the top of a gauge ring of radius r of the scale point at
// fraction f (0 lower left, 1 lower right, clockwise over the top), negative
// on the right half; fallback when f is negative (no limit) or NaN.
int GaugeLimitOffset(int r, float f, int fallback);

// Fonts by number: 0 6x8 text, 1 8x12 text, 2 16x24 digits and pictograms,
// 3 12x16 text (digits composed of 6x8 quarters), 4 28x40 digits, 5 3x5 digits.
enum FontId : int {
    kFontSmall = 0,
    kFontMedium = 1,
    kFontLarge = 2,
    kFontText16 = 3,
    kFontHuge = 4,
    kFontTiny = 5,
};
inline constexpr int kFontCount = 6;

// Digit codes of PutDigit.
inline constexpr uint8_t kDigitBlank = 10;
inline constexpr uint8_t kDigitMinus = 12;
inline constexpr uint8_t kDigitPoint = 13;

// Built-in texts in display codes (terminated).
inline constexpr int kUnitNameCount = 17;
inline constexpr int kUnitNameLength = 6;
extern const DisplayText<kUnitNameLength> kUnitNames[kUnitNameCount];
extern const DisplayText<3> kMonthNames[12];
inline constexpr int kBoardTypeCount = 21;
inline constexpr int kModuleTypeCount = 19;
// Each text begins with the two-character type code (a blank second
// character is not printed).
extern const char* const kBoardTypeTexts[kBoardTypeCount];
extern const char* const kModuleTypeTexts[kModuleTypeCount];

class CGraphics {
public:
    // Set-up and state ----------------------------------------------------
    void InitDisplay();
    // Device steps; nothing to do in the emulator.
    void StartController() {}
    void InitController() {}
    void SetDisplayOn(bool) {}

    uint16_t* GetTargetBuffer() const { return target_; }
    // Address of pixel (x, y) of the target; coordinates outside the buffer
    // are moved to its nearest edge so the pointer always lies inside.
    uint16_t* PixelAddress(int x, int y) const;

    void SetForeColour(unsigned index) { foreground_ = PaletteColour(index); }
    void SetBackColour(unsigned index) { background_ = PaletteColour(index); }
    void SetColours(unsigned foreIndex, unsigned backIndex) {
        SetForeColour(foreIndex);
        SetBackColour(backIndex);
    }
    void SetForeRaw(uint16_t value) { foreground_ = value; }
    void SetBackRaw(uint16_t value) { background_ = value; }
    uint16_t GetForeRaw() const { return foreground_; }
    uint16_t GetBackRaw() const { return background_; }

    // Positions far off the screen are held at +-16384 (they only clip).
    void SetCursor(int x, int y);
    void SetCursorX(int x);
    void SetCursorY(int y);
    int GetCursorX() const { return cursorX_; }
    int GetCursorY() const { return cursorY_; }
    // x += dx; from column 634 on the cursor wraps to the next 8-pixel row,
    // unless text wrapping is off.
    void AdvanceCursor(int dx);
    // On (as the context starts), text that reaches column 634 goes on at
    // column 0, 8 rows lower. Off, it runs on to the right and is cut at the
    // screen's edge (CClippedText).
    void SetTextWrap(bool on) { wrapText_ = on; }
    bool IsTextWrapping() const { return wrapText_; }

    // Pixels and lines ------------------------------------------------------
    void SetPixel(int x, int y, unsigned index) { PlotRaw(x, y, PaletteColour(index)); }
    void SetPixelRaw(int x, int y, uint16_t value) { PlotRaw(x, y, value); }
    void DrawHLine(int x0, int x1, int y, unsigned colour, bool isPalette);
    void DrawVLine(int x, int y0, int y1, unsigned colour, bool isPalette);
    void DrawLine(int x0, int y0, int x1, int y1, unsigned colour, bool isPalette);
    // length 0: up to and including (x1, y1); otherwise about length pixels
    // measured along the line.
    void DrawLineSegment(int x0, int y0, int x1, int y1, int length, unsigned colour, bool isPalette);
    // source: null, or the background picture's pixel (613-pixel rows) under
    // the line's first pixel; gap pixels then show the picture.
    void DrawDashedHLine(int x0, int x1, int y, int dash, int gap, uint16_t dashValue, uint16_t gapValue,
                         int phase, const uint16_t* source);
    void DrawDashedVLine(int x, int y0, int y1, int dash, int gap, uint16_t dashValue, uint16_t gapValue,
                         int phase, const uint16_t* source);
    void DrawDottedHLine(int x0, int x1, int y, int dash, int gap, unsigned colour, bool isPalette);
    void DrawDottedVLine(int x, int y0, int y1, int dash, int gap, unsigned colour, bool isPalette);

    // Areas -----------------------------------------------------------------
    void FillRect(int x0, int y0, int x1, int y1, unsigned colour, bool isPalette);
    void DrawRect(int x0, int y0, int x1, int y1, unsigned colour, bool isPalette);
    // width x height palette indices, row by row.
    void DrawIndexedBitmap(int x, int y, int width, int height, const uint8_t* pixels);
    // The framed box of a popup; caption null: no caption bar.
    void DrawCaptionBox(int x, int y, int width, int height, const char* caption, unsigned frameIndex,
                        unsigned fillIndex, unsigned textIndex);

    // Circles and symbols (raw colours) -------------------------------------
    void DrawCircle(int cx, int cy, int r, uint16_t value);
    void DrawDialOutline(int cx, int cy, int r, uint16_t value);
    void FillCircle(int cx, int cy, int r, uint16_t outlineValue, uint16_t fillValue);
    // limits: four scale fractions of the zone borders, negative = none.
    void DrawGaugeArc(int cx, int cy, int r, int thickness, const float limits[4]);
    // Zone 0-4 of a ring point at depth below the top, by the zone borders of
    // the last DrawGaugeArc.
    int GetGaugeZone(bool rightSide, int depth) const;
    void DrawValveV(int x, int y, int size, uint16_t outlineValue, uint16_t fillValue, int fillMode,
                    bool leftSide);
    void DrawValveH(int x, int y, int size, uint16_t outlineValue, uint16_t fillValue, int fillMode,
                    bool leftSide);

    // Save-under stack --------------------------------------------------------
    void ResetSaveStack();
    void PushRect(int x0, int y0, int x1, int y1);
    void PopRect(int x0, int y0, int x1, int y1);
    void SaveUnder(int x, int y, int width, int height, bool withCaption);
    void RestoreUnder(int x, int y, int width, int height, bool withCaption);
    uint32_t GetSaveStackTop() const { return saveTop_; }

    // Off-screen canvas -------------------------------------------------------
    void SelectTarget(bool toScreen) { target_ = toScreen ? g_frameBuffer : g_saveBuffer; }
    void CopySavedRect(int x0, int y0, int x1, int y1);

    // Progress bar and backlight ----------------------------------------------
    void BeginProgress(int steps);
    void StepProgress();
    void WakeBacklight();
    void UpdateBacklight();
    void SetBrightness(uint8_t level);
    void ApplyBacklight();
    uint8_t GetBrightness() const { return brightness_; }
    int32_t GetBacklightIdleCount() const { return idleCount_; }
    // The lamp line of the board port: on from brightness 8.
    bool IsLampOn() const { return brightness_ >= 8; }
    void DrawAboutScreen();

    // Characters and strings ----------------------------------------------------
    // transparent: only the glyph's set pixels are drawn.
    void PutChar(uint8_t code, int font, bool transparent);
    void PutCharAt(uint8_t code, int x, int y, int font, bool transparent);
    void PutCharRepeated(uint8_t code, int count, int font, bool transparent);
    // At most 80 characters, up to the terminator.
    void PutString(const uint8_t* text, int font, bool transparent);
    void PutString(const char* text, int font, bool transparent) { PutString(AsCodes(text), font, transparent); }
    void PutString(std::nullptr_t, int, bool) {}
    void PutStringAt(const uint8_t* text, int x, int y, int font);
    void PutStringAt(const char* text, int x, int y, int font) { PutStringAt(AsCodes(text), x, y, font); }
    // Exactly width characters: the text, then blanks from its terminator on.
    void PutPadded(const uint8_t* text, int width, int font, bool transparent);
    void PutPadded(const char* text, int width, int font, bool transparent) {
        PutPadded(AsCodes(text), width, font, transparent);
    }
    void PutPadded(std::nullptr_t, int width, int font, bool transparent) {
        PutPadded(static_cast<const uint8_t*>(nullptr), width, font, transparent);
    }
    void PutPaddedAt(const uint8_t* text, int width, int x, int y, int font, bool transparent);
    void PutPaddedAt(const char* text, int width, int x, int y, int font, bool transparent) {
        PutPaddedAt(AsCodes(text), width, x, y, font, transparent);
    }
    void PutPaddedAt(std::nullptr_t, int width, int x, int y, int font, bool transparent) {
        PutPaddedAt(static_cast<const uint8_t*>(nullptr), width, x, y, font, transparent);
    }
    void PutSpaces(int count, int font);
    // Two-character code; a blank second character is skipped.
    void PutCode2(const char* code, int font);

    // Digits and integers ---------------------------------------------------------
    void PutDigit(int font, uint8_t digitCode, bool transparent);
    void PutDigit28x40(uint8_t digitCode, bool transparent);
    void PutTinyDigit(uint8_t digitCode, bool transparent);
    void PutTinyNumber2(int n);
    void PutCompositeDigit(uint8_t digitCode, bool transparent);
    void PutCompositeDigitAt(uint8_t digitCode, int x, int y, bool transparent);
    void PutCompositeNumber2At(int n, int x, int y);
    // Two (three) decimal digits of n 0-99 (0-999); others show as stars.
    void PutNumber2(int n, int font, bool transparent);
    void PutNumber3(int n, int font);
    void PutNumber2At(int n, int x, int y, int font, bool transparent);
    void PutNumber3At(int n, int x, int y, int font);
    void PutDecimalPoint(int font, bool transparent);

    // Numbers -----------------------------------------------------------------------
    // Digit string of value in the number scratch: count digits after the
    // point (significantMode false) or count significant digits (true).
    // pointPosition: digits before the point (negative: zeros after it).
    // A value that is not finite gives an empty string.
    const char* FormatDecimal(double value, int count, int& pointPosition, bool& negative,
                              bool significantMode);
    const char* FormatFloat(double value, int count, int& pointPosition, bool& negative) {
        return FormatDecimal(value, count, pointPosition, negative, false);
    }
    const char* GetNumberScratch() const { return scratch_; }
    // A real number in a field of about cells character cells; a sign cell in
    // front when signCell; padLeft right-aligns it. Values of 1e18 and more,
    // infinities and NaN show as stars.
    void PutFloat(double value, int cells, bool signCell, bool padLeft, int font, bool transparent);
    void PutFloatValue(uint32_t bits, int cells, bool signCell, bool padLeft, int font, bool transparent);
    void PutFloatAt(double value, int cells, bool signCell, bool padLeft, int x, int y, int font,
                    bool transparent);
    void PutPercent(int n, bool withSign, int font, bool transparent);
    void PutPercentAt(int n, bool withSign, int x, int y, int font, bool transparent);
    // asClock: value in 5-minute steps as hh:mm; else tenths as " nn.n";
    // noneWhenZero: 0 reads as the word for "none".
    void PutTimeOrTenths(int value, bool asClock, bool noneWhenZero, int font);
    void PutDate(const CDateTime& date, bool monthName, bool withYear, int font);
    // The colon blinks with the current second unless steadyColon.
    void PutTime(const CDateTime& time, bool withSeconds, bool steadyColon, int font, bool transparent);
    // hh:mm:ss, two digits each (the program clocks).
    void PutProgramTimeAt(int hours, int minutes, int seconds, int x, int y, int font = kFontMedium);

    // Labels (opaque, at the cursor) ------------------------------------------------------
    void PutInputLabelEx(const CChannelRef& reference, bool separator, int font);
    void PutInputLabel(const CChannelRef& reference, int font) { PutInputLabelEx(reference, true, font); }
    void PutInputLabelAt(const CChannelRef& reference, int x, int y, int font);
    void PutInputLabelExAt(const CChannelRef& reference, bool separator, int x, int y, int font);
    void PutOutputLabel(int i, int font);
    void PutObjectLabel(int n, int font);
    void PutObjectName(int n, int font);
    void PutLoopLabel(int loop, int font);
    // Loop mode letter: 0 Manual, 1 Automatic, 2 Remote, 3 Cascade; autotuning
    // has a letter of its own.
    void PutLoopModeLetter(int mode, bool autotuning, int font, bool transparent);
    void PutChannelLabel(int channel, int font);
    void PutChannelLabelAt(int channel, int x, int y, int font);
    // 0-16 built-in names, 17-21 the user's unit texts, 22 and up nothing.
    void PutUnitName(int code, int font);
    void PutUnitNameAt(int code, int x, int y, int font);
    void PutDeviceCode(const HardwareConfig& hardware, bool extended, bool zeroed, int font);

private:
    static const uint8_t* AsCodes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }
    static int ValidFont(int font) { return font >= 0 && font < kFontCount ? font : kFontSmall; }
    static uint16_t Colour(unsigned colour, bool isPalette) {
        return isPalette ? PaletteColour(colour) : static_cast<uint16_t>(colour);
    }

    void PlotRaw(int x, int y, uint16_t value) {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(kScreenWidth) &&
            static_cast<unsigned>(y) < static_cast<unsigned>(kScreenHeight)) {
            target_[x + kScreenWidth * y] = value;
        }
    }
    void HLineRaw(int x0, int x1, int y, uint16_t value);
    // A fill run that is empty when x0 > x1.
    void HLineRawIfOrdered(int x0, int x1, int y, uint16_t value) {
        if (x0 <= x1) HLineRaw(x0, x1, y, value);
    }
    void VLineRaw(int x, int y0, int y1, uint16_t value);
    void FillRaw(int x0, int y0, int x1, int y1, uint16_t value);
    void SegmentRaw(int x0, int y0, int x1, int y1, int length, uint16_t value);
    void CircleOutline(int cx, int cy, int r, uint16_t value, bool dial);
    void Valve(int x, int y, int size, uint16_t outlineValue, uint16_t fillValue, int fillMode, bool leftSide,
               bool horizontal);
    void ValvePlot(int x, int y, uint16_t value, bool horizontal) {
        if (horizontal) PlotRaw(y, x, value); else PlotRaw(x, y, value);
    }

    // Glyph cell of rows given as bit masks (bit w - 1 = left column).
    void BlitRows(int x, int y, int width, int height, const uint32_t* rows, bool transparent);
    void PaintCell(int width, int height, bool transparent);
    void PutFont0Glyph(uint8_t code, bool transparent);
    void PutStars(int count, int font);
    void PutDigitChar(int digit, int font, bool transparent);
    void PutCodes(const char* text, int font);
    void PutTwoDigits(int n, int font, bool transparent);

    int32_t idleCount_ = 0;
    uint32_t saveTop_ = 0;
    uint8_t brightness_ = 0;
    int32_t cursorX_ = 0;
    int32_t cursorY_ = 0;
    uint8_t progressStep_ = 0;
    uint8_t progressSteps_ = 0;
    uint16_t* target_ = g_frameBuffer;
    uint16_t foreground_ = 0;
    uint16_t background_ = 0;
    char scratch_[100] = {};
    bool wrapText_ = true;

    // Bookkeeping of the save-under stack: pixels each push really saved, so
    // that a push cut short at the limit is never popped from someone
    // else's pixels.
    static constexpr int kMaxSaveDepth = 32;
    uint32_t savedPixels_[kMaxSaveDepth] = {};
    int saveDepth_ = 0;
    int lostPushes_ = 0;
    // Zone borders of the gauge ring being drawn.
    int gaugeLimits_[4] = {};
    // Runs while the sounder is on (the device's sounder timing).
    uint8_t sounderCounter_ = 0;
};

extern CGraphics g_graphics;

// While it lives, text is cut at the screen's right edge instead of
// wrapping; the wrapping in force before comes back at its end.
class CClippedText {
public:
    CClippedText() : wrapped_(g_graphics.IsTextWrapping()) { g_graphics.SetTextWrap(false); }
    ~CClippedText() { g_graphics.SetTextWrap(wrapped_); }
    CClippedText(const CClippedText&) = delete;
    CClippedText& operator=(const CClippedText&) = delete;

private:
    bool wrapped_;
};
