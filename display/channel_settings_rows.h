#pragma once
// Row pieces shared by the channel settings screens (inputs and evaluated
// channels): the display forms of their rollers, their common menus and the
// groups of rows they have in common.
#include <array>
#include <cstdint>

#include "core/config_records.h"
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

// ---------------------------------------------------------------------------
// Rows and groups of rows the channel screens share (the input screens and
// the evaluated-channel screens), over the 38-byte channel head.
namespace channel_rows {

inline constexpr const char* kOn = "Канал включён"_st;
inline constexpr const char* kTag = "Обозначение"_st;
inline constexpr const char* kUnit = "Единицы"_st;
inline constexpr const char* kOnDelay = "Задержка вкл."_st;
inline constexpr const char* kOffDelay = "Задержка откл."_st;
inline constexpr const char* kArchive = "Архив учёта"_st;
inline constexpr const char* kNoJournal = "Без журнала"_st;
inline constexpr const char* kNoSignalling = "Без сигнализации"_st;
inline constexpr const char* kLatching = "С фиксацией"_st;
inline constexpr const char* kRelay = "Реле сигнализации"_st;
inline constexpr const char* kJump = "Переход на экран"_st;
inline constexpr const char* kJumpObject = "Номер экрана"_st;
inline constexpr const char* kLow = "Нижний предел"_st;
inline constexpr const char* kHigh = "Верхний предел"_st;
inline constexpr const char* kRangeHeading = "Диапазон"_st;
inline constexpr const char* kLimitsHeading = "Уставки сигнализации"_st;
inline constexpr const char* kLL = "LL"_st;
inline constexpr const char* kL = "L"_st;
inline constexpr const char* kH = "H"_st;
inline constexpr const char* kHH = "HH"_st;

constexpr RowDraft UnitRoller() { return Roller(9, kWholeByte, 21, ShowUnitCode, kUnitCodeChars); }
constexpr RowDraft OnDelay() { return Roller(11, Bits(0, 1), 3, ShowOnDelayCode, kDelayCodeChars); }
constexpr RowDraft OffDelay() { return Roller(11, Bits(2, 3), 3, ShowOffDelayCode, kDelayCodeChars); }
constexpr RowDraft ArchiveMode() { return Menu(37, Bits(0, 2), kArchiveModeMenu); }
constexpr RowDraft Relay() { return Menu(10, Bits(6, 7), kAlarmRelayMenu); }
constexpr RowDraft JumpMode() { return Menu(12, Bits(0, 2), kJumpModeMenu).Act(kCommitRedraw); }
constexpr RowDraft JumpObject(int max) { return Roller(12, Bits(3, 7), max, ShowJumpObject, kJumpObjectChars); }
constexpr RowDraft RangeLow() { return Float(13, 7, true); }
constexpr RowDraft RangeHigh() { return Float(17, 7, true); }
constexpr RowDraft LimitOn(LimitKind k) { return Check(11, 4 + static_cast<int>(k)).Act(kCommitRedraw); }
constexpr RowDraft Limit(LimitKind k) { return Float(21 + 4 * static_cast<unsigned>(k), 7, true); }

constexpr auto TagAndUnitRows() { return std::to_array<RowDraft>({Lbl(kTag), Text(0, 9), Lbl(kUnit), UnitRoller()}); }

constexpr auto DelayRows() {
    return std::to_array<RowDraft>({Lbl(kOnDelay), OnDelay(), Lbl(kOffDelay), OffDelay()});
}

constexpr auto ArchiveToSignallingRows() {
    return std::to_array<RowDraft>({
        Lbl(kArchive), ArchiveMode(),
        Lbl(kNoJournal), Check(10, 0),
        Lbl(kNoSignalling), Check(10, 4).Act(kCommitRedraw),
    });
}

// The framed alarm rows after the signalling-off box (row signalling); the
// jump object runs 0..jumpMax.
constexpr auto AlarmRows(int signalling, int jumpMax) {
    return std::to_array<RowDraft>({
        Box(), Box(),
        Lbl(kLatching), Check(10, 2).Off(signalling),
        Lbl(kRelay), Relay().Off(signalling),
        Lbl(kJump), JumpMode().Off(signalling),
        Lbl(kJumpObject), JumpObject(jumpMax).On(signalling + 8),
    });
}

// The four limits, each a line of its enable box and its value.
constexpr auto LimitRows(int heading) {
    const int first = heading + 4;  // the LL box
    return std::to_array<RowDraft>({
        Head(kLimitsHeading), Box(), Box(),
        Lbl(kLL), LimitOn(kLimitLL), Limit(kLimitLL).On(first),
        Lbl(kL), LimitOn(kLimitL), Limit(kLimitL).On(first + 3),
        Lbl(kH), LimitOn(kLimitH), Limit(kLimitH).On(first + 6),
        Lbl(kHH), LimitOn(kLimitHH), Limit(kLimitHH).On(first + 9),
    });
}

}  // namespace channel_rows
