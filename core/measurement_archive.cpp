#include "core/measurement_archive.h"

#include <algorithm>

#include "core/general_settings.h"

ArchiveGeometry g_archiveGeometry;
CArchiveChannel g_archiveChannels[kArchiveMaxChannels];
uint8_t g_archiveBuffers[kArchiveMaxChannels][kArchiveBufferSize];
uint8_t g_archiveRestructureMask[(kArchiveMaxChannels + 7) / 8];
uint8_t g_archiveAheadCounter = 0;

unsigned GetArchiveLayoutIndex() { return std::min<unsigned>(g_commonConfig.GetArchiveLayout(), kArchiveLayoutCount - 1); }
unsigned GetArchiveChannelsInUse() { return kArchiveChannelCount[GetArchiveLayoutIndex()]; }
unsigned GetArchiveDirPagesPerChannel() { return kArchiveDirPages[GetArchiveLayoutIndex()]; }

CArchiveChannel* GetArchiveChannel(unsigned c) { return c < kArchiveMaxChannels ? &g_archiveChannels[c] : nullptr; }

// Not recording yet: every channel answers "no data".
void CArchiveChannel::Init(unsigned index) { m_index = static_cast<uint8_t>(index); }
void CArchiveChannel::Start() {}
void CArchiveChannel::Format(uint32_t&, bool, bool) {}
void CArchiveChannel::Format(int&, bool, bool) {}
void CArchiveChannel::Format(uint16_t&, bool, bool) {}
void CArchiveChannel::ComputeGeometry() {}
void CArchiveChannel::OpenPage() {}
void CArchiveChannel::Sample(uint32_t) {}
void CArchiveChannel::StoreSample() {}
void CArchiveChannel::FlushBuffer() {}
uint16_t CArchiveChannel::GetSampleValue() const { return kArchiveNoSample; }
void CArchiveChannel::ReadPoints(const CDateTime&, uint16_t* out, bool, int) {
    std::fill(out, out + kArchivePoints, kArchiveNoPoint);
}
void CArchiveChannel::ReadPageSamples(const uint8_t*, uint16_t*, int, int, int, bool) {}
bool CArchiveChannel::TakeUpdateFlag() { return false; }
bool CArchiveChannel::IsAnalogSource() const { return false; }
bool CArchiveChannel::IsStatusSource() const { return false; }
bool CArchiveChannel::IsTemperatureSource() const { return false; }
bool CArchiveChannel::HasValidSource() const { return false; }
bool CArchiveChannel::IsSourceUnavailable() const { return true; }
float CArchiveChannel::ReadSourceValue() const { return 0.0f; }
float CArchiveChannel::GetScaleLow() const { return 1.0f; }
float CArchiveChannel::GetScaleHigh() const { return 1.0f; }
ArchiveChannelConfig& CArchiveChannel::GetConfig() const { return g_archiveConfigs[m_index % kArchiveMaxChannels]; }
const uint8_t* CArchiveChannel::GetBuffer() const { return g_archiveBuffers[m_index % kArchiveMaxChannels]; }

void InitArchive(bool) {}
void RebuildArchive() {}
void SampleArchives() {}
int GetArchiveFillLevel(bool) { return 0; }
