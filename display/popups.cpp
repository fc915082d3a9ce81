/*
 * Runs the small windows that lie over a screen mode: pick lists, the access code entry and the
 * clock setting. Opening a window fixes its geometry, resets the cursor and saves the screen area
 * beneath, so it must come before drawing, key handling or hiding. Each OnKey call takes one key,
 * paints the highlight off, changes the state and paints it on again, until a key ends the window
 * with kModeFinished. The outcome then waits in result_ for GetResult, with 0 meaning the Menu key
 * left the window. Nothing here hides a window on its own: the caller does that, which restores
 * the saved area.
 */
#include "display/popups.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/clocks.h"
#include "core/config_records.h"
#include "core/state_reset.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"

namespace {

constexpr auto kMenuTitle = "Меню"_dt;
constexpr auto kAccessTitle = "Код доступа"_dt;
constexpr auto kClockTitle = "Установка часов"_dt;

constexpr auto kPageRow = "Стр."_dt;
constexpr auto kPage1Row = " 1"_dt;
constexpr auto kPage2Row = " 2"_dt;
// One pointer per text row of the key, null where the row has no text. The pointers stay valid
// because the texts they point into are constants at namespace scope.
const char* const kNextPageLabel[kSoftKeyRows] = {nullptr, kPageRow.c_str(), kPage2Row.c_str(),
                                                   nullptr, nullptr,          nullptr};
const char* const kPreviousPageLabel[kSoftKeyRows] = {nullptr, kPageRow.c_str(), kPage1Row.c_str(),
                                                       nullptr, nullptr,          nullptr};

// Submenu lists with fixed texts.
constexpr auto kSettingsInputs = "Входы"_dt;
constexpr auto kSettingsEval = "Вычисляемые каналы"_dt;
constexpr auto kSettingsOutputs = "Выходы"_dt;
constexpr auto kSettingsAnalogOut = "Токовые выходы"_dt;
constexpr auto kSettingsExtChan = "Сетевые каналы"_dt;
// The position in the list decides the result: entry n is item n + 1, and Enter reports that
// number. Reordering the texts therefore changes what the opener of the menu receives.
const char* const kSettingsItems[] = {kSettingsInputs.c_str(), kSettingsEval.c_str(), kSettingsOutputs.c_str(),
                                      kSettingsAnalogOut.c_str(), kSettingsExtChan.c_str()};

constexpr auto kGroupsTrends = "Группы трендов"_dt;
constexpr auto kGroupsBars = "Группы барграфов"_dt;
constexpr auto kGroupsGrids = "Экраны индикаторов"_dt;
const char* const kDisplayGroupItems[] = {kGroupsTrends.c_str(), kGroupsBars.c_str(), kGroupsGrids.c_str()};

// A group name as a menu item: its first 19 characters.
char g_menuNameBuffer[20] = {};

const StateReset kStateReset([] { Renew(g_menuNameBuffer); });

// Returns the shared buffer, so a name holds only until the next call; the menu draws each text
// before it asks for another. An unknown kind or an index past its table gives null. Only the
// upper bound is tested, so n must not be negative.
const char* GroupName(int subKind, int n) {
    const uint8_t* name = nullptr;
    switch (subKind) {
    case kSubMenuSchemes:
        if (n < static_cast<int>(kMnemoSchemeCount)) name = g_mnemoSchemes[n].name;
        break;
    case kSubMenuTrends:
        if (n < static_cast<int>(kTrendGroupCount)) name = g_trendGroups[n].name;
        break;
    case kSubMenuBars:
        if (n < static_cast<int>(kBarGroupCount)) name = g_barGroups[n].name;
        break;
    case kSubMenuGrids:
        if (n < static_cast<int>(kGridScreenCount)) name = g_gridScreens[n].name;
        break;
    default:
        break;
    }
    if (name == nullptr) return nullptr;
    // The name ends at a zero byte or after 19 characters, so a record that fills its field
    // without a terminator still gives a terminated string.
    int i = 0;
    for (; i < 19 && name[i] != 0; ++i) g_menuNameBuffer[i] = static_cast<char>(name[i]);
    g_menuNameBuffer[i] = 0;
    return g_menuNameBuffer;
}

// x offsets of the clock fields: day, month, year, hour, minute, second.
constexpr int kClockFieldX[6] = {10, 28, 54, 78, 102, 128};

}  // namespace

// ---------------------------------------------------------------------------
// CPopupWindow

void CPopupWindow::Open(CShowMode* parent, int count, int width, int x, int y, bool withCaption) {
    // The count is kept in a byte, hence the clamp to 0-255.
    count_ = static_cast<uint8_t>(std::clamp(count, 0, 255));
    width_ = width;
    x_ = std::max(x, 2);
    y_ = y;
    parent_ = parent;
    cursor_ = 0;
    result_ = 0;
    // Saved before anything is drawn. The rectangle and the caption flag must be the same again
    // when HideArea restores it, so position, width and height have to stay unchanged while the
    // window is open.
    g_graphics.SaveUnder(x_, y_, width_, GetHeight(), withCaption);
}

// A popup passes for the mode it lies over; without a parent it reports kModeTech.
int CPopupWindow::GetModeId() const { return parent_ ? parent_->GetModeId() : kModeTech; }

// The base has only a number to give and returns null for the data. The access code window
// overrides this to hand over the digits as well.
const uint8_t* CPopupWindow::GetResult(int& result) const {
    result = result_;
    return nullptr;
}

// The saved pixels go back first, then the frame is refreshed on top of them.
void CPopupWindow::HideArea(bool withCaption) {
    g_graphics.RestoreUnder(x_, y_, width_, GetHeight(), withCaption);
    g_displayManager.RefreshFrame(true);
}

void CPopupWindow::Hide() { HideArea(false); }

// ---------------------------------------------------------------------------
// CMenuPopup

void CMenuPopup::Open(const char* const* items, const char* caption, const uint8_t* disabled, int cursor, int rows,
                      int kind, CShowMode* parent, int count, int width, int x, int y) {
    items_ = items;
    caption_ = caption;
    disabled_ = disabled;
    kind_ = static_cast<uint8_t>(kind);
    // Both count and rows include item 0, the caption's slot, even when there is no caption. The
    // choices are items 1 to count - 1, cursor runs from 0 to count - 2, and rows - 1 choices are
    // visible at a time.
    count = std::clamp(count, 1, 255);
    rows = std::clamp(rows, 2, 40);
    if (cursor < 0 || cursor > count - 2) cursor = 0;
    cursorRow_ = static_cast<uint8_t>(cursor < rows - 1 ? cursor : rows - 2);
    if (rows < count) {
        // The thumb shrinks as the list grows, but not below 3 pixels. Were a row 13 pixels high,
        // 10 rows of a count of 21 would give 9 * 9 * 13 / 21 = 50, and a step of (117 + 3 - 50) /
        // 21 = 3 pixels per item. The product is formed before the division to keep the precision.
        const int thumb = std::max(3, (rows - 1) * (rows - 1) * kMenuRowHeight / count);
        thumb_ = static_cast<uint8_t>(std::min(thumb, 255));
        thumbStep_ = (kMenuRowHeight * (rows - 1) + 3 - thumb_) / count;
        width += 4;
    } else {
        rows = std::min(rows, count);
        // A zero thumb also serves as the sign that there is no scroll bar; the drawing methods
        // test it.
        thumb_ = 0;
        thumbStep_ = 0;
    }
    rows_ = static_cast<uint8_t>(rows);
    // rows_ is stored before this call because the base asks for the window's height to save the
    // area. cursor_ is stored after it because the base sets it to 0.
    CPopupWindow::Open(parent, count, width, x, y, caption != nullptr);
    cursor_ = static_cast<uint8_t>(cursor);
}

// Item numbers start at 1 and the flags at 0; items past the flag table count as enabled. The flag
// changes only the ink: Enter reports a dimmed item's number like any other.
bool CMenuPopup::IsDisabled(int i) const {
    return disabled_ != nullptr && i >= 1 && i <= kDisabledFlagCount && disabled_[i - 1] != 0;
}

const char* CMenuPopup::GetItemText(int i) const {
    // Item 0 is the caption, so item i takes its text from items_[i - 1].
    if (i == 0) return caption_;
    if (items_ == nullptr || i < 0 || i >= count_) return nullptr;
    return items_[i - 1];
}

const char* CMenuPopup::GetTitle() const { return kMenuTitle.c_str(); }

SoftKeyLabel CMenuPopup::GetSoftKeyLabel(int i) {
    // Label 4 goes with kKeySoft2 and label 3 with kKeySoft1, which OnKey takes on the same pages;
    // change both together.
    if (kind_ == kMenuMainPage1 && i == 4) return kNextPageLabel;
    if (kind_ == kMenuMainPage2 && i == 3) return kPreviousPageLabel;
    return CPopupWindow::GetSoftKeyLabel(i);
}

void CMenuPopup::Draw(bool full, bool) {
    if (!full) return;
    g_graphics.DrawCaptionBox(x_, y_, width_, GetHeight(), caption_, kColourGrey, kColourDarkBlue, kColourNearBlack);
    for (int i = 1; i <= rows_ - 1; ++i) {
        const int c = cursor_ - cursorRow_ + i;
        const char* text = GetItemText(c);
        if (text == nullptr) continue;
        g_graphics.SetColours(IsDisabled(c) ? kColourDimText : kColourGrey, kColourDarkBlue);
        g_graphics.PutStringAt(text, x_ + 10, y_ + kMenuRowHeight * (i + 1), kFontMedium);
    }
    if (thumb_ != 0) {
        g_graphics.FillRect(x_ + width_ - 4, y_ + 29, x_ + width_ - 2, y_ + kMenuRowHeight * rows_ + 13,
                            kColourScrollTrack, true);
    }
    DrawSelection(true);
}

// Paints the current line and the scroll thumb, highlighted or plain. Both places come from
// cursor_ and cursorRow_, so the plain form must be painted before these change, or the old
// highlight stays on the screen.
void CMenuPopup::DrawSelection(bool on) {
    const int w = width_ - (thumb_ != 0 ? 4 : 0);
    const int top = y_ + kMenuRowHeight * (cursorRow_ + 2);
    g_graphics.FillRect(x_ + 2, top - 1, x_ + w - 2, top + 11, on ? kColourGrey : kColourDarkBlue, true);
    const int item = cursor_ + 1;
    const unsigned ink = IsDisabled(item) ? kColourDimText : (on ? kColourNearBlack : kColourGrey);
    g_graphics.SetColours(ink, on ? kColourGrey : kColourDarkBlue);
    g_graphics.SetCursor(x_ + 10, top);
    g_graphics.PutPadded(GetItemText(item), w / 8 - 2, kFontMedium, false);
    g_graphics.PutChar(' ', kFontMedium, false);
    if (thumb_ != 0) {
        const int t = y_ + 29 + cursor_ * thumbStep_;
        g_graphics.FillRect(x_ + width_ - 4, t, x_ + width_ - 2, t + thumb_, on ? kColourWhite : kColourScrollTrack,
                            true);
    }
}

// Passes the same caption flag that Open used for saving.
void CMenuPopup::Hide() { HideArea(caption_ != nullptr); }

// True when the top of the window moved and everything, highlight included, was redrawn. False
// when the cursor moved within the same window; the caller then paints just the highlight.
bool CMenuPopup::MoveToPage(int cursor, int row, int top) {
    cursor_ = static_cast<uint8_t>(cursor);
    cursorRow_ = static_cast<uint8_t>(row);
    if (cursor - row == top) return false;
    Draw(true, false);  // the window scrolled
    return true;
}

int CMenuPopup::OnKey(int key) {
    if (key == kKeyNone) return kKeyUsed;
    DrawSelection(false);
    const int top = cursor_ - cursorRow_;
    int cursor = cursor_;
    int row = cursorRow_;
    switch (key) {
    case kKeyMenu:
        result_ = 0;
        return kModeFinished;
    case kKeyUp:
        if (cursor > 0) {
            cursor_ = static_cast<uint8_t>(cursor - 1);
            // On the first line the cursor line stays and the list scrolls under it, which needs a
            // full redraw.
            if (row == 0) {
                Draw(true, false);
                return kKeyUsed;
            }
            cursorRow_ = static_cast<uint8_t>(row - 1);
        }
        break;
    case kKeyDown:
        if (cursor < count_ - 2) {
            cursor_ = static_cast<uint8_t>(cursor + 1);
            if (row >= rows_ - 2) {
                Draw(true, false);
                return kKeyUsed;
            }
            cursorRow_ = static_cast<uint8_t>(row + 1);
        }
        break;
    case kKeyLeft:
        if (cursor > 0) {
            cursor = cursor > rows_ - 2 ? cursor - (rows_ - 1) : 0;
            row = std::min(row, cursor);
            if (MoveToPage(cursor, row, top)) return kKeyUsed;
        }
        break;
    case kKeyRight:
        if (cursor < count_ - 2) {
            if (cursor + rows_ + 1 < count_) {
                cursor += rows_ - 1;
                if (cursor + rows_ - row > count_) row = cursor + rows_ - count_;
            } else {
                cursor = count_ - 2;
                row = std::min(count_ - 2, rows_ - 2);
            }
            if (MoveToPage(cursor, row, top)) return kKeyUsed;
        }
        break;
    case kKeyEnter:
        // Results start at 1 and the second page goes on from 11, so its third line gives 2 + 1 +
        // 10 = 13.
        result_ = cursor_ + 1 + (kind_ == kMenuMainPage2 ? 10 : 0);
        DrawSelection(true);
        return kModeFinished;
    case kKeySoft1:
        if (kind_ == kMenuMainPage2) {
            result_ = kMenuResultPage1;
            return kModeFinished;
        }
        break;
    case kKeySoft2:
        if (kind_ == kMenuMainPage1) {
            result_ = kMenuResultPage2;
            return kModeFinished;
        }
        break;
    case kKeySoft3:
        result_ = kMenuResultKey11;
        return kModeFinished;
    case kKeySoft4:
        if (kind_ == kMenuMainPage2) {
            result_ = kMenuResultDiagnostics;
            return kModeFinished;
        }
        if (kind_ == kMenuMainPage1) g_displayManager.RefreshMode(true);
        break;
    default:
        break;
    }
    DrawSelection(true);
    return kKeyUsed;
}

// ---------------------------------------------------------------------------
// CSubMenu

void CSubMenu::Open(int kind, int count, int row, CShowMode* parent, const uint8_t* disabled) {
    // No caption and no item array: the texts come from GetItemText below. At most 9 choices show
    // at once, and row 3 places the window at y = 13 * 3 + 65 = 104.
    CMenuPopup::Open(nullptr, nullptr, disabled, 0, 10, kMenuSubFirst + kind, parent, count, 188, 150,
                     13 * row + 65);
}

const char* CSubMenu::GetItemText(int i) const {
    if (i <= 0 || i >= count_) return nullptr;
    const int n = i - 1;
    switch (GetSubKind()) {
    case kSubMenuSettings:
        return n < static_cast<int>(std::size(kSettingsItems)) ? kSettingsItems[n] : nullptr;
    case kSubMenuDisplayGroups:
        return n < static_cast<int>(std::size(kDisplayGroupItems)) ? kDisplayGroupItems[n] : nullptr;
    default:
        return GroupName(GetSubKind(), n);
    }
}

// ---------------------------------------------------------------------------
// CPasswordPopup

const char* CPasswordPopup::GetTitle() const { return kAccessTitle.c_str(); }

void CPasswordPopup::Reset(bool) { std::memset(code_, 0, sizeof code_); }

const uint8_t* CPasswordPopup::GetResult(int& result) const {
    result = result_;
    return code_;
}

// Two digits share a byte, the even one in the low half: first digits 1 and 2 are stored as 0x21.
// SetDigit must keep the same packing, since Enter compares the bytes with the configured codes.
int CPasswordPopup::GetDigit(int i) const {
    if (i < 0 || i > 7) return 0;
    const uint8_t b = code_[i / 2];
    return (i & 1) ? b >> 4 : b & 0x0F;
}

void CPasswordPopup::SetDigit(int i, int value) {
    if (i < 0 || i > 7) return;
    uint8_t& b = code_[i / 2];
    const uint8_t v = static_cast<uint8_t>(value & 0x0F);
    b = (i & 1) ? static_cast<uint8_t>((b & 0x0F) | (v << 4)) : static_cast<uint8_t>((b & 0xF0) | v);
}

void CPasswordPopup::DrawDigit(int i, unsigned foreground, unsigned background) {
    g_graphics.SetColours(foreground, background);
    g_graphics.PutCharAt(static_cast<uint8_t>('0' + std::min(GetDigit(i), 9)), x_ + 11 + 10 * i, y_ + 18, kFontMedium,
                         false);
}

void CPasswordPopup::DrawCursor(bool on) {
    const int c = cursor_;
    g_graphics.FillRect(x_ + 10 + 10 * c, y_ + 17, x_ + 19 + 10 * c, y_ + 31, on ? kColourGrey : kColourDarkBlue, true);
    DrawDigit(c, on ? kColourNearBlack : kColourGrey, on ? kColourGrey : kColourDarkBlue);
}

void CPasswordPopup::Draw(bool full, bool) {
    if (!full) return;
    g_graphics.DrawCaptionBox(x_, y_, width_, 34, nullptr, kColourGrey, kColourDarkBlue, kColourNearBlack);
    for (int i = 0; i < 8; ++i) DrawDigit(i, kColourGrey, kColourDarkBlue);
    DrawCursor(true);
}

int CPasswordPopup::OnKey(int key) {
    if (key == kKeyNone) return kKeyUsed;
    DrawCursor(false);
    switch (key) {
    case kKeyMenu:
        result_ = 0;
        return kModeFinished;
    case kKeyLeft:
        cursor_ = static_cast<uint8_t>(cursor_ == 0 ? 7 : cursor_ - 1);
        break;
    case kKeyRight:
        cursor_ = static_cast<uint8_t>(cursor_ >= 7 ? 0 : cursor_ + 1);
        break;
    case kKeyUp: {
        const int d = GetDigit(cursor_);
        SetDigit(cursor_, d >= 9 ? 0 : d + 1);
        break;
    }
    case kKeyDown: {
        const int d = GetDigit(cursor_);
        SetDigit(cursor_, d == 0 ? 9 : d - 1);
        break;
    }
    case kKeyEnter:
        // 1 to 3 is the level whose code matched; 4 stands if none did.
        result_ = 4;
        // Compared in the order of the levels: equal codes give the lower.
        for (unsigned level = 1; level <= 3; ++level) {
            if (std::memcmp(code_, g_commonConfig.GetAccessCode(level), sizeof code_) == 0) {
                result_ = static_cast<int32_t>(level);
                break;
            }
        }
        return kModeFinished;
    default:
        break;
    }
    DrawCursor(true);
    return kKeyUsed;
}

// ---------------------------------------------------------------------------
// CTimeEditPopup

const char* CTimeEditPopup::GetTitle() const { return kClockTitle.c_str(); }

void CTimeEditPopup::OpenOver(CShowMode* parent) {
    CPopupWindow::Open(parent, 8, 160, 240, 225, false);
    // Editing works on this copy, so the running time is untouched until Enter.
    edited_ = g_now;
}

void CTimeEditPopup::DrawField(int field, bool selected) {
    if (field < 0 || field > 5) return;
    const int o = x_ + kClockFieldX[field];
    const unsigned cell = selected ? kColourGrey : kColourDarkBlue;
    g_graphics.FillRect(o - 1, y_ + 17, o + (field == 1 ? 24 : 16), y_ + 29, cell, true);
    g_graphics.SetColours(selected ? kColourNearBlack : kColourGrey, cell);
    g_graphics.SetCursor(o, y_ + 18);
    switch (field) {
    case 0: g_graphics.PutNumber2(edited_.GetDay(), kFontMedium, false); break;
    case 1:
        // Months count from 0; a value past the name table leaves the cell blank.
        if (edited_.GetMonth() < 12) g_graphics.PutString(kMonthNames[edited_.GetMonth()].c_str(), kFontMedium, false);
        break;
    case 2: g_graphics.PutNumber2(edited_.GetYear() % 100, kFontMedium, false); break;
    case 3: g_graphics.PutNumber2(edited_.GetHour(), kFontMedium, false); break;
    case 4: g_graphics.PutNumber2(edited_.GetMinute(), kFontMedium, false); break;
    default: g_graphics.PutNumber2(edited_.GetSecond(), kFontMedium, false); break;
    }
    // The highlight reaches into the colons beside hour and minute.
    g_graphics.SetColours(kColourGrey, kColourDarkBlue);
    g_graphics.PutCharAt(':', x_ + 94, y_ + 18, kFontMedium, false);
    g_graphics.PutCharAt(':', x_ + 119, y_ + 18, kFontMedium, false);
}

void CTimeEditPopup::Draw(bool full, bool) {
    if (!full) return;
    g_graphics.DrawCaptionBox(x_, y_, width_, 34, nullptr, kColourGrey, kColourDarkBlue, kColourNearBlack);
    for (int f = 0; f < 6; ++f) DrawField(f, false);
    DrawField(cursor_, true);
}

void CTimeEditPopup::Step(bool forward) {
    switch (cursor_) {
    case 0: forward ? edited_.StepDayForward(false, true) : edited_.StepDayBack(false, true); break;
    case 1: forward ? edited_.StepMonthForward(false, true) : edited_.StepMonthBack(false, true); break;
    case 2: forward ? edited_.StepYearForward(false, true) : edited_.StepYearBack(false, true); break;
    case 3: forward ? edited_.StepHourForward(false, true) : edited_.StepHourBack(false, true); break;
    case 4: forward ? edited_.StepMinuteForward(false, true) : edited_.StepMinuteBack(false, true); break;
    default: forward ? edited_.StepSecondForward(false, true) : edited_.StepSecondBack(false, true); break;
    }
}

void CTimeEditPopup::RepairRange() {
    const int second = std::min<int>(edited_.GetSecond(), 59);
    const int minute = std::min<int>(edited_.GetMinute(), 59);
    const int hour = std::min<int>(edited_.GetHour(), 23);
    const int month = std::min<int>(edited_.GetMonth(), 11);
    // Month and year are settled before the day, whose limit depends on them: day 31 in a month of
    // 30 becomes 30. Years before 2007 become 2007.
    const int year = std::max<int32_t>(edited_.GetYear(), 2007);
    const int day = std::clamp<int>(edited_.GetDay(), 1, DaysInMonth(month, year));
    edited_.Set(year, month, day, hour, minute, second, edited_.GetHundredths(), true);
}

int CTimeEditPopup::OnKey(int key) {
    // Without a key nothing is erased; the selected field is just painted again below.
    if (key != kKeyNone) DrawField(cursor_, false);
    switch (key) {
    case kKeyNone:
        break;
    case kKeyMenu:
        g_clockSelector.ReadClock(0, true);
        result_ = 0;
        return kModeFinished;
    case kKeyLeft:
        cursor_ = static_cast<uint8_t>(cursor_ == 0 ? 5 : cursor_ - 1);
        break;
    case kKeyRight:
        cursor_ = static_cast<uint8_t>(cursor_ >= 5 ? 0 : cursor_ + 1);
        break;
    case kKeyUp:
    case kKeyDown:
        Step(key == kKeyUp);
        // The repair may change another field (the day of a shorter month).
        RepairRange();
        for (int f = 0; f < 6; ++f) DrawField(f, false);
        break;
    case kKeyEnter: {
        const bool keep = g_commonConfig.IsSummerTimeKept();
        // The hundredths come from the running clock, as the window does not edit them. g_now must
        // hold the new time before CommitTime is called.
        g_now.Set(edited_.GetYear(), edited_.GetMonth(), edited_.GetDay(), edited_.GetHour(), edited_.GetMinute(),
                  edited_.GetSecond(), g_now.GetHundredths(), keep);
        g_clockSelector.CommitTime(true);
        result_ = 1;
        return kModeFinished;
    }
    default:
        break;
    }
    DrawField(cursor_, true);
    return kKeyUsed;
}
