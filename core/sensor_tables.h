#pragma once
// Sensor characteristics of the analog inputs, made at build time from the
// reference functions in resources/sensors (tools/sensor_tables).
//
// A table: element 0 is n, the index of its last element (as a float);
// element 1 the temperature of the first point and element 2 that of the
// last; elements 3 to n the signal at every 10 degC from the first
// temperature to the last (thermocouples EMF in mV, resistance thermometers
// and the cold-junction sensor R / R0).

inline constexpr unsigned kThermocoupleTableCount = 12;  // L, E, K, R, S, B, J, T, N, A-1, A-2, A-3
inline constexpr unsigned kResistanceTableCount = 2;     // W100 = 1.3910, W100 = 1.3850

extern const float* const g_thermocoupleTables[kThermocoupleTableCount];
extern const float* const g_resistanceTables[kResistanceTableCount];
// Copper, R / R0 = 1 + 0.00426 t, -50 to 200 degC.
extern const float* const g_coldJunctionTable;

// The table of a thermocouple selector 0-11 and of a resistance-thermometer
// selector 0-7 (0-3 W100 = 1.3910, 4-7 W100 = 1.3850); a selector that names
// no table reads as selector 0.
const float* GetThermocoupleTable(unsigned selector);
const float* GetResistanceTable(unsigned selector);
// R0 of a resistance-thermometer selector: 10, 50, 100 or 500 ohm.
float GetResistanceR0(unsigned selector);

// Signal to temperature: one degree beyond the range when the signal is
// outside the table (below it also for a signal that is no number).
float SensorTableLookup(float signal, const float* table);
// Temperature to signal; beyond the table the end segments are continued.
float SensorTableForward(float temperature, const float* table);
