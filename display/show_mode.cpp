/*
 * Supplies the common behaviour of display modes, the split screen that holds two of them, and the
 * paging of list screens. A mode switch builds the next mode in a storage, enters it with an
 * index, hands it a selection and then draws it. The split-screen container keeps both halves in
 * their own storages and passes keys, titles and menu results to the active one, so swapping
 * halves changes an index and flags, not objects. List screens share one set of scroll globals,
 * which a full draw recounts and brings into range before any row is drawn. Soft-key labels come
 * back through one shared array of row pointers.
 */
#include "display/show_mode.h"

#include <algorithm>
#include <cstring>

#include "core/config_records.h"
#include "core/indicators.h"
#include "core/keypad.h"
#include "core/state_reset.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "display/mode_factory.h"

// Each system label overwrites this array, so a returned label holds only until the next one is
// asked for; a caller that needs two at once must copy the rows.
const char* g_softKeyLabel[kSoftKeyRows] = {};
char g_titleBuffer[45] = {};

int32_t g_scrollIndex = 0;
int32_t g_scrollRow = 0;
int32_t g_scrollCount = 0;
int32_t g_scrollPageRows = 1;

namespace {

constexpr auto kTestCaption1 = "Тест индикаторов: КВИТ."_dt;
constexpr auto kTestCaption2 = "Тест: КВИТ. - конец"_dt;

constexpr auto kSplitRow1 = "Два"_dt;
constexpr auto kSplitRow2 = "окна"_dt;
constexpr auto kJoinRow1 = "Одно"_dt;
constexpr auto kJoinRow2 = "окно"_dt;
constexpr auto kStateRow = "сост"_dt;
constexpr auto kOnRow = "вкл."_dt;
constexpr auto kOffRow = "откл"_dt;

const char* const kSplitLabel[kSoftKeyRows] = {nullptr, kSplitRow1.c_str(), kSplitRow2.c_str(),
                                                nullptr, nullptr,            nullptr};
const char* const kJoinLabel[kSoftKeyRows] = {nullptr, kJoinRow1.c_str(), kJoinRow2.c_str(),
                                               nullptr, nullptr,           nullptr};

// The rows of a configured key label, terminated.
char g_keyLabelRows[kSoftKeyRows][5] = {};

// Stage of the indicator test as this display last saw it.
int g_indicatorTestStage = 0;

// Puts the mutable globals of this file back to their starting values; state added here needs its
// own entry.
const StateReset kStateReset([] {
    Renew(g_softKeyLabel);
    Renew(g_titleBuffer);
    g_scrollIndex = 0;
    g_scrollRow = 0;
    g_scrollCount = 0;
    g_scrollPageRows = 1;
    Renew(g_keyLabelRows);
    g_indicatorTestStage = 0;
});

void DrawFrameHeaderCaption(const char* text) {
    g_graphics.SetCursor(28, 1);
    g_graphics.PutPadded(text, 25, kFontSmall, false);
}

// The six configured rows of a front key used as a discrete input, with
// the toggle state in the last two rows of a latching key.
SoftKeyLabel ConfiguredKeyLabel(int key, bool latching) {
    // The record keeps the label as 24 bytes, four per row and without terminators: row 5, for
    // example, is bytes 20 to 23. Each row is copied into a five-byte buffer to gain its
    // terminator. A null record leaves the cell empty.
    const uint8_t* rows = g_commonConfig.GetKeyLabel(static_cast<unsigned>(key));
    if (rows == nullptr) return nullptr;
    for (int r = 0; r < kSoftKeyRows; ++r) {
        std::memcpy(g_keyLabelRows[r], rows + 4 * r, 4);
        g_keyLabelRows[r][4] = 0;
        g_softKeyLabel[r] = g_keyLabelRows[r];
    }
    // Only the pointers of rows 4 and 5 are redirected, after the loop has set them, so a latching
    // key shows at most its first four configured rows.
    if (latching) {
        g_softKeyLabel[4] = kStateRow.c_str();
        g_softKeyLabel[5] = g_keypad.GetToggleState(key) ? kOnRow.c_str() : kOffRow.c_str();
    }
    return g_softKeyLabel;
}

SoftKeyLabel CopyLabel(const char* const* rows) {
    for (int r = 0; r < kSoftKeyRows; ++r) g_softKeyLabel[r] = rows[r];
    return g_softKeyLabel;
}

}  // namespace

// ---------------------------------------------------------------------------
// Indicator test stage

int GetIndicatorTestStage() {
    // The panel decides whether a test runs; the stored stage is dropped as soon as it reports
    // none, so a stage left from an earlier test cannot reach the header.
    if (!g_ledPanel.IsTestRunning()) {
        g_indicatorTestStage = 0;
        return 0;
    }
    // While the test runs, every stored value except 1 reads as 2. A test that was started without
    // NoteIndicatorTestStarted therefore still shows the first caption.
    return g_indicatorTestStage == 1 ? 1 : 2;
}

void NoteIndicatorTestStarted() { g_indicatorTestStage = 2; }

void NoteIndicatorTestAcknowledged() {
    // The stage stops at 0, so extra acknowledges do not take it negative.
    if (g_indicatorTestStage > 0) --g_indicatorTestStage;
}

// ---------------------------------------------------------------------------
// System soft keys

SoftKeyLabel GetSystemSoftKeyLabel(const CShowMode& mode, int i) {
    const CommonConfig& c = g_commonConfig;
    switch (i) {
    case 0:
        if (!c.IsKey15Used()) return nullptr;
        // The order of these tests matters. A key configured as an input loses its split function.
        // IsHalf comes before CanSplit because a half-screen mode answers true to both and must
        // offer the join label.
        if (c.IsKey15Input()) return ConfiguredKeyLabel(kKeyProgram1, c.IsKey15Latching());
        if (mode.IsHalf()) return CopyLabel(kJoinLabel);
        if (mode.CanSplit()) return CopyLabel(kSplitLabel);
        return nullptr;
    case 1:
        return c.IsKey14Input() ? ConfiguredKeyLabel(kKeyProgram2, c.IsKey14Latching()) : nullptr;
    case 2:
        return c.IsKey13Input() ? ConfiguredKeyLabel(kKeyProgram3, c.IsKey13Latching()) : nullptr;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// CShowMode defaults

void CShowMode::Redraw(bool full, bool clear) { g_displayManager.RedrawMode(full, clear); }

void CShowMode::ClearArea() { g_graphics.FillRect(27, 9, 639, 479, kColourWorkArea, true); }

void CShowMode::DrawStep(bool full) {
    Draw(full, full);
    Refresh(full);
}

bool CShowMode::OnIdle(int) { return false; }

SoftKeyLabel CShowMode::GetSoftKeyLabel(int i) { return GetSystemSoftKeyLabel(*this, i); }

void CShowMode::DrawHeader() {
    g_graphics.SetColours(kColourNearBlack, kColourGrey);
    const int number = GetNumber();
    if (number != 0) g_graphics.PutCompositeNumber2At(number, 1, 0);
    // A running indicator test takes the place of the mode's title until the stage returns to 0.
    switch (GetIndicatorTestStage()) {
    case 2: DrawFrameHeaderCaption(kTestCaption1.c_str()); break;
    case 1: DrawFrameHeaderCaption(kTestCaption2.c_str()); break;
    default: DrawFrameHeaderCaption(GetTitle()); break;
    }
}

void CShowMode::Reset(bool) {}

void CShowMode::Enter(int index) {
    // The index is stored first so that a Validate override can check or correct it, and Reset
    // then runs on the corrected value.
    index_ = index;
    Validate();
    Reset(true);
}

void CShowMode::OnMenuResult(int) {}

int CShowMode::GetNumber() const { return 0; }

void CShowMode::CreateMode(CShowMode*& out, CModeStorage& storage, int id, bool) { out = BuildMode(storage, id); }

void CShowMode::SwitchMode(CShowMode*& out, CModeStorage& storage, int id, bool fullScreen, int index,
                           int selection) {
    // The next mode may be built where this one lives: from here on only
    // the new mode is used.
    CreateMode(out, storage, id, fullScreen);
    CShowMode* next = out;
    // Enter runs Reset, so the selection is set after it; the other way round, a mode that clears
    // its selection in Reset would lose the requested one.
    next->Enter(index);
    next->SetSelection(selection);
    g_displayManager.RedrawMode(true, true);
}

bool CShowMode::CanSplit() const { return false; }

void CShowMode::Validate() {}

bool CShowMode::IsHalf() const { return false; }

CShowMode* CShowMode::GetActiveMode() { return this; }

void CShowMode::SetSelection(int) {}

// ---------------------------------------------------------------------------
// CDoubledShowMode

void CDoubledShowMode::Redraw(bool full, bool clear) {
    // TakeRedrawRequest stands to the left of && so that it is called on partial redraws too;
    // swapping the operands would skip the call whenever full is false.
    const bool pending = g_displayManager.TakeRedrawRequest() && full;
    if (full) g_displayManager.ClearRedrawRequest();
    g_displayManager.RefreshFrame(full);
    // A pending request turns this full draw into a redraw of the current mode through the
    // manager, which in split screen need not be this object alone.
    if (pending) {
        g_displayManager.RedrawMode(true, clear);
    } else {
        Draw(full, clear);
    }
    g_displayManager.RefreshFrame(full);
}

void CDoubledShowMode::ClearArea() {
    const int top = GetTop();
    // Full screen clears rows 9 to 479, the upper half 9 to 244 and the lower half 244 to 479. The
    // separator at row 245 lies inside the lower half's rectangle, so the upper half has to be
    // cleared after the lower one for the line to survive.
    g_graphics.FillRect(27, top, 639, top + (half_ ? 235 : 470), kColourWorkArea, true);
    if (half_ && upper_) g_graphics.DrawHLine(27, 639, 245, kColourBlack, true);
}

// ---------------------------------------------------------------------------
// CDoubleMode

CModeStorage& CDoubleMode::Storage(int which) const { return GetSplitStorage(which); }

CShowMode* CDoubleMode::GetHalf(int which) const { return GetStoredMode(Storage(which)); }

CShowMode* CDoubleMode::GetActiveMode() {
    CShowMode* active = GetHalf(active_);
    // The call is passed on to the half, so callers get the mode that is really shown; the
    // container returns itself only when the active storage holds no mode.
    return active ? active->GetActiveMode() : this;
}

void CDoubleMode::MarkHalves() {
    for (int which = 0; which < 2; ++which) {
        CShowMode* m = GetHalf(which);
        CDoubledShowMode* d = m ? m->AsDoubled() : nullptr;
        // An empty storage or a mode without half-screen support is skipped. The flags must be
        // renewed after each change of active_ or of a stored mode, because GetTop derives the
        // drawing position from them.
        if (d == nullptr) continue;
        d->SetHalf(true);
        d->SetUpper(which == active_);
    }
}

bool CDoubleMode::Begin(CShowMode& mode) {
    if (mode.AsDoubled() == nullptr) return false;
    active_ = 0;
    swapPending_ = 0;
    // The current mode is copied, not moved, and keeps its state in half 0; only the second half
    // is entered anew.
    CShowMode* first = CloneMode(mode, Storage(0));
    if (first == nullptr) return false;
    first->AsDoubled()->SetHalf(true);

    // The other half shows the first kind of group that is configured.
    const CommonConfig& c = g_commonConfig;
    // Grids are preferred to bars, and bars to trends. With no grid screens and two bar groups,
    // for example, the second half shows bars.
    int id = -1;
    if (c.GetGridScreenCount() > 0) id = kModeGrid;
    else if (c.GetBarGroupCount() > 0) id = kModeBars;
    else if (c.GetTrendGroupCount() > 0) id = kModeTrend;
    CShowMode* second = id >= 0 ? BuildMode(Storage(1), id) : nullptr;
    // With no group configured, or when the built mode cannot be a half, the second half becomes a
    // copy of the first.
    if (second == nullptr || second->AsDoubled() == nullptr) second = CloneMode(*first, Storage(1));
    if (second == nullptr) return false;
    second->AsDoubled()->SetHalf(true);
    second->Enter(0);
    MarkHalves();
    return true;
}

CShowMode* CDoubleMode::End(CModeStorage& fullScreen) {
    CShowMode* active = GetHalf(active_);
    if (active == nullptr || active->AsDoubled() == nullptr) return nullptr;
    // The flag is cleared before the copy is made, so the full-screen copy already has full-screen
    // geometry: GetTop gives 9 whatever upper_ holds.
    active->AsDoubled()->SetHalf(false);
    active->Reset(false);
    return CloneMode(*active, fullScreen);
}

void CDoubleMode::Draw(bool full, bool clear) {
    // The inactive half goes first because its clearing covers the separator row, which the
    // active, upper half then draws again.
    if (CShowMode* other = GetInactiveMode()) other->Draw(full, clear);
    if (CShowMode* active = GetHalf(active_)) active->Draw(full, clear);
}

void CDoubleMode::Refresh(bool full) {
    if (CShowMode* active = GetHalf(active_)) active->Refresh(full);
    if (CShowMode* other = GetInactiveMode()) other->Refresh(full);
}

void CDoubleMode::DrawStep(bool full) {
    // The halves do not overlap; the active one is drawn last, as by Draw.
    if (CShowMode* other = GetInactiveMode()) other->DrawStep(full);
    if (CShowMode* active = GetHalf(active_)) active->DrawStep(full);
}

int CDoubleMode::OnKey(int key) {
    if (key == kKeyProgram1) {
        // A press swaps the halves on release; a hold (auto-repeat) does not.
        swapPending_ = g_keypad.GetHoldCount(kKeyProgram1) > 4 ? 0 : 1;
        return kKeyUsed;
    }
    // The swap waits for a later call, with whatever key code, that finds the key up. The key
    // passed in that call is consumed and does not reach either half.
    if (swapPending_ && !g_keypad.IsKeyDown(kKeyProgram1)) {
        swapPending_ = 0;
        active_ ^= 1;
        // The modes stay in their storages; the new flags alone move them between top and bottom,
        // so both halves have to be redrawn.
        MarkHalves();
        Reset(true);
        g_displayManager.RedrawMode(true, true);
        return kKeyUsed;
    }
    CShowMode* active = GetHalf(active_);
    return active ? active->OnKey(key) : key;
}

bool CDoubleMode::OnIdle(int seconds) {
    CShowMode* active = GetHalf(active_);
    return active ? active->OnIdle(seconds) : false;
}

SoftKeyLabel CDoubleMode::GetSoftKeyLabel(int i) {
    CShowMode* active = GetHalf(active_);
    return active ? active->GetSoftKeyLabel(i) : nullptr;
}

void CDoubleMode::DrawHeader() {
    if (CShowMode* active = GetHalf(active_)) active->DrawHeader();
}

void CDoubleMode::Reset(bool full) {
    if (CShowMode* active = GetHalf(active_)) active->Reset(full);
    if (CShowMode* other = GetInactiveMode()) other->Reset(full);
    swapPending_ = 0;
}

void CDoubleMode::Enter(int index) {
    // Only the active half is entered; the inactive one keeps what it shows, and the container's
    // own index_ is not written.
    if (CShowMode* active = GetHalf(active_)) active->Enter(index);
}

int CDoubleMode::GetModeId() const {
    const CShowMode* active = GetHalf(active_);
    return active ? active->GetModeId() : kModeTech;
}

void CDoubleMode::OnMenuResult(int choice) {
    if (CShowMode* active = GetHalf(active_)) active->OnMenuResult(choice);
}

int CDoubleMode::GetNumber() const {
    const CShowMode* active = GetHalf(active_);
    return active ? active->GetNumber() : 0;
}

void CDoubleMode::CreateMode(CShowMode*& out, CModeStorage& storage, int id, bool fullScreen) {
    // Only these four ids may replace a half, and only when full screen was not asked for.
    const bool halfId = id == kModeTrend || id == kModeBars || id == kModeGrid || id == kModeLoopTrend;
    if (!fullScreen && halfId) {
        CShowMode* half = BuildMode(Storage(active_), id);
        if (half != nullptr && half->AsDoubled() != nullptr) {
            // A freshly built mode has both flags at 0 and would draw as full screen without this.
            // Setting out to the container tells SwitchMode that split screen goes on.
            MarkHalves();
            out = this;
            return;
        }
    }
    // Anything else ends the split screen.
    out = BuildMode(storage, id);
}

void CDoubleMode::SwitchMode(CShowMode*& out, CModeStorage& storage, int id, bool fullScreen, int index,
                             int selection) {
    CreateMode(out, storage, id, fullScreen);
    if (out == this) {
        // No null check is needed: CreateMode sets out to this only after it has built a mode in
        // the active half.
        CShowMode* half = GetHalf(active_);
        half->Enter(index);
        half->SetSelection(selection);
        g_displayManager.RefreshFrame(true);
        // Only the replaced half is drawn; the other one stays on the screen as it is.
        half->Draw(true, true);
        g_displayManager.RefreshFrame(true);
        return;
    }
    CShowMode* next = out;
    next->Enter(index);
    next->SetSelection(selection);
    g_displayManager.RedrawMode(true, true);
}

void CDoubleMode::Validate() {
    if (CShowMode* active = GetHalf(active_)) active->Validate();
    if (CShowMode* other = GetInactiveMode()) other->Validate();
}

const char* CDoubleMode::GetTitle() const {
    const CShowMode* active = GetHalf(active_);
    return active ? active->GetTitle() : nullptr;
}

// ---------------------------------------------------------------------------
// CScrollMode

void CScrollMode::BringIntoRange() {
    // At least one row per page keeps the upper bound of the clamp below from falling under its
    // lower bound, which std::clamp requires.
    if (g_scrollPageRows < 1) g_scrollPageRows = 1;
    if (g_scrollIndex >= g_scrollCount && g_scrollCount > 0) g_scrollIndex = g_scrollCount - 1;
    if (g_scrollIndex < 0) g_scrollIndex = 0;
    // The first item shown is index minus row, so the row may not exceed the index. With index 2
    // and row 5 the row becomes 2 and the page starts at item 0, not at -3.
    if (g_scrollIndex < g_scrollRow) g_scrollRow = g_scrollIndex;
    // Guards of the shared state: a row never leaves the page.
    g_scrollRow = std::clamp<int32_t>(g_scrollRow, 0, g_scrollPageRows - 1);
}

void CScrollMode::Enter(int) {
    // The count stays 0 until the first full Draw, and until then OnKey hands keys back unused.
    // The index argument is ignored.
    g_scrollCount = 0;
    g_scrollRow = 0;
    g_scrollIndex = 0;
    g_scrollPageRows = GetPageRows();
}

void CScrollMode::DrawCursor(bool on) {
    if (on) BringIntoRange();
}

void CScrollMode::DrawListHeader(bool full) {
    if (full) ClearArea();
}

void CScrollMode::Draw(bool full, bool clear) {
    if (!full) return;
    g_scrollCount = GetItemCount();
    // An empty list is cleared here and its header is drawn with false, so the default
    // DrawListHeader does not clear the area a second time.
    if (g_scrollCount == 0) ClearArea();
    DrawListHeader(clear && g_scrollCount > 0);
    BringIntoRange();
    if (g_scrollCount > 0) {
        int32_t i = g_scrollIndex - g_scrollRow;
        for (int line = 0; line < g_scrollPageRows && i < g_scrollCount; ++line, ++i) DrawRow(i, line);
        DrawCursor(true);
    } else {
        DrawEmpty();
    }
}

int CScrollMode::OnKey(int key) {
    if (key == kKeyNone) return kKeyUsed;
    if (g_scrollCount == 0) return key;
    // The cursor is taken off before index and row change, while they still describe its old
    // position. Branches that call Draw return directly, since Draw puts the cursor back.
    DrawCursor(false);
    const int32_t pageRows = g_scrollPageRows;
    switch (key) {
    case kKeyLeft:
        if (g_scrollIndex > 0) {
            // With ten rows per page, index 12 goes to 2 and index 9 goes to 0. The row is then
            // lowered where needed so that the page does not start before item 0.
            g_scrollIndex = g_scrollIndex > pageRows - 1 ? g_scrollIndex - pageRows : 0;
            g_scrollRow = std::min(g_scrollRow, g_scrollIndex);
            Draw(true, true);
            return kKeyUsed;
        }
        break;
    case kKeyUp:
        if (g_scrollIndex > 0) {
            --g_scrollIndex;
            // On the top line the row stays 0 while the index drops, so the whole list moves by
            // one line and needs a full draw. Elsewhere only the cursor moves.
            if (g_scrollRow == 0) {
                Draw(true, true);
                return kKeyUsed;
            }
            --g_scrollRow;
        }
        break;
    case kKeyDown:
        if (g_scrollIndex < g_scrollCount - 1) {
            ++g_scrollIndex;
            // On the bottom line the row is kept and the list scrolls by one item.
            if (g_scrollRow >= pageRows - 1) {
                Draw(true, true);
                return kKeyUsed;
            }
            ++g_scrollRow;
        }
        break;
    case kKeyRight:
        if (g_scrollIndex < g_scrollCount - 1) {
            // With 30 items and ten rows per page, index 18 goes to 28 with its row kept. Index 19
            // goes to the last item, 29, on row 9, so the final page is full. A list of four items
            // ends at index 3 on row 3.
            if (g_scrollIndex + pageRows + 1 < g_scrollCount) {
                g_scrollIndex += pageRows;
            } else {
                g_scrollIndex = g_scrollCount - 1;
                g_scrollRow = std::min(pageRows - 1, g_scrollIndex);
            }
            Draw(true, true);
            return kKeyUsed;
        }
        break;
    default:
        break;
    }
    // Reached when the move stayed within the page or nothing moved. The key itself is returned,
    // so after a cursor move within the page the caller still sees the key code, not kKeyUsed.
    DrawCursor(true);
    return key;
}
