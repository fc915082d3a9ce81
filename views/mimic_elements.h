#pragma once
// The live elements of a mimic scheme: value fields, lamps and valves,
// caption panels, bars, dial gauges, flow streams, small trends and loop
// faces. One prototype object per class, bound to an element record and its
// scheme before each draw (CMnemoElem::Bind); everything an element
// remembers between draws lives in its byte of the state cache, indexed by
// the element's number in the scheme.
//
// Records are picture coordinates (x 0-612, y 0-470); the picture area
// starts at (27, 9) of the screen. Element colours are raw 16-bit pixels.
// The records come from the configuration image: an element whose origin
// lies outside the picture is not drawn, fonts outside the six read as
// font 0, and every drawing is clipped by the buffers it goes into; texts
// are cut at the screen's right edge, never wrapped.
#include <cstdint>

#include "core/config_records.h"

class CAbstractInput;
class CBaseControl;
class CDateTime;

// The hundredths of the current time, taken once at the start of every
// scheme draw: all blinking in one draw follows it.
extern uint8_t g_mnemoBlinkPhase;
// Firmware tick of each trend element's last periodic redraw.
extern uint32_t g_mnemoTrendDrawTicks[100];

// Element types (record byte 2, bits 0-3).
enum MnemoElementType : uint8_t {
    kMnemoNone = 0,
    kMnemoValueType = 1,
    kMnemoIconType = 2,
    kMnemoPanelType = 3,
    kMnemoBarType = 4,
    kMnemoGaugeType = 5,
    kMnemoStreamType = 6,
    kMnemoTrendType = 7,
    kMnemoControlType = 8,
};

// Raw colours the elements use.
inline constexpr uint16_t kMnemoRed = 0x001F;
inline constexpr uint16_t kMnemoYellow = 0x079E;
inline constexpr uint16_t kMnemoWhite = 0xFFFF;
inline constexpr uint16_t kMnemoBlack = 0x0000;
inline constexpr uint16_t kMnemoNavy = 0x7000;
inline constexpr uint16_t kMnemoFrame = 0x630C;

// The selection argument of Draw.
enum MnemoSelection : int { kMnemoNotSelected = 0, kMnemoSelected = 1, kMnemoWorked = 2 };

class CMnemoElem {
public:
    // Draws the bound element: full repaints all of it, else what changed.
    // Its texts are cut at the screen's right edge: the printer's wrap would
    // carry the text of an element placed partly off the screen on at the
    // left edge, over whatever is there.
    void Draw(int element, bool full, int selection);
    virtual int GetWidth() const;
    virtual int GetHeight() const;

    void Bind(const MnemoElementConfig* record, int scheme);
    const MnemoElementConfig& Record() const { return *record_; }

    // A w x h rectangle of the bound scheme's picture (picture coordinates)
    // to the same place of the drawing target; the part outside the picture
    // is left.
    void RestoreFromPicture(int x, int y, int w, int h) const;
    void DrawSelectionFrame(bool on) const;

    // The alarm colour of a channel in signalled alarm without a fault (red
    // on an LL/HH limit, yellow on the others), else the record's
    // background; alarm says which.
    uint16_t GetAlarmBackground(const CAbstractInput& input, bool& alarm) const;
    uint16_t GetAlarmForeground(uint16_t background, bool alarm) const;
    static bool IsAlarmBlinking(const CAbstractInput& input);
    // In the dark part of the blink (0.3 s of each second).
    static bool IsBlinkDark() { return g_mnemoBlinkPhase < 30; }

    // Whether a record can be drawn: a type, a size below the picture's and
    // an origin inside it.
    static bool IsDrawable(const MnemoElementConfig& record);
    // A font number from style bits; past the six fonts, font 0.
    static int ValidFont(int font) { return font >= 0 && font <= 5 ? font : 0; }

protected:
    CMnemoElem() = default;
    ~CMnemoElem() = default;

    // The element's own drawing, behind Draw.
    virtual void Paint(int element, bool full, int selection) = 0;

    int X() const { return record_->x; }
    int Y() const { return record_->y; }
    int W() const { return record_->width; }
    int H() const { return record_->height; }
    uint8_t Style() const { return record_->style; }
    bool IsTransparent() const { return (record_->style & 0x80) != 0; }
    int Object() const { return record_->object; }
    // The first text byte (caption, icon character).
    uint8_t Character() const { return record_->text[0]; }
    // The picture row of the bound scheme.
    const uint16_t* Picture(int x, int y) const;
    // The rectangle of the element as the record gives it: background or,
    // transparent, the picture.
    void ClearRect(int x, int y, int w, int h) const;

    const MnemoElementConfig* record_ = nullptr;
    int scheme_ = 0;
};

// A value, state or two-state field (types 1 and 9-15).
class CMnemoValue final : public CMnemoElem {
public:
    int GetWidth() const override;
    int GetHeight() const override;

    int GetFont() const { return ValidFont(Style() & 7); }
    // Digit cells shown: the width field, at most 11.
    int GetDigits() const;

private:
    void Paint(int element, bool full, int selection) override;
    void DrawValueField(int element, bool full, int selection, const CAbstractInput* input, CBaseControl* loop);
    void DrawStateField(int element, bool full, int selection);
    void DrawTwoStateField(int element, bool full, const CAbstractInput& input);
};

// A lamp or a valve (type 2).
class CMnemoIcon final : public CMnemoElem {
public:
    void DrawLamp(int dx, int dy, uint16_t background, uint8_t character, int element, uint8_t state, bool blinking,
                  bool full, bool alarm, bool large) const;
    void DrawValve(int dx, int dy, uint8_t state, uint8_t character, bool fill, int element, int actuator, bool full,
                   bool reversed, bool steady) const;

private:
    void Paint(int element, bool full, int selection) override;
    void DrawChannelLamp(int element, bool full, const CAbstractInput& input, int object);
    void DrawStateIcon(int element, bool full);
    void DrawLoopValve(int element, bool full, const CBaseControl& loop);
};

// A caption shown while a condition holds, or while it does not (type 3).
class CMnemoPanel final : public CMnemoElem {
public:
    bool IsVisible() const;
    // Before a partial draw: a panel no longer visible gives its place back
    // to the picture; true when it did.
    bool Erase(int element) const;
    // Caption characters: up to the first NUL, at most 47, never past the
    // scheme table.
    int GetCaptionLength() const;

private:
    void Paint(int element, bool full, int selection) override;
};

// A bar of an analog channel or a loop's actuator (type 4).
class CMnemoBar final : public CMnemoElem {
public:
    // Filled pixels of a bar of length L.
    static int FilledLength(double value, float low, float high, int length, bool bad);

private:
    void Paint(int element, bool full, int selection) override;
};

// A dial gauge of an analog channel (type 5).
class CMnemoGauge final : public CMnemoElem {
public:
    // The needle's position 0-100 of a value, 255 for none.
    static uint8_t NeedlePosition(double value, float low, float high, bool shown);
    // The point at radius r of position p (0 lower left, 50 top, 100 lower
    // right) around (cx, cy).
    static void GaugeNeedlePoint(int p, int r, int cx, int cy, int& x, int& y);
    int GetRadius() const { return W() / 2 - 3; }
    int GetNeedleRadius() const;
    int GetCentreX() const { return X() + 27 + W() / 2; }
    int GetCentreY() const { return Y() + 28 + GetRadius(); }

private:
    void Paint(int element, bool full, int selection) override;
};

// A flow stream: solid while its source is active, moving dashes while it
// is idle (type 6).
class CMnemoStream final : public CMnemoElem {
private:
    void Paint(int element, bool full, int selection) override;
};

// A small trend of up to four pens (type 7).
class CMnemoTrend final : public CMnemoElem {
public:
    static constexpr uint8_t kPenColours[4] = {16, 19, 20, 18};
    int GetPlotHeight() const { return H() - 2 - ((Style() & 0x10) ? 12 : 0); }
    static int GetDivisions(int height) { return height < 100 ? 2 : (height < 200 ? 4 : 10); }

private:
    void Paint(int element, bool full, int selection) override;
    void DrawGrid(int plotHeight, int period, const CDateTime& now) const;
    void DrawLabels(int plotHeight, int period, const CDateTime& now) const;
};

// A control loop's face: its mode and the value the operator steps
// (type 8).
class CMnemoControl final : public CMnemoElem {
public:
    int GetWidth() const override;
    int GetHeight() const override;

    int GetFont() const { return ValidFont(Style() & 7); }
    static constexpr uint8_t kModeColours[4] = {20, 18, 17, 19};

private:
    void Paint(int element, bool full, int selection) override;
};

extern CMnemoValue g_mnemoValue;
extern CMnemoIcon g_mnemoIcon;
extern CMnemoPanel g_mnemoPanel;
extern CMnemoBar g_mnemoBar;
extern CMnemoGauge g_mnemoGauge;
extern CMnemoStream g_mnemoStream;
extern CMnemoTrend g_mnemoTrend;
extern CMnemoControl g_mnemoControl;

// The prototype of an element type; null for type 0.
CMnemoElem* GetMnemoElement(int type);
