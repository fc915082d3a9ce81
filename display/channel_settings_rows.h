#pragma once
// Row pieces shared by the channel settings screens (inputs and evaluated
// channels): the display forms of their rollers and their common menus.
#include <cstdint>

#include "display/settings_rows.h"

// Display callbacks (RollerDisplayFn) and the characters each prints.
// Unit code 0-21 by name.
bool ShowUnitCode(uint8_t* value, const uint8_t* recordByte);
inline constexpr int kUnitCodeChars = 6;
// Delay code 0-3: the code + 1, " - ", then the delay of that code in
// tenths of a second, or as minutes:seconds when it counts in 5 s units.
bool ShowOnDelayCode(uint8_t* value, const uint8_t* recordByte);
bool ShowOffDelayCode(uint8_t* value, const uint8_t* recordByte);
inline constexpr int kDelayCodeChars = 9;
// Averaging seconds in three digits; 0 as the word for none.
bool ShowAveraging(uint8_t* value, const uint8_t* recordByte);
inline constexpr int kAveragingChars = 3;
// Tenths with a decimal comma: 15 shows as 1,5.
bool ShowTenths(uint8_t* value, const uint8_t* recordByte);
inline constexpr int kTenthsChars = 3;
// A zero or span correction 0-198 as the signed v - 99.
bool ShowCorrection(uint8_t* value, const uint8_t* recordByte);
inline constexpr int kCorrectionChars = 3;
// The display jump object of byte 12 bits 3-7 over the objects of the jump
// mode in bits 0-2: runs over 1..n of the configured groups of that kind.
bool ShowJumpObject(uint8_t* value, const uint8_t* recordByte);
inline constexpr int kJumpObjectChars = 2;

// The configured objects of a display jump mode 1-4 (mimic schemes, trend
// groups, bar groups, grid screens); 0 for any other mode.
int GetJumpTargetCount(unsigned mode);

// Menus.
inline constexpr const char* kArchiveModeTexts[] = {"нет"_st, "среднее"_st, "сумма"_st, "сумма/60"_st,
                                                     "сумма/3600"_st};
inline constexpr MenuOptions kArchiveModeMenu{kArchiveModeTexts};
inline constexpr const char* kAlarmRelayTexts[] = {"реле 1"_st, "реле 2"_st, "реле 3"_st, "реле 4"_st};
inline constexpr MenuOptions kAlarmRelayMenu{kAlarmRelayTexts};
inline constexpr const char* kJumpModeTexts[] = {"нет"_st, "мнемосхема"_st, "тренд"_st, "барграф"_st,
                                                  "индикаторы"_st};
inline constexpr MenuOptions kJumpModeMenu{kJumpModeTexts};
// A stored view selector that nothing else reads.
inline constexpr const char* kScreenSelectorTexts[] = {"вид 1"_st, "вид 2"_st, "вид 3"_st};
inline constexpr MenuOptions kScreenSelectorMenu{kScreenSelectorTexts};
inline constexpr const char* kAlarmGroupTexts[] = {"группа 1"_st, "группа 2"_st, "группа 3"_st, "группа 4"_st,
                                                    "группа 5"_st, "группа 6"_st, "группа 7"_st, "группа 8"_st};
inline constexpr MenuOptions kAlarmGroupMenu{kAlarmGroupTexts};
inline constexpr const char* kContactTexts[] = {"прямой"_st, "инверсный"_st};
inline constexpr MenuOptions kContactMenu{kContactTexts};
inline constexpr const char* kAlarmKindTexts[] = {"LL"_st, "L"_st, "H"_st, "HH"_st};
inline constexpr MenuOptions kAlarmKindMenu{kAlarmKindTexts};
