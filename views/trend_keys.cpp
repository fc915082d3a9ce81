// The operator side of the trend screen: the keys of its sub-modes, the
// history cursor and paging, the faster-archive list and the opening at an
// event's time.
#include <algorithm>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/keypad.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "views/screen_helpers.h"
#include "views/trend_screen.h"
#include "views/trend_sources.h"

namespace {

// The cursor is counted in plot points back from endTime_, so 0 is the end of the view and larger
// values are older. A time is put at this point by setting endTime_ that many points after it.
constexpr int kCursorMiddle = 244;
// Points are numbered from 0, so this is both the oldest cursor position and the distance covered
// by a full page.
constexpr int kLastPoint = kTrendPlotPoints - 1;
// A paging key held past 2 s pages without reading the archive.
constexpr int kFastPagingHold = 20;

template <std::size_t N>
using Rows = const char* const[N];

// The label tables below keep the pointers that c_str() gives for these rows, so the rows live as
// long as the program. Some rows serve several labels, such as the step row in both the longer and
// the shorter label.
constexpr auto kViewRow1 = "Меню"_dt;
constexpr auto kViewRow2 = "вида"_dt;
constexpr auto kHistoryRow1 = "Ар-"_dt;
constexpr auto kHistoryRow2 = "хив"_dt;
constexpr auto kZoomRow1 = "Мас-"_dt;
constexpr auto kZoomRow2 = "штаб"_dt;
constexpr auto kScaleRow1 = "Шаг"_dt;
constexpr auto kScaleRow2 = "вре-"_dt;
constexpr auto kScaleRow3 = "мени"_dt;
constexpr auto kZoomInRow1 = "Уве-"_dt;
constexpr auto kZoomInRow2 = "лич."_dt;
constexpr auto kZoomOutRow1 = "Уме-"_dt;
constexpr auto kZoomOutRow2 = "ньш."_dt;
constexpr auto kWindowRow = "Окно"_dt;
constexpr auto kUpRow = "выше"_dt;
constexpr auto kDownRow = "ниже"_dt;
constexpr auto kLongerRow = "боль"_dt;
constexpr auto kShorterRow = "мень"_dt;
constexpr auto kThanRow = "ше"_dt;
constexpr auto kGroupsRow1 = "Гру-"_dt;
constexpr auto kGroupsRow2 = "ппы"_dt;
constexpr auto kBackRow1 = "<<"_dt;
constexpr auto kBackRow2 = "Наз."_dt;
constexpr auto kForwardRow1 = ">>"_dt;
constexpr auto kForwardRow2 = "Впер"_dt;
constexpr auto kCursorRow1 = "Кур-"_dt;
constexpr auto kCursorRow2 = "сор"_dt;
constexpr auto kFasterRow1 = "Быст"_dt;
constexpr auto kFasterRow2 = "рые"_dt;
constexpr auto kOwnRow1 = "Исх."_dt;
constexpr auto kOwnRow2 = "груп"_dt;

const char* const kViewLabel[kSoftKeyRows] = {nullptr, kViewRow1.c_str(), kViewRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kHistoryLabel[kSoftKeyRows] = {nullptr, kHistoryRow1.c_str(), kHistoryRow2.c_str(),
                                                  nullptr, nullptr,              nullptr};
const char* const kZoomLabel[kSoftKeyRows] = {nullptr, kZoomRow1.c_str(), kZoomRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kScaleLabel[kSoftKeyRows] = {nullptr, kScaleRow1.c_str(), kScaleRow2.c_str(),
                                                kScaleRow3.c_str(), nullptr, nullptr};
const char* const kZoomInLabel[kSoftKeyRows] = {nullptr, kZoomInRow1.c_str(), kZoomInRow2.c_str(),
                                                 nullptr, nullptr,             nullptr};
const char* const kZoomOutLabel[kSoftKeyRows] = {nullptr, kZoomOutRow1.c_str(), kZoomOutRow2.c_str(),
                                                  nullptr, nullptr,              nullptr};
const char* const kWindowUpLabel[kSoftKeyRows] = {nullptr, kWindowRow.c_str(), kUpRow.c_str(), nullptr, nullptr, nullptr};
const char* const kWindowDownLabel[kSoftKeyRows] = {nullptr, kWindowRow.c_str(), kDownRow.c_str(),
                                                     nullptr, nullptr,           nullptr};
const char* const kLongerLabel[kSoftKeyRows] = {nullptr, kScaleRow1.c_str(), kLongerRow.c_str(),
                                                 kThanRow.c_str(), nullptr, nullptr};
const char* const kShorterLabel[kSoftKeyRows] = {nullptr, kScaleRow1.c_str(), kShorterRow.c_str(),
                                                  kThanRow.c_str(), nullptr, nullptr};
const char* const kGroupsLabel[kSoftKeyRows] = {nullptr, kGroupsRow1.c_str(), kGroupsRow2.c_str(),
                                                 nullptr, nullptr,             nullptr};
const char* const kBackLabel[kSoftKeyRows] = {nullptr, kBackRow1.c_str(), kBackRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kForwardLabel[kSoftKeyRows] = {nullptr, kForwardRow1.c_str(), kForwardRow2.c_str(),
                                                  nullptr, nullptr,              nullptr};
const char* const kCursorLabel[kSoftKeyRows] = {nullptr, kCursorRow1.c_str(), kCursorRow2.c_str(),
                                                 nullptr, nullptr,             nullptr};
const char* const kFasterLabel[kSoftKeyRows] = {nullptr, kFasterRow1.c_str(), kFasterRow2.c_str(),
                                                 nullptr, nullptr,             nullptr};
const char* const kOwnPensLabel[kSoftKeyRows] = {nullptr, kOwnRow1.c_str(), kOwnRow2.c_str(), nullptr, nullptr, nullptr};

// Seconds of a number of plot points at a half-second period.
uint32_t PointSeconds(int points, int period) {
    // The product is formed before halving, so an odd period loses at most half a second in total:
    // 244 points at period 1 give 122 s, 5 points give 2 s. A negative count is taken as 0, since
    // the unsigned cast would turn it into a huge span.
    return static_cast<uint32_t>(std::max(points, 0)) * static_cast<uint32_t>(period) / 2u;
}

}  // namespace

// ---------------------------------------------------------------------------
// Soft keys

SoftKeyLabel CTrendMode::GetSoftKeyLabel(int i) {
    // Only positions 3 to 6 depend on the sub-mode; the base class answers for the others.
    if (i < 3 || i > 6) return CShowMode::GetSoftKeyLabel(i);
    // Positions 3 to 6 become key codes 9 to 12, so the tests below use the same key constants as
    // OnTrendKey. A label and the action of its key are chosen in these two separate switches and
    // have to be changed together.
    const int key = i + 6;
    // True for exactly one group. With no groups the step labels stay, and StepGroup ignores the
    // keys.
    const bool oneGroup = GetTrendGroupCount() == 1;
    switch (subMode_) {
    case kNormal:
        if (key == kKeySoft1) return g_commonConfig.HasOneGroupKind() ? nullptr : GetNextKindLabel();
        if (key == kKeySoft2) return oneGroup ? nullptr : GetPreviousGroupLabel();
        if (key == kKeySoft3) return oneGroup ? nullptr : GetNextGroupLabel();
        return kViewLabel;
    case kViewMenu:
        if (key == kKeySoft1) return kHistoryLabel;
        if (key == kKeySoft2) return kZoomLabel;
        if (key == kKeySoft3) return kScaleLabel;
        return nullptr;
    case kZoomMenu:
        if (key == kKeySoft1) return kZoomInLabel;
        if (key == kKeySoft2) return kZoomOutLabel;
        if (key == kKeySoft3) return kWindowUpLabel;
        return kWindowDownLabel;
    case kTimeScaleMenu:
        if (key == kKeySoft1) return kLongerLabel;
        if (key == kKeySoft2) return kShorterLabel;
        return nullptr;
    case kHistory:
        if (key == kKeySoft1) return kGroupsLabel;
        if (key == kKeySoft2) return kBackLabel;
        if (key == kKeySoft3) return kForwardLabel;
        return kViewLabel;
    case kHistoryMenu:
        if (key == kKeySoft1) return kZoomLabel;
        if (key == kKeySoft2) return kScaleLabel;
        return nullptr;
    case kHistoryGroups:
        if (key == kKeySoft1) return kCursorLabel;
        if (key == kKeySoft2) return oneGroup ? nullptr : GetPreviousGroupLabel();
        if (key == kKeySoft3) return oneGroup ? nullptr : GetNextGroupLabel();
        // The fourth key is a toggle, and its label names what the next press does:
        // RestoreGroupPens while the list is shown, FindFasterArchives otherwise.
        return fasterShown_ ? kOwnPensLabel : kFasterLabel;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Keys

void CTrendMode::SetSubMode(int mode) {
    // The labels are chosen from subMode_, so it has to change before the header and the frame are
    // drawn again. The curves are not redrawn here; callers that need that call RedrawView or
    // Redraw themselves.
    subMode_ = static_cast<uint8_t>(mode);
    DrawHeaderLine();
    g_displayManager.RefreshFrame(true);
}

// Moves to the neighbouring group, round at both ends: with 4 groups, +1 from index 3 gives 0 and
// -1 from index 0 gives 3. With keepList set, a shown faster-archive list stays in force for the
// new group.
void CTrendMode::StepGroup(int step, bool keepList) {
    const int count = GetTrendGroupCount();
    // Without groups the wrap below would produce index -1.
    if (count == 0) return;
    const int before = index_;
    int next = index_ + step;
    if (next < 0) next = count - 1;
    if (next >= count) next = 0;
    // With a single group the step wraps back to where it started, and the live screen then skips
    // a needless reload. In the history sub-modes the same index still reloads.
    if (subMode_ == kNormal && next == before) return;
    index_ = next;
    singlePen_ = 0;
    // While the faster archives are shown the new group is loaded at the finest time scale, 0, and
    // fasterShown_ is left set. In the other case the view starts anew through Reset.
    if (keepList && fasterShown_) {
        timeScale_ = 0;
        LoadGroup(true, false);
    } else {
        Reset(true);
    }
    Redraw(true, true);
}

// Pages relative to the cursor. Back makes the cursor's time the new end of the view; forward
// makes the cursor's point the oldest one shown. At period 2, where a point is one second, a
// cursor at 100 pages back by 100 s. With the cursor at 0 both directions move a full page.
void CTrendMode::PageHistory(bool back, int key) {
    const int p = GetHalfSecondPeriod();
    if (back) {
        endTime_.SubtractSeconds(PointSeconds(cursor_ != 0 ? cursor_ : kLastPoint, p));
    } else {
        endTime_.AddSeconds(PointSeconds(kLastPoint - cursor_, p));
        // The view never ends in the future, so the last page forward may be shorter than asked
        // for.
        if (endTime_.IsLaterThan(g_now)) endTime_ = g_now;
    }
    // Cleared only now, because both branches above measure the page from the old cursor.
    cursor_ = 0;
    // The hold count runs in tenths of a second, so 20 is the 2 s limit. Beyond it the plot is
    // blanked once, pagingPending_ records that the curves are owed, and each further call redraws
    // just the scale and the time. OnIdle brings the curves back.
    if (g_keypad.GetHoldCount(key) > kFastPagingHold) {
        if (!pagingPending_) {
            // Held paging shows only where it has got to; the curves come
            // back when the key is let go.
            g_graphics.FillRect(plotLeft_, plotTop_, plotRight_, plotBottom_, 46, true);
            pagingPending_ = 1;
        }
        DrawScale(true);
        DrawValueColumnTime();
        return;
    }
    RedrawView(false, false, true);
}

void CTrendMode::MoveCursor(int direction) {
    // This has to run while cursor_ still holds the old position, or the old mark would stay on
    // the plot.
    DrawCursor(false);
    // The cursor wraps between 0 and kLastPoint. It moves within points already on the plot, so
    // only the mark and the values are drawn again.
    cursor_ = static_cast<uint16_t>(StepWrapped(cursor_, static_cast<uint32_t>(direction), 0, kLastPoint));
    DrawCursor(true);
    DrawValues(false);
}

bool CTrendMode::OnIdle(int) {
    if (!pagingPending_) return false;
    // Both paging keys are checked, since either may have started the fast paging. The curves wait
    // until neither is held past the limit.
    if (g_keypad.GetHoldCount(kKeySoft2) > kFastPagingHold || g_keypad.GetHoldCount(kKeySoft3) > kFastPagingHold)
        return false;
    pagingPending_ = 0;
    // If history was left in the meantime, the pending flag is dropped without loading, as the
    // live view has drawn itself.
    if (history_) {
        LoadItemsHistory(true);
        Redraw(true, false);
    }
    return false;
}

int CTrendMode::OnKey(int key) {
    if (key == kKeyNone) return kKeyUsed;
    switch (key) {
    case kKeyUp:
    case kKeyDown: {
        const int before = selected_;
        const int direction = key == kKeyUp ? 1 : 2;
        SelectShownPen(direction);
        UpdateSelectedScale();
        // With a single pen shown, another selection means another curve, so the whole view is
        // redrawn. With all pens shown, the side panel is enough.
        if (singlePen_) {
            RedrawView(true, false, false);
        } else {
            // Up normally lowers the index and down raises it, so a change the other way means the
            // selection went round the end. The panel is then drawn with 0; otherwise with one
            // more than the smaller index, for example 4 when going from 3 to 4.
            const bool wrapped = direction == 1 ? selected_ > before : selected_ < before;
            DrawSidePanel(wrapped ? 0 : std::min<int>(before, selected_) + 1);
        }
        return kKeyUsed;
    }
    case kKeyEnter:
        // Switches between one pen and all of them. The scale and time scale depend on which pens
        // are shown, so both are updated before the redraw.
        singlePen_ = singlePen_ ? 0 : 1;
        UpdateSelectedScale();
        UpdateTimeScale();
        RedrawView(true, false, false);
        return kKeyUsed;
    case kKeyLeft:
    case kKeyRight:
        // The live view has no cursor, so the key goes back to the caller as unhandled.
        if (!history_) return key;
        MoveCursor(key == kKeyLeft ? 2 : 1);
        return kKeyUsed;
    default:
        return OnTrendKey(key);
    }
}

// Handles the keys whose meaning depends on the sub-mode. It returns kKeyUsed for a key it
// consumed, even one that changed nothing, and the key itself when the caller should deal with it.
// The zoom and time scale menus are reached from both the live and the history menu.
int CTrendMode::OnTrendKey(int key) {
    // Leaves history for the live view. The end time and flags are set before Reset and Redraw so
    // that these work on live data. It ends in the view menu, the place history was entered from.
    const auto toLive = [this] {
        history_ = 0;
        fasterShown_ = 0;
        endTime_ = g_now;
        subMode_ = kViewMenu;
        Reset(true);
        Redraw(true, true);
    };
    // The zoom and time scale menus do not store where they were opened; history_ tells which menu
    // to go back to.
    const auto zoomOrScaleBack = [this] { SetSubMode(history_ ? kHistoryMenu : kViewMenu); };

    switch (subMode_) {
    case kNormal:
        switch (key) {
        case kKeySoft1:
            // The manager may build the next mode where this one lives.
            g_displayManager.ShowBars(0, 0, 255);
            // Return at once: after ShowBars this object may already be overwritten, so no member
            // may be touched.
            return kKeyUsed;
        case kKeySoft2: StepGroup(-1, false); return kKeyUsed;
        case kKeySoft3: StepGroup(+1, false); return kKeyUsed;
        case kKeySoft4: SetSubMode(kViewMenu); return kKeyUsed;
        default: return key;
        }
    case kViewMenu:
        switch (key) {
        case kKeyMenu: SetSubMode(kNormal); return kKeyUsed;
        case kKeySoft1:
            // endTime_ is left alone, so history opens on the span last shown, with the cursor at
            // its end.
            subMode_ = kHistory;
            history_ = 1;
            cursor_ = 0;
            if (fasterShown_) {
                fasterShown_ = 0;
                LoadGroup(false, false);
            }
            RedrawView(true, false, true);
            return kKeyUsed;
        case kKeySoft2: SetSubMode(kZoomMenu); return kKeyUsed;
        case kKeySoft3: SetSubMode(kTimeScaleMenu); return kKeyUsed;
        // This key has no label here but is still consumed, so that nobody else acts on it.
        case kKeySoft4: return kKeyUsed;
        default: return key;
        }
    case kZoomMenu:
        switch (key) {
        case kKeyMenu: zoomOrScaleBack(); return kKeyUsed;
        case kKeySoft1:
            if (zoom_ >= kTrendMaxZoom) return kKeyUsed;
            ++zoom_;
            break;
        case kKeySoft2:
            if (zoom_ > 0) --zoom_;
            // The offset runs from 0 to twice the zoom, so it has to be limited again after
            // zooming out. From zoom 2, offset 1 it becomes zoom 1, offset 2; from zoom 1, offset
            // 2 it becomes zoom 0, offset 0. Zooming in needs no limit, as the range only grows.
            offset_ = static_cast<uint8_t>(std::min(offset_ + 1, 2 * zoom_));
            break;
        case kKeySoft3:
            if (offset_ == 0) return kKeyUsed;
            --offset_;
            break;
        case kKeySoft4: offset_ = static_cast<uint8_t>(std::min(offset_ + 1, 2 * zoom_)); break;
        default: return key;
        }
        // Only the cases that leave by break arrive here; a key that met its limit and returned
        // stores nothing.
        StoreViewSettings();
        RedrawView(true, false, false);
        return kKeyUsed;
    case kTimeScaleMenu:
        switch (key) {
        case kKeyMenu: zoomOrScaleBack(); return kKeyUsed;
        case kKeySoft1:
            if (timeScale_ >= kTrendTimeScales - 1) return kKeyUsed;
            ++timeScale_;
            break;
        case kKeySoft2:
            // The time scale may not go below the longest period code: with that code at 3, scale
            // 3 stays, while scale 4 can still step down to 3.
            if (timeScale_ == 0 || timeScale_ - 1 < GetLongestPeriodCode()) return kKeyUsed;
            --timeScale_;
            break;
        case kKeySoft3:
        case kKeySoft4: return kKeyUsed;
        default: return key;
        }
        StoreViewSettings();
        RedrawView(true, false, true);
        return kKeyUsed;
    case kHistory:
        switch (key) {
        case kKeyMenu: toLive(); return kKeyUsed;
        case kKeySoft1: SetSubMode(kHistoryGroups); return kKeyUsed;
        case kKeySoft2: PageHistory(true, key); return kKeyUsed;
        case kKeySoft3: PageHistory(false, key); return kKeyUsed;
        case kKeySoft4: SetSubMode(kHistoryMenu); return kKeyUsed;
        default: return key;
        }
    case kHistoryMenu:
        switch (key) {
        case kKeyMenu: SetSubMode(kHistory); return kKeyUsed;
        case kKeySoft1: SetSubMode(kZoomMenu); return kKeyUsed;
        case kKeySoft2: SetSubMode(kTimeScaleMenu); return kKeyUsed;
        case kKeySoft3:
        case kKeySoft4: return kKeyUsed;
        default: return key;
        }
    case kHistoryGroups:
        switch (key) {
        case kKeyMenu: toLive(); return kKeyUsed;
        case kKeySoft1: SetSubMode(kHistory); return kKeyUsed;
        case kKeySoft2: StepGroup(-1, true); return kKeyUsed;
        case kKeySoft3: StepGroup(+1, true); return kKeyUsed;
        case kKeySoft4:
            if (fasterShown_) RestoreGroupPens();
            else FindFasterArchives();
            return kKeyUsed;
        default: return key;
        }
    default:
        return key;
    }
}

// ---------------------------------------------------------------------------
// Faster archives

void CTrendMode::FindFasterArchives() {
    // Entries are archive numbers counted from 1, with 0 meaning that the pen has no faster
    // archive. Old entries are cleared first, because the search below writes only where it finds
    // one.
    std::fill(std::begin(fasterList_), std::end(fasterList_), uint8_t{0});
    bool found = false;
    const TrendGroupConfig& group = Group();
    for (int i = 0; i < GetPenCount(); ++i) {
        const int c = group.GetPenChannel(static_cast<unsigned>(i));
        // Pen channels also count from 1; a number outside the table is skipped and its entry
        // stays 0.
        if (c < 1 || c > static_cast<int>(kArchiveConfigCount)) continue;
        const ArchiveChannelConfig& own = g_archiveConfigs[c - 1];
        // The search starts from the pen's own period code and accepts only smaller ones, so among
        // equals the first wins. With own code 5 and matching archives of code 3, 1 and 1 at
        // indices 4, 7 and 9, the entry becomes 5, then 8, and stays 8.
        int best = own.GetPeriodCode();
        for (int j = 0; j < static_cast<int>(kArchiveConfigCount); ++j) {
            const ArchiveChannelConfig& other = g_archiveConfigs[j];
            if (j == c - 1 || !other.IsEnabled() || other.GetSource() != own.GetSource()) continue;
            if (other.GetPeriodCode() < best) {
                best = other.GetPeriodCode();
                fasterList_[i] = static_cast<uint8_t>(j + 1);
            }
        }
        found = found || fasterList_[i] != 0;
    }
    // With nothing faster for any pen, the view stays as it was.
    if (!found) return;
    fasterShown_ = 1;
    // Taken before the time scale, cursor and end time change, so that the moment under the cursor
    // can be found again in the new view.
    const CDateTime at = CursorTime();
    timeScale_ = 0;
    UpdateTimeScale();
    cursor_ = kCursorMiddle;
    endTime_ = at;
    // Puts the remembered moment in the middle: at period 2 the view ends 244 s after it. The
    // period is read after UpdateTimeScale, so the distance matches the new spacing.
    endTime_.AddSeconds(PointSeconds(kCursorMiddle, GetHalfSecondPeriod()));
    LoadGroup(false, false);
    selected_ = 0;
    SelectShownPen(0);
    RedrawView(true, true, true);
}

void CTrendMode::RestoreGroupPens() {
    fasterShown_ = 0;
    const CDateTime at = CursorTime();
    // A configured scale beyond the last one is limited to it.
    timeScale_ = std::min<uint8_t>(Group().GetTimeScale(), kTrendTimeScales - 1);
    UpdateTimeScale();
    const int p = GetHalfSecondPeriod();
    cursor_ = kCursorMiddle;
    endTime_ = at;
    endTime_.AddSeconds(PointSeconds(kCursorMiddle, p));
    // Centring a recent moment would make the view end in the future. The view then ends now, and
    // the cursor moves instead: a moment 30 s ago at period 2 is 2 * 30 / 2 = 30 points back. A
    // moment later than now gives 0.
    if (endTime_.IsLaterThan(g_now)) {
        endTime_ = g_now;
        const int64_t seconds = std::max<int64_t>(g_now.SecondsSince(at), 0);
        cursor_ = static_cast<uint16_t>(std::min<int64_t>(2 * seconds / p, kLastPoint));
    }
    // The group's time scale stays: the cursor was placed at its spacing.
    LoadGroup(false, false);
    RedrawView(true, true, true);
}

// ---------------------------------------------------------------------------
// Opening at an event

void CTrendMode::ShowChannelAt(const CDateTime& time, const CChannelRef& channel, bool search) {
    // Group 0 is the fallback when no search is wanted or no group holds the channel.
    index_ = 0;
    selected_ = 0;
    if (search) {
        bool done = false;
        for (int g = 0; g < GetTrendGroupCount() && !done; ++g) {
            const TrendGroupConfig& group = g_trendGroups[g];
            const int pens = group.Is12Pens() ? 12 : 8;
            for (int i = 0; i < pens && !done; ++i) {
                const int c = group.GetPenChannel(static_cast<unsigned>(i));
                if (c < 1 || c > static_cast<int>(kArchiveConfigCount)) continue;
                // Pens name archives, so the comparison is made with the archive's source channel.
                // The first matching pen ends both loops, and groups with a lower index win.
                if (CChannelRef::FromFlatIndex(g_archiveConfigs[c - 1].GetSource()).Equals(channel)) {
                    index_ = g;
                    done = true;
                }
            }
        }
    }
    ClearViewFlags();
    history_ = 1;
    subMode_ = kHistory;
    endTime_ = time;
    timeScale_ = std::min<uint8_t>(Group().GetTimeScale(), kTrendTimeScales - 1);
    zoom_ = std::min<uint8_t>(Group().GetZoom(), kTrendMaxZoom);
    // The offset limit depends on the zoom, so zoom_ has to be set first; at zoom 1 the offset is
    // at most 2.
    offset_ = std::min<uint8_t>(Group().GetOffset(), static_cast<uint8_t>(2 * zoom_));
    UpdateTimeScale();
    const int p = GetHalfSecondPeriod();
    cursor_ = kCursorMiddle;
    // Moves the end half a view past the event, which places the event under the middle cursor.
    endTime_.AddSeconds(PointSeconds(kCursorMiddle, p));
    // The period counts half seconds, so half of it is the alignment step in seconds: 20 gives 10
    // s. Aligning comes after the shift, because it is the end of the view that has to fall on a
    // step.
    endTime_.AlignToPeriod(p / 2, true);
    Reset(true);
    Redraw(true, true);
}
