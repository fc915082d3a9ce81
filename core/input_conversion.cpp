// Raw readings of the physical analog inputs. No module exchange delivers
// raw readings in the emulator: values arrive already in engineering units
// (StoreSimulatedValue, StorePlantValue), so the sensor conversions only
// keep the reading until they are built.
#include "core/input_channels.h"

void CRealInput::StoreRaw(float raw, CChannelRef ref) {
    m_lastRaw = raw;
    const InputConfig* config = GetInputConfig(ref);
    if (!config || config->GetAveraging() == 0 || m_fillCount == 0) m_filtered = raw;
    if (config && config->GetAveraging() != 0) UpdateAveraging(ref);
}

// The averaging window is not kept yet: no channel fills one.
void CRealInput::UpdateAveraging(CChannelRef) {}

void CThermoInput::Convert(float raw, CChannelRef ref) { StoreRaw(raw, ref); }
void CResistInput::Convert(float raw, CChannelRef ref) { StoreRaw(raw, ref); }
void CVoltageInput::Convert(float raw, CChannelRef ref) { StoreRaw(raw, ref); }
void CCurrentInput::Convert(float raw, CChannelRef ref) { StoreRaw(raw, ref); }
void CPneumoInput::Convert(float raw, CChannelRef ref) { StoreRaw(raw, ref); }
void CDigitalInput::Convert(float raw, CChannelRef ref) { StoreRaw(raw, ref); }

float CThermoInput::GetUncompensatedTemperature(CChannelRef) const { return 0.0f; }
