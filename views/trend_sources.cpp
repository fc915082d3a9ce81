/*
 * Binds trend pens to archive channels or control-loop signals and supplies their labels, scales,
 * colours, validity and curve points. SetSource has to come first: it clears the pen, checks the
 * number and only then marks the pen active, so a rejected number leaves it unbound. Later queries
 * look up the channel or loop again through GetArchiveChannel or GetLoop, which give null for an
 * inactive pen, hence the fallback values. The source reference, unit code, shown flag and limit
 * marks are taken at binding, so a configuration change does not reach them by itself. ReadPoints
 * refills the sample buffer separately.
 */
#include "views/trend_sources.h"

#include <cstring>

#include "core/control_loops.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/measurement_archive.h"
#include "core/state_reset.h"
#include "display/char_table.h"

CTrendPenStorage g_trendPens;

namespace {

constexpr auto kBlankName = PadDisplayText<9>(""_dt);
// Labels are padded to nine because GetName returns a bare pointer without a length, and its
// contract is nine display codes.
constexpr auto kSetpointLabel = PadDisplayText<9>("Задание"_dt);
constexpr auto kNetworkOutputLabel = PadDisplayText<9>("Выход"_dt);
constexpr auto kStepOutputLabel = PadDisplayText<9>("Клапан"_dt);
// The sixth character tells a direct (O) from a reverse (З) output; the
// labels are patched in place before they are handed out.
constexpr size_t kOutputKindMark = 5;
constexpr uint8_t kDirectMark = 79;
constexpr uint8_t kReverseMark = 132;
// The question mark sits at index 5, the position kOutputKindMark names, and is overwritten with
// the direct or reverse mark.
constexpr auto kAnalogOutputLabel = PadDisplayText<9>("ВыхА ?"_dt);
constexpr auto kPulseOutputLabel = PadDisplayText<9>("ВыхИ ?"_dt);
// Working copies that GetName patches; the constants above stay intact so that the reset can
// restore them.
DisplayText<9> g_analogOutputLabel = kAnalogOutputLabel;
DisplayText<9> g_pulseOutputLabel = kPulseOutputLabel;

// Covers the mutable globals defined here: the pen storage and both patched labels. Another
// mutable global would need its own line in this list.
const StateReset kStateReset([] {
    Renew(g_trendPens);
    g_analogOutputLabel = kAnalogOutputLabel;
    g_pulseOutputLabel = kPulseOutputLabel;
});

}  // namespace

// ---------------------------------------------------------------------------
// CDispTrend

CDispTrend::CDispTrend() { Unbind(); }

// Both the constructor and SetSource start from here, so no samples, marks or source of an earlier
// binding survive. The cleared m_active is what makes GetArchiveChannel and GetLoop return null,
// which keeps the 255 in m_kind and m_loop from being used as an index.
void CDispTrend::Unbind() {
    for (uint16_t& s : m_samples) s = kTrendNoPoint;
    for (float& m : m_limitMarks) m = kNoLimitMark;
    m_source.Clear();
    m_kind = kUnboundPen;
    m_loop = kUnboundPen;
    m_unitCode = 0;
    m_pen = 0;
    m_shown = 0;
    m_active = 0;
}

CAbstractInput* CDispTrend::SourceInput() const { return m_source.IsValid() ? GetInputObject(m_source) : nullptr; }

bool CDispTrend::IsSourceOn() const {
    const CAbstractInput* input = SourceInput();
    return input != nullptr && input->IsActive();
}

void CDispTrend::UpdateLimitMarks(bool) {
    for (float& m : m_limitMarks) m = kNoLimitMark;
}

// ---------------------------------------------------------------------------
// CMainTrend

void CMainTrend::SetSource(int n, int pen) {
    Unbind();
    // Stored before the channel number is checked, so even an empty pen keeps its own colour. A
    // pen number outside 0-11 falls back to pen 0.
    m_pen = static_cast<uint8_t>(pen >= 0 && pen < static_cast<int>(kTrendPenMax) ? pen : 0);
    // A pen channel from the image beyond the 72 archive channels stays empty.
    if (n <= 0 || n > static_cast<int>(kArchiveMaxChannels)) return;
    m_active = 1;
    // For an archive pen m_kind holds the zero-based channel index, not a signal kind: channel 1
    // becomes 0 and channel 72 becomes 71.
    m_kind = static_cast<uint8_t>(n - 1);
    const CArchiveChannel& channel = g_archiveChannels[m_kind];
    // A disabled channel still gives an active pen that answers queries; it is just not marked as
    // shown.
    m_shown = channel.IsEnabled() ? 1 : 0;
    m_source = channel.GetSourceRef();
    m_unitCode = channel.GetConfig().GetUnitCode();
    m_loop = kUnboundPen;
    // Must stay last: the limit marks are computed from m_source and from the scale, and the scale
    // getters need m_active and m_kind.
    UpdateLimitMarks(channel.IsAnalogSource());
}

// The leading colons are needed, since the plain name would find this member instead of the global
// lookup.
CArchiveChannel* CMainTrend::GetArchiveChannel() const { return IsActive() ? ::GetArchiveChannel(m_kind) : nullptr; }

ArchiveChannelConfig* CMainTrend::GetConfig() const {
    const CArchiveChannel* channel = GetArchiveChannel();
    return channel ? &channel->GetConfig() : nullptr;
}

bool CMainTrend::IsAnalogSource() const {
    const CArchiveChannel* channel = GetArchiveChannel();
    return channel && channel->IsAnalogSource();
}

bool CMainTrend::IsStatusSignal() const {
    const CArchiveChannel* channel = GetArchiveChannel();
    return channel && channel->IsStatusSource();
}

bool CMainTrend::IsTemperatureSensor() const {
    const CArchiveChannel* channel = GetArchiveChannel();
    return channel && channel->IsTemperatureSource();
}

// An empty pen reports 1.0 for both ends of the scale, a range of zero, so check the range before
// dividing by it as UpdateLimitMarks does.
float CMainTrend::GetScaleLow() const {
    const CArchiveChannel* channel = GetArchiveChannel();
    return channel ? channel->GetScaleLow() : 1.0f;
}

float CMainTrend::GetScaleHigh() const {
    const CArchiveChannel* channel = GetArchiveChannel();
    return channel ? channel->GetScaleHigh() : 1.0f;
}

int CMainTrend::GetChannelNumber() const {
    const ArchiveChannelConfig* config = GetConfig();
    return config ? config->GetSource() : 0;
}

const uint8_t* CMainTrend::GetName() const {
    const ArchiveChannelConfig* config = GetConfig();
    return config ? config->name : kBlankName.data();
}

bool CMainTrend::HasValidSource() const {
    const CArchiveChannel* channel = GetArchiveChannel();
    return channel && channel->HasValidSource();
}

// Unlike the other yes-or-no queries, this one answers true for an empty pen.
bool CMainTrend::IsSourceUnavailable() const {
    const CArchiveChannel* channel = GetArchiveChannel();
    return !channel || channel->IsSourceUnavailable();
}

// The 0.0 of an empty pen looks like a real reading; HasValidSource tells the two apart.
float CMainTrend::ReadSourceValue() const {
    const CArchiveChannel* channel = GetArchiveChannel();
    return channel ? channel->ReadSourceValue() : 0.0f;
}

void CMainTrend::ReadPoints(const CDateTime& end, bool history, int timeScaleCode) {
    CArchiveChannel* channel = GetArchiveChannel();
    if (!channel) return;
    // A history request that ends exactly at the current time is treated as live too.
    const bool live = !history || end.Equals(g_now);
    channel->ReadPoints(end, m_samples, live, timeScaleCode);
}

bool CMainTrend::TakeUpdateFlag() {
    CArchiveChannel* channel = GetArchiveChannel();
    return channel && channel->TakeUpdateFlag();
}

unsigned CMainTrend::GetColour() const { return kPenColours[m_pen % kTrendPenMax]; }
unsigned CMainTrend::GetTextColour() const { return kPenTextColours[m_pen % kTrendPenMax]; }

void CMainTrend::UpdateLimitMarks(bool analog) {
    // Clears all four marks first, so each early return below leaves the pen without marks.
    CDispTrend::UpdateLimitMarks(analog);
    const CAbstractInput* input = SourceInput();
    if (!analog || !input) return;
    // Measured analog inputs, formulas and profiles carry limits; discrete,
    // plain, table and network channels do not.
    const uint8_t type = input->GetTypeCode();
    // Relies on the numeric order of the type codes: everything up to kTypeDiscrete is excluded as
    // a group, so a new type's code decides whether it gets limits.
    if (type <= kTypeDiscrete || type == kTypeExtern) return;
    const ChannelConfig* config = GetAnalogConfig(m_source);
    if (!config) return;
    const float low = GetScaleLow();
    const float high = GetScaleHigh();
    const float range = high - low;
    // Written as a negated comparison so that a NaN range is rejected along with a zero or
    // reversed one, before the division below.
    if (!(range > 0.0f)) return;
    for (unsigned i = 0; i < 4; ++i) {
        const float limit = config->GetLimit(i);
        // Only limits strictly inside the scale get a mark; one lying on either end does not. On a
        // scale of 0 to 200 a limit of 150 gives (150 - 0) / 200 = 0.75.
        if (config->IsLimitEnabled(i) && limit > low && limit < high) m_limitMarks[i] = (limit - low) / range;
    }
}

// ---------------------------------------------------------------------------
// CRegTrend

void CRegTrend::SetSource(int n, int) {
    Unbind();
    if (n < 0 || n >= 255) return;
    // Code 33 splits into loop 2 (33 >> 4) and kind 1 (33 & 7), the process value of loop 2. Code
    // 37 gives kind 5, which the check below rejects.
    const unsigned loop = static_cast<unsigned>(n) >> 4;
    const unsigned kind = static_cast<unsigned>(n) & 7u;
    // A code from the image may name a loop or a kind that does not exist.
    CBaseControl* control = ::GetLoop(loop);
    if (!control || kind > kRegRemote) return;
    m_shown = 1;
    m_active = 1;
    m_loop = static_cast<uint8_t>(loop);
    m_kind = static_cast<uint8_t>(kind);
    // Setpoint, process value and output pens all refer to the PV channel; only the two remote
    // kinds refer to the remote setpoint channel.
    m_source = kind <= kRegOutput ? control->GetPvChannel() : control->GetRemoteSetpointChannel();
    // Works only after m_active and m_loop are set, because GetPvConfig goes through GetLoop. The
    // record starts with the nine name codes GetName returns, so byte 9 is the first after the
    // name. The unit is the PV's for every kind.
    const uint8_t* pv = GetPvConfig();
    m_unitCode = pv ? pv[9] : 0;
    UpdateLimitMarks(false);
}

CBaseControl* CRegTrend::GetLoop() const { return IsActive() ? ::GetLoop(m_loop) : nullptr; }

CAbstractInput* CRegTrend::GetSourceInput() const { return IsActive() ? SourceInput() : nullptr; }

bool CRegTrend::IsExternalPv() const {
    const CAbstractInput* input = GetSourceInput();
    return input && input->GetTypeCode() == kTypeExtern;
}

const uint8_t* CRegTrend::GetExternalPvConfig() const {
    const CBaseControl* loop = GetLoop();
    return loop ? loop->GetExternalPvChannelConfig() : nullptr;
}

const uint8_t* CRegTrend::GetPvConfig() const {
    const CBaseControl* loop = GetLoop();
    return loop ? loop->GetPvChannelConfig() : nullptr;
}

bool CRegTrend::IsTemperatureSensor() const {
    if (m_kind != kRegSetpoint && m_kind != kRegProcessValue) return false;
    const CAbstractInput* input = GetSourceInput();
    return input && input->IsTemperatureSensor();
}

bool CRegTrend::IsOutputSignal() const { return IsActive() && m_kind == kRegOutput; }

bool CRegTrend::IsStepOutputSignal() const {
    const CBaseControl* loop = GetLoop();
    if (!loop || m_kind != kRegOutput || !loop->IsStepController()) return false;
    float position;
    // Only the returned status matters; the position itself is discarded. Outside manual mode the
    // valve is not read at all.
    return loop->GetMode() != kLoopManual || loop->ReadValvePosition(position) == 0;
}

float CRegTrend::GetScaleLow() const {
    // Output and both remote kinds use a fixed scale of 0 to 100; only setpoint and process value
    // take the range of the PV channel.
    if (m_kind != kRegSetpoint && m_kind != kRegProcessValue) return 0.0f;
    float low = 0.0f, high = 0.0f;
    GetChannelRange(m_source, low, high);
    return low;
}

float CRegTrend::GetScaleHigh() const {
    if (m_kind != kRegSetpoint && m_kind != kRegProcessValue) return 100.0f;
    float low = 0.0f, high = 0.0f;
    GetChannelRange(m_source, low, high);
    return high;
}

const uint8_t* CRegTrend::GetName() const {
    const CBaseControl* loop = GetLoop();
    if (!loop) return kBlankName.data();
    if (m_kind == kRegSetpoint) return kSetpointLabel.data();
    if (m_kind != kRegOutput) {
        const uint8_t* pv = GetPvConfig();
        return pv ? pv : kBlankName.data();
    }
    if (loop->IsExternal()) return kNetworkOutputLabel.data();
    const uint8_t kind = loop->GetConfig()->GetOutputKind();
    if (kind == LoopConfig::kStep) return kStepOutputLabel.data();
    // Both buffers are shared by all loop pens, so the returned text holds only until GetName
    // patches the same buffer for another pen. Copy it if it must last longer.
    DisplayText<9>& label = loop->UsesDiscreteOutputs() ? g_pulseOutputLabel : g_analogOutputLabel;
    if (kind == LoopConfig::kDirect) label.text[kOutputKindMark] = static_cast<char>(kDirectMark);
    else if (kind == LoopConfig::kReverse) label.text[kOutputKindMark] = static_cast<char>(kReverseMark);
    return label.data();
}

// Setpoint and output pens also hold the PV channel as source, so without the kind test they would
// report the state of the PV input.
bool CRegTrend::IsSourceOn() const { return m_kind == kRegProcessValue && CDispTrend::IsSourceOn(); }

bool CRegTrend::IsOperatorAdjustable() const {
    const CBaseControl* loop = GetLoop();
    if (!loop) return false;
    // The operator sets the output in manual mode and the setpoint in automatic mode, so at most
    // one of a loop's pens is adjustable at a time.
    if (m_kind == kRegOutput) return loop->GetMode() == kLoopManual;
    if (m_kind == kRegSetpoint) return loop->GetMode() == kLoopAutomatic;
    return false;
}

bool CRegTrend::UseCurveColourMark() const {
    const CBaseControl* loop = GetLoop();
    if (!loop || m_kind != kRegOutput || !loop->IsStepController()) return false;
    float position;
    const bool unusable = loop->IsPulsing() || loop->ReadValvePosition(position) == 1;
    return unusable && !loop->HasValvePosition();
}

bool CRegTrend::HasValidSource() const {
    const CBaseControl* loop = GetLoop();
    if (!loop) return false;
    const CAbstractInput* input = GetSourceInput();
    switch (m_kind) {
    case kRegSetpoint: return loop->GetMode() != kLoopManual;
    case kRegProcessValue: return input && !input->HasFault();
    // Takes the output and both remote kinds. The network test comes first, so a network loop is
    // judged by its input and never by its actuator status.
    default:
        if (loop->IsExternal()) return input && !input->HasFault();
        if (loop->IsStepController()) {
            int status = 0;
            loop->GetActuatorValue(status);
            return status != 1;
        }
        return true;
    }
}

bool CRegTrend::IsSourceUnavailable() const { return m_kind == kRegSetpoint; }

float CRegTrend::ReadSourceValue() const {
    const CBaseControl* loop = GetLoop();
    if (!loop) return 0.0f;
    if (m_kind == kRegSetpoint) return loop->PeekEffectiveSetpoint();
    if (m_kind == kRegOutput) return loop->GetOutputValue();
    const CAbstractInput* input = GetSourceInput();
    // Reached by the process value and both remote kinds; SetSource has already chosen the
    // matching channel in m_source.
    return input ? NarrowToFloat(input->GetValue(m_source)) : 0.0f;
}

void CRegTrend::ReadPoints(const CDateTime&, bool, int) {
    if (!IsActive()) return;
    const LoopHistory* history = nullptr;
    switch (m_kind) {
    case kRegProcessValue: history = &g_loopPvHistory[m_loop]; break;
    case kRegOutput: history = &g_loopOutputHistory[m_loop]; break;
    case kRegRemoteHistory:
        // The next loop records the remote setpoint; the last loop has none.
        if (m_loop + 1u < kLoopCount) history = &g_loopPvHistory[m_loop + 1u];
        break;
    default: break;
    }
    // Setpoint and plain remote pens end up here, as does a remote history pen on the last loop;
    // clearing the whole buffer removes any old curve.
    if (!history) {
        for (uint16_t& s : m_samples) s = kTrendNoPoint;
        return;
    }
    // Samples 0-19 lie left of the widest regulator plot and stay as they are.
    history->CopyTo(m_samples + (kTrendPoints - kLoopHistoryLength));
}

bool CRegTrend::TakeUpdateFlag() {
    CBaseControl* loop = GetLoop();
    return loop && loop->TakeHistoryFlag();
}

unsigned CRegTrend::GetColour() const {
    // Tested before the kind, so every pen of a cascade outer loop gets this colour, its output
    // and setpoint included.
    if (IsActive() && IsCascadeOuterLoop(m_loop)) return 19;
    switch (m_kind) {
    case kRegOutput: return 20;
    case kRegRemoteHistory:
    case kRegRemote: return 16;
    case kRegSetpoint: {
        const CBaseControl* loop = GetLoop();
        // Setpoint and process value normally share colour 18; the setpoint changes to 17 while
        // the loop runs in remote mode.
        if (loop && loop->GetMode() == kLoopRemote) return 17;
        return 18;
    }
    default: return 18;
    }
}
