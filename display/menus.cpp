/*
 * Builds the instrument's menus and carries out what is chosen in them. Fixed item tables and a
 * few rules on the controller's state decide which items a menu shows, where its cursor starts and
 * which items are greyed out. The display manager opens one main popup, and if needed a submenu
 * over it, and tracks them in popupFlags_. When a popup closes, OnMenuClosed clears its flag,
 * reads the result and passes it to the submenu, mode, configuration or main handler, which must
 * either move on or put the flag back. Entering and leaving configuration is also here, since it
 * decides which menu tree opens.
 */
#include "display/menus.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/annunciator.h"
#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/control_loops.h"
#include "core/event_journal.h"
#include "core/general_settings.h"
#include "core/indicators.h"
#include "core/journal_events.h"
#include "core/startup.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "views/regulator_trend.h"

namespace {

// Main menu page 1: choices 1-9.
constexpr auto kItemSchemes = "Мнемосхемы"_dt;
constexpr auto kItemTrends = "Тренды"_dt;
constexpr auto kItemBars = "Барграфы"_dt;
constexpr auto kItemGrids = "Индикаторы"_dt;
constexpr auto kItemAlarms = "Текущие тревоги"_dt;
constexpr auto kItemLoopTrend = "Тренд регулятора"_dt;
constexpr auto kItemProgram = "Технол. программа"_dt;
constexpr auto kItemJournal = "Архив событий"_dt;
constexpr auto kItemReports = "Отчёты учёта"_dt;
const char* const kMainPage1[] = {kItemSchemes.c_str(),   kItemTrends.c_str(),  kItemBars.c_str(),
                                  kItemGrids.c_str(),     kItemAlarms.c_str(),  kItemLoopTrend.c_str(),
                                  kItemProgram.c_str(),   kItemJournal.c_str(), kItemReports.c_str()};

// Main menu page 2: choices 11-16. The last entry is the way into
// configuration mode (the access code).
constexpr auto kItemTech = "Обзор входов/выходов"_dt;
constexpr auto kItemState = "Состояние прибора"_dt;
constexpr auto kItemLimits = "Уставки тревог"_dt;
constexpr auto kItemClock = "Часы"_dt;
constexpr auto kItemClose = "Закрыть меню"_dt;
constexpr auto kItemConfigure = "Настройка прибора"_dt;
const char* const kMainPage2[] = {kItemTech.c_str(),  kItemState.c_str(), kItemLimits.c_str(),
                                  kItemClock.c_str(), kItemClose.c_str(), kItemConfigure.c_str()};

// Configuration menu: choices 1-12.
constexpr auto kItemSettings = "Настройка каналов"_dt;
constexpr auto kItemTimers = "Таймеры событий"_dt;
constexpr auto kItemArchive = "Архив измерений"_dt;
constexpr auto kItemLoops = "Регуляторы"_dt;
constexpr auto kItemCycle = "Программы"_dt;
constexpr auto kItemNet = "Сеть"_dt;
constexpr auto kItemNetPars = "Параметры сети"_dt;
constexpr auto kItemCommon = "Общие настройки"_dt;
constexpr auto kItemGroups = "Группы отображения"_dt;
constexpr auto kItemCheck = "Проверка"_dt;
constexpr auto kItemLeave = "Выход из настройки"_dt;
// The order is fixed by position: OnConfigChoice and GetMenuPreselection both work with these item
// numbers, so an item moved here must be moved there too. Item 11 shares its text with page 1.
const char* const kConfigMenu[] = {kItemSettings.c_str(), kItemTimers.c_str(), kItemArchive.c_str(),
                                   kItemLoops.c_str(),    kItemCycle.c_str(),  kItemNet.c_str(),
                                   kItemNetPars.c_str(),  kItemCommon.c_str(), kItemGroups.c_str(),
                                   kItemCheck.c_str(),    kItemAlarms.c_str(), kItemLeave.c_str()};

// Restricted configuration menu (access level 3).
constexpr auto kItemInputs = "Настройка входов"_dt;
// Shorter list with its own numbering: loops are choice 2 here but choice 5 in the full
// configuration menu, so OnConfigChoice treats this kind separately.
const char* const kRestrictedMenu[] = {kItemInputs.c_str(), kItemLoops.c_str(), kItemCheck.c_str(),
                                       kItemLeave.c_str()};

constexpr auto kCaptionPage1 = "Меню  1/2"_dt;
constexpr auto kCaptionPage2 = "Меню  2/2"_dt;
constexpr auto kCaptionConfig = "Настройка"_dt;

// Rows of the main and configuration menus (visible rows + 1): room for
// the longest menu without scrolling.
constexpr int kMainMenuRows = 13;
constexpr int kMainMenuWidth = 204;
constexpr int kMainMenuX = 57;
constexpr int kMainMenuY = 39;

// The configured counts are cut to the firmware's own limits, so a larger stored number cannot
// yield a group that does not exist. The two settings submenus have fixed lengths, and an unknown
// kind gives 0.
int BoundedGroupCount(int subKind) {
    const CommonConfig& c = g_commonConfig;
    switch (subKind) {
    case kSubMenuSchemes: return std::min<int>(c.GetMnemoSchemeCount(), kMnemoSchemeCount);
    case kSubMenuTrends: return std::min<int>(c.GetTrendGroupCount(), kTrendGroupCount);
    case kSubMenuBars: return std::min<int>(c.GetBarGroupCount(), kBarGroupCount);
    case kSubMenuGrids: return std::min<int>(c.GetGridScreenCount(), kGridScreenCount);
    case kSubMenuSettings: return 5;
    case kSubMenuDisplayGroups: return 3;
    default: return 0;
    }
}

bool HasAnalogOutputSlot() {
    for (uint8_t type : g_hardwareWorkingCopy.slotTypes)
        if (type == 4) return true;
    return false;
}

// Expects a group from 0 to 10. Groups 0-8 are judged by the module code of their channel 0 alone,
// and whatever is above 9 falls through to the last test, where 255 stands for no slot found.
bool IsCheckable(int group) {
    if (group <= 8) return GetChannelModuleCode(CChannelRef(static_cast<uint32_t>(group), 0)) > 1;
    if (group == 9) return HasAnalogOutputSlot();
    return FindModuleSlotType5() < 255;
}

}  // namespace

// ---------------------------------------------------------------------------
// The tree

const char* const* GetMenuItems(int kind, int& count) {
    // The count is written for every kind, with 0 going along with the null table, so a caller can
    // use it without testing the pointer first.
    switch (kind) {
    case kMenuMainPage1: count = static_cast<int>(std::size(kMainPage1)); return kMainPage1;
    case kMenuMainPage2: count = static_cast<int>(std::size(kMainPage2)); return kMainPage2;
    case kMenuConfiguration: count = static_cast<int>(std::size(kConfigMenu)); return kConfigMenu;
    case kMenuRestricted: count = static_cast<int>(std::size(kRestrictedMenu)); return kRestrictedMenu;
    default: count = 0; return nullptr;
    }
}

const char* GetMenuCaption(int kind) {
    switch (kind) {
    case kMenuMainPage1: return kCaptionPage1.c_str();
    case kMenuMainPage2: return kCaptionPage2.c_str();
    case kMenuConfiguration:
    case kMenuRestricted: return kCaptionConfig.c_str();
    default: return nullptr;
    }
}

// Works with 1-based items, as the choices do, and turns to 0-based only on return. On page 1 the
// mode ids 0-8 run in item order, so mode 4 starts on item 5, returned as 4.
int GetMenuPreselection(int kind, int id) {
    int item = 1;  // 1-based
    switch (kind) {
    case kMenuMainPage1:
        if (id >= 0 && id < 9) item = id + 1;
        break;
    case kMenuMainPage2:
        if (id >= kModeTech && id <= kModeInputSettings) item = id - kModeTech + 1;
        break;
    case kMenuConfiguration:
        // The five channel settings screens share item 1 and the three display group screens share
        // item 9, because each set is reached through a submenu. The modes between them run in
        // menu order: the timers, id 18, give item 2 and the common settings, id 24, give item 8.
        if (id >= kModeInputSettings && id <= kModeExtChanSettings) item = 1;
        else if (id >= kModeTimerSettings && id <= kModeCommonSettings) item = id - 16;
        else if (id >= kModeTrendGroupSettings && id <= kModeGridSettings) item = 9;
        else if (id == kModeCheck) item = 10;
        else if (id == kModeAlarms) item = 11;
        break;
    case kMenuRestricted:
        item = id == kModeInputSettings ? 1 : 2;
        break;
    default:
        break;
    }
    int count = 0;
    GetMenuItems(kind, count);
    // An unknown kind has a count of 0 and so ends on the first row as well.
    if (item > count) item = 1;
    return item - 1;
}

// The flags are 0-based, one below the choice number. Everything is enabled first, and only page 1
// has rules; a buffer under 9 bytes stays all zero because the last rule writes flags[8].
void FillMenuDisabledFlags(int kind, uint8_t* flags, int size) {
    std::memset(flags, 0, static_cast<size_t>(size));
    if (kind != kMenuMainPage1 || size < 9) return;
    // The submenu kinds double as item indexes here, so a group screen with nothing configured
    // cannot be chosen.
    for (int k = kSubMenuSchemes; k <= kSubMenuGrids; ++k) flags[k] = BoundedGroupCount(k) == 0;
    flags[5] = !display_state::IsAnyLoopActive();
    flags[6] = !g_commonConfig.IsProgramControlOn();
    flags[8] = !display_state::HasAccountingChannel();
}

int FindCheckTarget(int start, int direction) {
    // A start outside 0-10 counts as group 0.
    int group = start >= 0 && start <= 10 ? start : 0;
    // Eleven tries visit each of the 11 groups once. When stepping, the start group comes last:
    // from 0 going back, the order is 10, 9 and so on down to 1, then 0, so the only checkable
    // group is found again.
    for (int tries = 0; tries < 11; ++tries) {
        // Any direction but back and forward tests the given group first.
        if (direction == 1 || direction == 2 || tries > 0) {
            if (direction == 1) group = group == 0 ? 10 : group - 1;
            else group = group == 10 ? 0 : group + 1;
        }
        if (IsCheckable(group)) return group;
    }
    return 255;
}

// ---------------------------------------------------------------------------
// The manager's menus

void CDisplayManager::OpenMenu(int kind) {
    if (current_ == nullptr) return;
    // The requested kind is only a hint. In configuration mode the access level alone picks the
    // menu, and outside it anything but page 2 becomes page 1, so a caller cannot open a
    // configuration menu from normal operation.
    if (IsConfigurationMode()) kind = IsStatusSet(g_configStatus, kConfigAccessLevel3) ? kMenuRestricted : kMenuConfiguration;
    else if (kind != kMenuMainPage2) kind = kMenuMainPage1;
    g_graphics.ResetSaveStack();
    int count = 0;
    const char* const* items = GetMenuItems(kind, count);
    // The mode id has to be read while the mode is still current, before SetCurrent makes the menu
    // current.
    const int cursor = GetMenuPreselection(kind, CurrentModeId());
    FillMenuDisabledFlags(kind, menuDisabled_, CMenuPopup::kDisabledFlagCount);
    menu_.Open(items, GetMenuCaption(kind), menuDisabled_, cursor, kMainMenuRows, kind, current_, count + 1,
               kMainMenuWidth, kMainMenuX, kMainMenuY);
    SetCurrent(&menu_);
    // Assigned rather than added, which also drops a submenu or mode menu flag left from before.
    popupFlags_ = kPopupMenu;
    ResetMode(true);
}

// The main menu stays open underneath and becomes the submenu's parent, so it must already be open
// when this is called.
void CDisplayManager::OpenSubMenu(int kind) {
    if (kind < kSubMenuSchemes || kind > kSubMenuDisplayGroups) return;
    const int count = BoundedGroupCount(kind);
    const int row = kind <= kSubMenuGrids ? kind : (kind == kSubMenuSettings ? 0 : 7);
    std::memset(subMenuDisabled_, 0, sizeof subMenuDisabled_);
    if (kind == kSubMenuSettings) {
        // Flag 3 is choice 4, the current outputs, and flag 4 is choice 5, the network channels.
        // The other submenus have no disabled items.
        subMenuDisabled_[3] = CountAnalogOutputs() == 0;
        subMenuDisabled_[4] = g_commonConfig.AreModulesBypassed();
    }
    submenu_.Open(kind, count + 1, row, &menu_, subMenuDisabled_);
    popupFlags_ |= kPopupMenu | kPopupSubMenu;
    SetCurrent(&submenu_);
    ResetMode(true);
}

// Opens a menu on behalf of the current mode, which gets the result through OnMenuResult. The kind
// passed to the popup is a filler: kPopupModeMenu makes OnMenuClosed hand the choice over before
// it looks at the kind.
void CDisplayManager::OpenModeMenu(const char* const* items, int count, int width, int x, int y, int cursor,
                                   int rows) {
    if (current_ == nullptr || items == nullptr || count <= 0) return;
    menu_.Open(items, nullptr, nullptr, cursor, rows, kMenuRestricted, current_, count + 1, width, x, y);
    popupFlags_ = kPopupMenu | kPopupModeMenu;
    SetCurrent(&menu_);
    ResetMode(true);
}

// Makes the mode under the menu current again. It leaves popupFlags_ alone, so the caller must
// have cleared kPopupMenu, as OnMenuClosed does.
void CDisplayManager::HideMenu() {
    SetCurrent(menu_.GetParent());
    menu_.Hide();
}

// Undoes the closing begun by OnMenuClosed when a choice cannot be carried out: the flag returns
// and the old result is dropped, so that it is not handled a second time.
void CDisplayManager::KeepMenuOpen() {
    popupFlags_ |= kPopupMenu;
    menu_.ClearResult();
}

// The common way out of a menu into another mode. All popup flags go first, so the new mode does
// not start with a menu still marked as open.
void CDisplayManager::SwitchFromMenu(int id, bool fullScreen, int index, int selection) {
    // The menu is not hidden: the switch draws the whole screen.
    popupFlags_ = 0;
    SwitchMode(id, fullScreen, index, selection);
    g_graphics.ResetSaveStack();
}

void CDisplayManager::OnMenuClosed() {
    // The submenu lies on top, so it is served first and the main menu keeps its flag until the
    // submenu's result is known.
    if (popupFlags_ & kPopupSubMenu) {
        OnSubMenuClosed();
        return;
    }
    popupFlags_ &= static_cast<uint8_t>(~kPopupMenu);
    const int choice = menu_.GetResultValue();
    if (popupFlags_ & kPopupModeMenu) {
        PassMenuResultToMode(choice);
        return;
    }
    // A result of 0 means the menu was left without a choice; then the mode underneath becomes
    // current and is redrawn.
    if (choice != 0) {
        const int kind = menu_.GetKind();
        if (kind == kMenuConfiguration || kind == kMenuRestricted) OnConfigChoice(choice);
        else OnMainChoice(choice);
        return;
    }
    HideMenu();
    current_->Draw(false, false);
}

void CDisplayManager::OnSubMenuClosed() {
    popupFlags_ &= static_cast<uint8_t>(~kPopupSubMenu);
    const int choice = submenu_.GetResultValue();
    // Leaving a submenu goes back one level only. The main menu still holds the choice that opened
    // the submenu, so its result is cleared before it takes over.
    if (choice == 0) {
        SetCurrent(&menu_);
        submenu_.Hide();
        menu_.ClearResult();
        RedrawMode(false, false);
        return;
    }
    // A disabled item leaves the submenu open with its flag restored. Key 11 is exempt because it
    // is not an item number and has no disabled flag.
    if (choice != kMenuResultKey11 && submenu_.IsDisabled(choice)) {
        popupFlags_ |= kPopupSubMenu;
        submenu_.ClearResult();
        return;
    }
    // From here the choice leads to another mode, so the main menu underneath is closed too.
    popupFlags_ &= static_cast<uint8_t>(~kPopupMenu);
    OnSubMenuChoice(submenu_.GetSubKind(), choice);
}

void CDisplayManager::OnSubMenuChoice(int subKind, int choice) {
    switch (subKind) {
    case kSubMenuSchemes:
    case kSubMenuTrends:
    case kSubMenuBars:
    case kSubMenuGrids:
        // Key 11 gives group 241, which the group mode brings into range.
        SwitchFromMenu(subKind, subKind == kSubMenuSchemes, choice - 1, 255);
        break;
    case kSubMenuSettings:
        // The screens' mode ids follow the submenu order: choice 4 gives kModeInputSettings + 3,
        // the current outputs. A result outside 1-5, such as key 11, opens the first screen.
        SwitchFromMenu(choice >= 1 && choice <= 5 ? kModeInputSettings + choice - 1 : kModeInputSettings, true, 0,
                       0);
        break;
    default:
        SwitchFromMenu(choice >= 1 && choice <= 3 ? kModeTrendGroupSettings + choice - 1 : kModeTrendGroupSettings,
                       true, 0, 0);
        break;
    }
}

void CDisplayManager::OnMainChoice(int choice) {
    // Page 2 choices start at 11 while the popup counts its items from 1, so choice 13 is item 3.
    // Results from kMenuResultDiagnostics up are not items and skip the disabled test.
    const int item = menu_.GetKind() == kMenuMainPage2 ? choice - 10 : choice;
    if (choice < kMenuResultDiagnostics && menu_.IsDisabled(item)) {
        KeepMenuOpen();
        return;
    }
    switch (choice) {
    case 1:
    case 2:
    case 3:
    case 4: {
        // The submenu kind is also the mode id of the group screen. A single group opens at once,
        // as a submenu with one entry would offer nothing to choose; several groups open the
        // submenu over this menu.
        const int subKind = choice - 1;
        const int count = BoundedGroupCount(subKind);
        if (count == 0) {
            KeepMenuOpen();
        } else if (count == 1) {
            SwitchFromMenu(subKind, subKind == kSubMenuSchemes, 0, 255);
        } else {
            popupFlags_ |= kPopupMenu;
            OpenSubMenu(subKind);
        }
        break;
    }
    case 5: SwitchFromMenu(kModeAlarms, false, 0, 0); break;
    case 6:
        // Loop 0, returning to bar group 1.
        popupFlags_ = 0;
        // This path does not go through SwitchFromMenu, so the flags and the save stack are dealt
        // with around the call.
        OpenLoopTrend(0, kModeBars, 1, 255);
        g_graphics.ResetSaveStack();
        break;
    case 7: SwitchFromMenu(kModeProgram, false, 0, 0); break;
    case 8: SwitchFromMenu(kModeJournal, false, 0, 0); break;
    case 9: SwitchFromMenu(kModeReports, false, 0, 0); break;
    case 11: SwitchFromMenu(kModeTech, false, 0, 0); break;
    case 12: SwitchFromMenu(kModeState, false, 0, 0); break;
    case 13: SwitchFromMenu(kModeLimits, false, 0, 0); break;
    case 14:
        // With the menu hidden first, the mode is current again and the time editor opens over it
        // instead of over the menu.
        HideMenu();
        OpenTimeEdit();
        break;
    case 15:
        SetCurrent(menu_.GetParent());
        ResetMode(true);
        g_graphics.ResetSaveStack();
        break;
    case 16:
        HideMenu();
        OpenAccessCode();
        break;
    case kMenuResultDiagnostics: SwitchFromMenu(kModeDebug, false, 0, 0); break;
    case kMenuResultKey11:
        HideMenu();
        RefreshMode(true);
        break;
    case kMenuResultPage1:
        // OpenMenu records the current object as the menu's parent. Without hiding first, the menu
        // would become its own parent and there would be no mode to return to.
        HideMenu();
        OpenMenu(kMenuMainPage1);
        break;
    case kMenuResultPage2:
        HideMenu();
        OpenMenu(kMenuMainPage2);
        break;
    default:
        KeepMenuOpen();
        break;
    }
}

void CDisplayManager::OnConfigChoice(int choice) {
    if (menu_.GetKind() == kMenuRestricted) {
        switch (choice) {
        case 1: SwitchFromMenu(kModeInputSettings, true, 0, 0); break;
        case 2: SwitchFromMenu(kModeLoopSettings, true, 0, 0); break;
        case 3: {
            // Direction 3 tests group 0 itself before moving on, so the check starts at the lowest
            // group that can be checked. With none, the menu stays open.
            const int target = FindCheckTarget(0, 3);
            if (target == 255) KeepMenuOpen();
            else SwitchFromMenu(kModeCheck, true, target, 0);
            break;
        }
        default: LeaveConfiguration(); break;
        }
        return;
    }
    switch (choice) {
    case 1:
        popupFlags_ |= kPopupMenu;
        OpenSubMenu(kSubMenuSettings);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    // Relies on the mode ids from the timers to the common settings being consecutive and in menu
    // order: choice 4 gives kModeTimerSettings + 2, the loops.
    case 8: SwitchFromMenu(kModeTimerSettings + choice - 2, true, 0, 0); break;
    case 9:
        popupFlags_ |= kPopupMenu;
        OpenSubMenu(kSubMenuDisplayGroups);
        break;
    case 10: {
        const int target = FindCheckTarget(0, 3);
        if (target == 255) KeepMenuOpen();
        else SwitchFromMenu(kModeCheck, true, target, 0);
        break;
    }
    case 11: SwitchFromMenu(kModeAlarms, false, 0, 0); break;
    case 12: LeaveConfiguration(); break;
    case kMenuResultKey11:
        HideMenu();
        RefreshMode(true);
        break;
    default: KeepMenuOpen(); break;
    }
}

// The mode also receives 0, so it learns that its menu was left without a choice. Flag and current
// object are restored before the callback, so a menu that the mode opens from OnMenuResult keeps
// its own flags and gets the right parent.
void CDisplayManager::PassMenuResultToMode(int choice) {
    menu_.Hide();
    popupFlags_ &= static_cast<uint8_t>(~kPopupModeMenu);
    SetCurrent(menu_.GetParent());
    current_->OnMenuResult(choice);
    RefreshFrame(true);
}

// Rebuilds an open main or configuration menu from the present state, with fresh disabled flags
// and cursor. An open submenu is dropped. Mode menus are left alone, because OpenMenu can only
// build the kinds listed in this unit.
void CDisplayManager::ReopenMenu() {
    if ((popupFlags_ & kPopupMenu) == 0 || (popupFlags_ & kPopupModeMenu) != 0) return;
    if (popupFlags_ & kPopupSubMenu) {
        submenu_.Hide();
        popupFlags_ &= static_cast<uint8_t>(~kPopupSubMenu);
    }
    SetCurrent(menu_.GetParent());
    menu_.Hide();
    // The kind is read after Hide, so Hide must leave it in place.
    OpenMenu(menu_.GetKind());
}

// ---------------------------------------------------------------------------
// Configuration mode

void CDisplayManager::EnterConfiguration(int level) {
    // Called from the access code popup, whose parent is the screen it was opened over.
    saved_ = accessPopup_.GetParent();
    SetStatus(g_runStatus, kRunConfigurationMode);
    g_annunciator.Clear(0x08);
    // Starts the session as unchanged, so LeaveConfiguration writes the EEPROM only for edits made
    // from now on.
    ClearStatus(g_configStatus, kConfigChanged);
    // Loops that may not run unattended while settings change go to Manual.
    for (unsigned n = 0; n < kLoopCount; ++n) {
        CBaseControl* loop = GetLoop(n);
        if (loop == nullptr || !loop->IsActive() || loop->IsExternal()) continue;
        const int32_t mode = loop->GetMode();
        const LoopConfig* config = loop->GetConfig();
        const bool retained = config != nullptr && config->IsRetained();
        // A retained loop keeps running only in a plain mode. One in remote or cascade mode, or
        // being autotuned, goes to Manual even if retained, and so does a loop without a
        // configuration record.
        if (!retained || mode == kLoopRemote || mode == kLoopCascade || loop->IsAutotuning())
            loop->SetMode(kLoopManual, 0);
    }
    // The old level is removed first, so at most one level bit is set; any level but 2 or 3 leaves
    // both clear.
    ClearStatus(g_configStatus, kConfigAccessMask);
    if (level == 2) SetStatus(g_configStatus, kConfigAccessLevel2);
    if (level == 3) SetStatus(g_configStatus, kConfigAccessLevel3);
    if (g_annunciator.GetActive() != 0) g_ledPanel.SwitchOn(13, 4, 1);
    else g_ledPanel.SwitchOn(12, 2, 1);
    CEventJournal::LogEvent(kEventSystem, kSystemConfiguration, static_cast<uint32_t>(level));
    // The settings screen comes first so that the menu has a mode as its parent. OpenMenu itself
    // turns the kind into the restricted one at level 3, which is why the level bits are set
    // before this.
    ShowInputSettings();
    OpenMenu(kMenuConfiguration);
}

void CDisplayManager::LeaveConfiguration() {
    // Only the EEPROM write and its journal entry depend on a change; the leaving entry and the
    // apply below happen in either case.
    if (IsStatusSet(g_configStatus, kConfigChanged)) {
        g_graphics.BeginProgress(1);
        WriteConfigToEeprom();
        CEventJournal::LogEvent(kEventSystem, kSystemConfiguration, kConfigurationStored);
    }
    CEventJournal::LogEvent(kEventSystem, kSystemConfiguration, kConfigurationLeft);
    // The changes take effect here, with the apply's progress box.
    ApplyConfiguration();
    // Cleared after the apply and before the start screen is shown, so the next OpenMenu gives the
    // main menu again.
    ClearStatus(g_runStatus, kRunConfigurationMode);
    popupFlags_ = 0;
    ShowStartMode();
    g_graphics.ResetSaveStack();
}
