#pragma once
// The journal's event types and the codes of its system events, named once.
// Every record is written with these names, and the event archive screen
// names the events from the two tables below. A record is (type, code,
// object); what code and object hold depends on the type.
#include <cstddef>
#include <cstdint>

// Event types. For the channel types the code is the flat channel number.
inline constexpr uint32_t kEventWarning = 0;       // object 0 low side, 1 high side
inline constexpr uint32_t kEventAlarm = 1;         // object 0 low side, 1 high side
inline constexpr uint32_t kEventBackToNormal = 2;  // object 0
// Output events: the object is the output number; an output switched on has
// the program-related cause as its code, kOutputCauseProgram or
// kOutputCauseNone.
inline constexpr uint32_t kEventOutputOn = 3;
inline constexpr uint32_t kEventOutputOff = 4;  // the code is the output number again
inline constexpr uint32_t kEventSystem = 7;        // the code names the system event, below
inline constexpr uint32_t kEventChannelFault = 8;  // object 0
inline constexpr uint32_t kEventFaultCleared = 9;  // object 0
// I/O modules: the code is 5 + the slot, the object 0.
inline constexpr uint32_t kEventModuleLost = 10;
inline constexpr uint32_t kEventModuleFound = 11;
// A loop's mode changed: the code is reason x 4 + mode (kLoopEventPvFailed
// for a failed process value), the object the loop number.
inline constexpr uint32_t kEventLoopMode = 13;
// An alarm group acknowledged: code 0, the object the group.
inline constexpr uint32_t kEventGroupAcknowledged = 14;
// No one writes it; the searches for the event that began a channel's or an
// output's state take it beside the type they look for.
inline constexpr uint32_t kEventSearchedWith = 15;
// The operator took a channel out of the output control or put it back:
// object 1 excluded, 0 included.
inline constexpr uint32_t kEventOutputExclusion = 16;

// Codes of an output switched on that name no channel.
inline constexpr uint32_t kOutputCauseProgram = 0xFF00;  // a blocking output of the running program
inline constexpr uint32_t kOutputCauseNone = 0xFFFF;
inline constexpr uint32_t kLoopEventPvFailed = 13;

// System events: the codes of type kEventSystem, with object 0 unless said.
inline constexpr uint32_t kSystemPowerOn = 0;   // stamped with the current time
inline constexpr uint32_t kSystemPowerOff = 1;  // stamped with the power-fail time
// Configuration mode: the object is the access level 1-3 when it is
// entered, kConfigurationStored or kConfigurationLeft.
inline constexpr uint32_t kSystemConfiguration = 2;
inline constexpr uint32_t kSystemWrongAccessCode = 3;
inline constexpr uint32_t kSystemJournalCleared = 4;
inline constexpr uint32_t kSystemClockSet = 5;
inline constexpr uint32_t kSystemArchiveFault = 7;  // the object is the archive channel
inline constexpr uint32_t kSystemAccountingCleared = 9;
inline constexpr uint32_t kSystemProgramSwitched = 12;  // the object is the program
inline constexpr uint32_t kSystemQuietOff = 14;  // the sounder switched back on
inline constexpr uint32_t kSystemQuietOn = 15;   // the sounder switched off

inline constexpr uint32_t kConfigurationStored = 0;
inline constexpr uint32_t kConfigurationLeft = 255;

// One entry of the tables: a type or a system code, and the name the event
// archive shows for it, in UTF-8 Russian. The archive turns the names into
// display codes when it is compiled: a name with a character the display
// does not have, or longer than its column, does not compile.
struct JournalEventName {
    uint32_t id;
    const char* name;
};

inline constexpr JournalEventName kJournalEventTypes[] = {
    {kEventWarning, "Пр."},         // the archive adds the side, Н or В
    {kEventAlarm, "Ав."},
    {kEventBackToNormal, "Норма"},
    {kEventOutputOn, "Вкл."},       // outputs of a kind without an "on" word of its own
    {kEventOutputOff, "Откл."},
    {kEventSystem, "СИСТ."},        // the label of the system events
    {kEventChannelFault, "Отказ"},
    {kEventFaultCleared, "Испр."},
    {kEventModuleLost, "Модуль потерян"},
    {kEventModuleFound, "Модуль найден"},
    {kEventLoopMode, "Режим"},
    {kEventGroupAcknowledged, "Квитирование группы"},
    {kEventOutputExclusion, "Исключён из управления"},  // object 1; the archive names object 0
};

inline constexpr JournalEventName kSystemEvents[] = {
    {kSystemPowerOn, "Включение питания"},
    {kSystemPowerOff, "Отключение питания"},
    {kSystemConfiguration, "Вход в настройку"},  // entered; the archive names stored and left
    {kSystemWrongAccessCode, "Неверный код доступа"},
    {kSystemJournalCleared, "Журнал очищен"},
    {kSystemClockSet, "Установка часов"},
    {kSystemArchiveFault, "Сбой архива канала"},
    {kSystemAccountingCleared, "Архив учёта очищен"},
    {kSystemProgramSwitched, "Смена программы"},
    {kSystemQuietOff, "Звук включён"},
    {kSystemQuietOn, "Звук отключён"},
};

// The entry of id in a table, or null for an id it does not list.
template <std::size_t N>
constexpr const JournalEventName* FindJournalEventName(const JournalEventName (&table)[N], uint32_t id) {
    for (const JournalEventName& e : table) {
        if (e.id == id) return &e;
    }
    return nullptr;
}
