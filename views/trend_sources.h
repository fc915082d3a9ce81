#pragma once
// The pens of the trend screens: each binds to one source, keeps the 488
// display points of its curve and tells the screen how to label, scale and
// colour it. CMainTrend reads an archive channel, CRegTrend one signal of a
// control loop from the loop's histories. The screens build the pens in
// place in g_trendPens, bind them with SetSource and never free them.
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/channel_ref.h"
#include "core/date_time.h"

class CAbstractInput;
class CArchiveChannel;
class CBaseControl;
struct ArchiveChannelConfig;

inline constexpr unsigned kTrendPoints = 488;
inline constexpr unsigned kTrendPenMax = 12;
inline constexpr unsigned kTrendPenAreaSize = 6;
inline constexpr uint16_t kTrendNoPoint = 0xFFFF;
// A limit mark of this value (anything from 2 up) is not set.
inline constexpr float kNoLimitMark = 10.0f;

// Palette indices by pen 0-11: the curve and legend colour, and the colour
// of text printed on it.
inline constexpr uint8_t kPenColours[kTrendPenMax] = {16, 17, 18, 19, 20, 21, 22, 23, 71, 72, 73, 74};
inline constexpr uint8_t kPenTextColours[kTrendPenMax] = {15, 15, 15, 15, 15, 0, 0, 0, 15, 15, 0, 15};

// Signal kinds of CRegTrend; a pen code is loop << 4 | kind.
enum RegTrendKind : uint8_t {
    kRegSetpoint = 0,          // effective setpoint, no points
    kRegProcessValue = 1,      // PV history
    kRegOutput = 2,            // output history, percent
    kRegRemoteHistory = 3,     // remote setpoint channel with the next loop's PV history
    kRegRemote = 4,            // remote setpoint channel, no points
};
inline constexpr uint8_t kUnboundPen = 255;

class CDispTrend {
public:
    CDispTrend();
    CDispTrend(const CDispTrend&) = delete;
    CDispTrend& operator=(const CDispTrend&) = delete;

    // Virtual operations in slot order.
    virtual void SetSource(int n, int pen) = 0;                 // 0
    virtual bool IsAnalogSource() const = 0;                    // 1
    virtual bool IsStatusSignal() const = 0;                    // 2: values shown as a state
    virtual bool IsTemperatureSensor() const = 0;               // 3
    virtual bool IsOutputSignal() const = 0;                    // 4
    virtual bool IsStepOutputSignal() const = 0;                // 5
    virtual float GetScaleLow() const = 0;                      // 6
    virtual float GetScaleHigh() const = 0;                     // 7
    virtual int GetChannelNumber() const = 0;                   // 8
    // Nine display codes.
    virtual const uint8_t* GetName() const = 0;                 // 9
    virtual bool IsSourceOn() const;                            // 10
    virtual bool IsOperatorAdjustable() const { return false; } // 11
    virtual bool IsSetpointSignal() const { return false; }     // 12
    virtual bool UseCurveColourMark() const { return false; }   // 13
    virtual bool HasValidSource() const = 0;                    // 14
    virtual bool IsSourceUnavailable() const = 0;               // 15
    virtual float ReadSourceValue() const = 0;                  // 16
    virtual void ReadPoints(const CDateTime& end, bool history, int timeScaleCode) = 0;  // 17
    // A new point exists (the flag is cleared).
    virtual bool TakeUpdateFlag() = 0;                          // 18
    virtual unsigned GetColour() const = 0;                     // 19
    virtual unsigned GetTextColour() const = 0;                 // 20
    virtual void UpdateLimitMarks(bool analog);                 // 21

    // The curve of the pen on the trend screen (drawn by the trend screen):
    // window bottom and top are sample values, width the plot width in points.
    void DrawCurve(int penIndex, bool limitLines, int windowBottom, int windowTop, int width, int penCount,
                   int screenTop, bool split) const;

    // 0-4094 on the pen's scale, 4095 and above none; index 487 the newest.
    const uint16_t* GetSamples() const { return m_samples; }
    uint16_t* GetSamples() { return m_samples; }
    bool IsShown() const { return m_shown != 0; }
    bool IsActive() const { return m_active != 0; }
    // Limit i (0 low alarm, 1 low warning, 2 high warning, 3 high alarm) as a
    // fraction of the scale; set while below 2.
    float GetLimitMark(unsigned i) const { return i < 4 ? m_limitMarks[i] : kNoLimitMark; }
    bool HasLimitMark(unsigned i) const { return GetLimitMark(i) < 2.0f; }
    uint8_t GetUnitCode() const { return m_unitCode; }
    CChannelRef GetSourceRef() const { return m_source; }
    uint8_t GetKind() const { return m_kind; }
    uint8_t GetLoopNumber() const { return m_loop; }
    uint8_t GetPen() const { return m_pen; }

protected:
    // The object of the source channel; null when the source has none.
    CAbstractInput* SourceInput() const;
    void Unbind();

    uint16_t m_samples[kTrendPoints];
    float m_limitMarks[4];
    CChannelRef m_source;
    uint8_t m_kind;
    uint8_t m_loop;
    uint8_t m_unitCode;
    uint8_t m_pen;
    uint8_t m_shown;
    uint8_t m_active;
};

// A pen over one archive channel.
class CMainTrend : public CDispTrend {
public:
    // n: archive channel 1-72, 0 (or anything else) an empty pen.
    void SetSource(int n, int pen) override;
    bool IsAnalogSource() const override;
    bool IsStatusSignal() const override;
    bool IsTemperatureSensor() const override;
    bool IsOutputSignal() const override { return false; }
    bool IsStepOutputSignal() const override { return false; }
    float GetScaleLow() const override;
    float GetScaleHigh() const override;
    int GetChannelNumber() const override;
    const uint8_t* GetName() const override;
    bool HasValidSource() const override;
    bool IsSourceUnavailable() const override;
    float ReadSourceValue() const override;
    void ReadPoints(const CDateTime& end, bool history, int timeScaleCode) override;
    bool TakeUpdateFlag() override;
    unsigned GetColour() const override;
    unsigned GetTextColour() const override;
    void UpdateLimitMarks(bool analog) override;

    // Null while the pen is not active.
    ArchiveChannelConfig* GetConfig() const;
    CArchiveChannel* GetArchiveChannel() const;
};

// A pen over one signal of a control loop.
class CRegTrend : public CDispTrend {
public:
    // n: pen code loop << 4 | kind; 255 and up, a loop of 8 or more and an
    // unknown kind leave the pen unbound. The pen argument is not used.
    void SetSource(int n, int pen = 0) override;
    bool IsAnalogSource() const override { return true; }
    bool IsStatusSignal() const override { return false; }
    bool IsTemperatureSensor() const override;
    bool IsOutputSignal() const override;
    bool IsStepOutputSignal() const override;
    float GetScaleLow() const override;
    float GetScaleHigh() const override;
    int GetChannelNumber() const override { return 0; }
    const uint8_t* GetName() const override;
    bool IsSourceOn() const override;
    bool IsOperatorAdjustable() const override;
    bool IsSetpointSignal() const override { return IsActive() && m_kind == kRegSetpoint; }
    bool UseCurveColourMark() const override;
    bool HasValidSource() const override;
    bool IsSourceUnavailable() const override;
    float ReadSourceValue() const override;
    // Copies the loop history into samples 20-487; the arguments are not used.
    void ReadPoints(const CDateTime& end, bool history, int timeScaleCode) override;
    bool TakeUpdateFlag() override;
    unsigned GetColour() const override;
    unsigned GetTextColour() const override { return 15; }

    // Null while the pen is not active.
    CBaseControl* GetLoop() const;
    CAbstractInput* GetSourceInput() const;
    bool IsExternalPv() const;
    // The PV channel's record (the network channel's record for a network PV).
    const uint8_t* GetExternalPvConfig() const;
    const uint8_t* GetPvConfig() const;
};

static_assert(sizeof(CMainTrend) == sizeof(CDispTrend) && sizeof(CRegTrend) == sizeof(CDispTrend),
              "the pens share one slot size");

// Pen storage: two areas of six pens, back to back. Slots 0-5 serve a full
// screen or the upper half of a split screen, slots 6-11 the lower half; a
// full-screen group of 12 pens fills both.
class CTrendPenStorage {
public:
    static constexpr unsigned kLowerArea = kTrendPenAreaSize;

    // Builds a pen of class T in slot i (0-11) in place; null beyond.
    template <class T>
    T* Create(unsigned i) {
        static_assert(sizeof(T) <= sizeof(Slot) && alignof(T) <= alignof(Slot));
        if (i >= kTrendPenMax) return nullptr;
        T* pen = new (m_slots[i].bytes) T();
        m_built[i] = 1;
        return pen;
    }
    // The pen in slot i; null when none was built there.
    CDispTrend* Get(unsigned i) {
        if (i >= kTrendPenMax || !m_built[i]) return nullptr;
        return std::launder(reinterpret_cast<CDispTrend*>(m_slots[i].bytes));
    }

private:
    struct alignas(CDispTrend) Slot {
        unsigned char bytes[sizeof(CDispTrend)];
    };
    Slot m_slots[kTrendPenMax];
    uint8_t m_built[kTrendPenMax] = {};
};

extern CTrendPenStorage g_trendPens;
