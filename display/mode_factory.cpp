/*
 * Creates the display modes, one per mode id, without using the heap. Three static storages, one
 * for the full screen and two for the halves of a split screen, are each large enough for any of
 * the listed mode classes. BuildMode constructs the mode for an id in the storage it is given,
 * replacing what was there, and CloneMode copies a mode that supports it from one storage to
 * another. A new mode needs an entry in the class list, in the switch and in the title table.
 */
#include "display/mode_factory.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

#include "core/state_reset.h"
#include "display/char_table.h"
#include "display/settings_modes.h"
#include "views/accounting_report_screen.h"
#include "views/bar_graph_screen.h"
#include "views/current_alarms_screen.h"
#include "views/cycle_screen.h"
#include "views/device_state_screen.h"
#include "views/diagnostics_screen.h"
#include "views/event_archive_screen.h"
#include "views/grid_screen.h"
#include "views/io_overview_screen.h"
#include "views/limit_table_screen.h"
#include "views/mimic_screen.h"
#include "views/regulator_trend.h"
#include "views/trend_screen.h"

namespace {

// ---------------------------------------------------------------------------
// Titles by mode id.

constexpr auto kTitleMnemo = "Мнемосхема"_dt;
constexpr auto kTitleTrend = "Тренды"_dt;
constexpr auto kTitleBars = "Барграфы"_dt;
constexpr auto kTitleGrid = "Индикаторы"_dt;
constexpr auto kTitleAlarms = "Текущие тревоги"_dt;
constexpr auto kTitleLoopTrend = "Тренд регулятора"_dt;
constexpr auto kTitleProgram = "Технологическая программа"_dt;
constexpr auto kTitleJournal = "Архив событий"_dt;
constexpr auto kTitleReports = "Отчёты учёта"_dt;
constexpr auto kTitleTech = "Обзор входов и выходов"_dt;
constexpr auto kTitleState = "Состояние прибора"_dt;
constexpr auto kTitleLimits = "Уставки тревог"_dt;
constexpr auto kTitleDebug = "Диагностика"_dt;
constexpr auto kTitleInputs = "Настройка входов"_dt;
constexpr auto kTitleEval = "Вычисляемые каналы"_dt;
constexpr auto kTitleOutputs = "Настройка выходов"_dt;
constexpr auto kTitleAnalogOut = "Токовые выходы"_dt;
constexpr auto kTitleExtChan = "Сетевые каналы"_dt;
constexpr auto kTitleTimers = "Таймеры событий"_dt;
constexpr auto kTitleArchive = "Архив измерений"_dt;
constexpr auto kTitleLoops = "Регуляторы"_dt;
constexpr auto kTitleCycle = "Программы"_dt;
constexpr auto kTitleNet = "Сеть"_dt;
constexpr auto kTitleNetPars = "Параметры сети"_dt;
constexpr auto kTitleCommon = "Общие настройки"_dt;
constexpr auto kTitleTrendGroups = "Группы трендов"_dt;
constexpr auto kTitleBarGroups = "Группы барграфов"_dt;
constexpr auto kTitleGridScreens = "Экраны индикаторов"_dt;
constexpr auto kTitleCheck = "Проверка входов и выходов"_dt;

// Indexed directly by mode id, so the order must be that of the ids. A title left out at the end
// would still compile and leave a null pointer.
const char* const kModeTitles[kModeIdCount] = {
    kTitleMnemo.c_str(),       kTitleTrend.c_str(),       kTitleBars.c_str(),        kTitleGrid.c_str(),
    kTitleAlarms.c_str(),      kTitleLoopTrend.c_str(),   kTitleProgram.c_str(),     kTitleJournal.c_str(),
    kTitleReports.c_str(),     kTitleTech.c_str(),        kTitleState.c_str(),       kTitleLimits.c_str(),
    kTitleDebug.c_str(),       kTitleInputs.c_str(),      kTitleEval.c_str(),        kTitleOutputs.c_str(),
    kTitleAnalogOut.c_str(),   kTitleExtChan.c_str(),     kTitleTimers.c_str(),      kTitleArchive.c_str(),
    kTitleLoops.c_str(),       kTitleCycle.c_str(),       kTitleNet.c_str(),         kTitleNetPars.c_str(),
    kTitleCommon.c_str(),      kTitleTrendGroups.c_str(), kTitleBarGroups.c_str(),   kTitleGridScreens.c_str(),
    kTitleCheck.c_str(),
};

// ---------------------------------------------------------------------------
// Storage: every class the factory builds is listed here, so the storages
// fit the largest of them on any target.

template <class... T>
struct ModeClassList {
    // Size and alignment are found separately and may come from different classes: with one of 96
    // bytes aligned to 4 and one of 40 bytes aligned to 8, the storage gets 96 and 8.
    static constexpr std::size_t kSize = std::max({sizeof(T)...});
    static constexpr std::size_t kAlign = std::max({alignof(T)...});
};
using ModeClasses = ModeClassList<CAnalogMode, CTrendMode, CRegTrendMode, CCycleMode,
                                  CLimitMode, CProgInpMode, CProgEvalMode, CProgOutMode, CProgAnalogOutMode,
                                  CProgExtChanMode, CProgTimerMode, CProgTrendMode, CProgControlMode, CProgCycleMode,
                                  CProgNetMode, CProgNetParsMode, CProgCommonMode, CProgInterTrendMode,
                                  CProgInterBarMode, CProgInterAnalogMode, CProgCheckMode, CMnemoMode, CTechMode,
                                  CStateMode, CDebugMode, CCurrMode, CArchMode, CBarsMode, CHozMode>;

}  // namespace

// Room for one mode at a time, with a pointer to the mode now in it. Building or cloning into it
// ends the previous mode's life, so pointers to that mode must no longer be used.
class CModeStorage {
public:
    template <class T, class... A>
    T* Build(A&&... args) {
        // Turns a class forgotten in the list into a compile error instead of a write past the end
        // of the bytes.
        static_assert(sizeof(T) <= ModeClasses::kSize && alignof(T) <= ModeClasses::kAlign,
                      "every mode class must be listed in ModeClasses");
        // The previous mode is overwritten without its destructor being run, which is only correct
        // while modes hold nothing that has to be released.
        static_assert(std::is_trivially_destructible_v<T>, "a mode must own no resources");
        // The global placement form is named explicitly, so an operator new declared by a mode
        // class is not picked up.
        T* mode = ::new (static_cast<void*>(bytes_)) T(std::forward<A>(args)...);
        mode_ = mode;
        return mode;
    }

    CShowMode* Clone(CShowMode& mode) {
        // A mode that already lives here is its own copy; constructing over it would destroy the
        // source while it is being read.
        if (Holds(mode)) return &mode;
        CDoubledShowMode* source = mode.AsDoubled();
        // Only modes that present themselves as doubled can be copied. For others the result is
        // null and the storage keeps the mode it had.
        if (source == nullptr) return nullptr;
        // Size and alignment go along because the mode's class, unknown here, does the
        // construction. A null result leaves mode_ as it was.
        CShowMode* copy = source->CloneInto(bytes_, sizeof bytes_, ModeClasses::kAlign);
        if (copy != nullptr) mode_ = copy;
        return copy;
    }

    CShowMode* Get() const { return mode_; }

private:
    // Tests the address against the whole byte range, not just its start, because the CShowMode
    // part of an object need not lie at its first byte.
    bool Holds(const CShowMode& mode) const {
        const auto* p = reinterpret_cast<const std::byte*>(&mode);
        return p >= bytes_ && p < bytes_ + sizeof bytes_;
    }

    alignas(ModeClasses::kAlign) std::byte bytes_[ModeClasses::kSize];
    // Kept apart from bytes_ because the base pointer may differ from the buffer's address; null
    // until a mode is first put in.
    CShowMode* mode_ = nullptr;
};

namespace {
CModeStorage g_fullScreenStorage;
CModeStorage g_splitStorages[2];
// Lets a state reset renew all three storages. A further storage would need its own line here.
const StateReset kStateReset([] {
    Renew(g_fullScreenStorage);
    Renew(g_splitStorages);
});
}  // namespace

// An id outside the table gives the input and output overview, so the caller always gets a mode.
// The mode previously in the storage is overwritten, so it must not be the one whose code is still
// running.
CShowMode* BuildMode(CModeStorage& storage, int id) {
    if (id < 0 || id >= kModeIdCount) id = kModeTech;
    switch (id) {
    case kModeMnemo: return storage.Build<CMnemoMode>();
    case kModeGrid: return storage.Build<CAnalogMode>();
    case kModeTrend: return storage.Build<CTrendMode>();
    case kModeLoopTrend: return storage.Build<CRegTrendMode>();
    case kModeProgram: return storage.Build<CCycleMode>();
    case kModeTech: return storage.Build<CTechMode>();
    case kModeState: return storage.Build<CStateMode>();
    case kModeDebug: return storage.Build<CDebugMode>();
    case kModeAlarms: return storage.Build<CCurrMode>();
    case kModeJournal: return storage.Build<CArchMode>();
    case kModeBars: return storage.Build<CBarsMode>();
    case kModeReports: return storage.Build<CHozMode>();
    case kModeLimits: return storage.Build<CLimitMode>();
    case kModeInputSettings: return storage.Build<CProgInpMode>();
    case kModeEvalSettings: return storage.Build<CProgEvalMode>();
    case kModeOutputSettings: return storage.Build<CProgOutMode>();
    case kModeAnalogOutSettings: return storage.Build<CProgAnalogOutMode>();
    case kModeExtChanSettings: return storage.Build<CProgExtChanMode>();
    case kModeTimerSettings: return storage.Build<CProgTimerMode>();
    case kModeArchiveSettings: return storage.Build<CProgTrendMode>();
    case kModeLoopSettings: return storage.Build<CProgControlMode>();
    case kModeCycleSettings: return storage.Build<CProgCycleMode>();
    case kModeNetSettings: return storage.Build<CProgNetMode>();
    case kModeNetParsSettings: return storage.Build<CProgNetParsMode>();
    case kModeCommonSettings: return storage.Build<CProgCommonMode>();
    case kModeTrendGroupSettings: return storage.Build<CProgInterTrendMode>();
    case kModeBarGroupSettings: return storage.Build<CProgInterBarMode>();
    case kModeGridSettings: return storage.Build<CProgInterAnalogMode>();
    case kModeCheck: return storage.Build<CProgCheckMode>();
    // Ids within range all have a case above; this is reached only by an id added to the
    // enumeration without one.
    default: return storage.Build<CTechMode>();
    }
}

// Returns the mode itself when it is already in the given storage and null when it cannot be
// copied, so the result has to be tested.
CShowMode* CloneMode(CShowMode& mode, CModeStorage& storage) { return storage.Clone(mode); }

CShowMode* GetStoredMode(const CModeStorage& storage) { return storage.Get(); }

CModeStorage& GetFullScreenStorage() { return g_fullScreenStorage; }

// Any value but 0 selects the second half, so the index cannot leave the array.
CModeStorage& GetSplitStorage(int which) { return g_splitStorages[which == 0 ? 0 : 1]; }

std::size_t GetModeStorageSize() { return ModeClasses::kSize; }
std::size_t GetModeStorageAlignment() { return ModeClasses::kAlign; }

const char* GetModeTitle(int id) {
    // The same fallback as in BuildMode, so an unknown id gets the title of the screen that is
    // really built for it.
    if (id < 0 || id >= kModeIdCount) id = kModeTech;
    return kModeTitles[id];
}
