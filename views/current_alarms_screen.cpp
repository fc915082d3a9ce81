/*
 * Collects the inputs and outputs that are active, in alarm or blocked into the shared channel
 * list, draws them a page at a time and tells on which other screens the selected object appears.
 * A full draw rebuilds the list before CScrollMode draws it, because the item count comes from
 * that rebuild. Lighting the cursor looks up the places of its object first and then paints the
 * entry and the place cells, which both depend on the result. Filter, selection and navigation
 * flag live in g_currentAlarms, outside the mode object, and keys change them and ask for a
 * redraw. A second key mode moves through the place cells and ends in a jump to another screen.
 */
#include "views/current_alarms_screen.h"

#include <algorithm>
#include <cstring>

#include "core/annunciator.h"
#include "core/config_records.h"
#include "core/firmware_tick.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/outputs.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "views/limit_table_screen.h"
#include "views/screen_helpers.h"

// Enter itself resets just the filter, the selection and the navigation flag here; the counts and
// places stay as they were until the next RebuildList or FindWhereShown.
CurrentAlarmsState g_currentAlarms;

// Every input, evaluated and network channel and output fits the shared list.
static_assert(kChannelListCapacity >= kFlatChannelCount + kFlatOutputCount);

namespace {

// The selection is set after Renew, which takes the whole state including this field. No list
// entry is built with the no-selection group, so the next rebuild finds no match and puts the
// cursor at the top.
void ResetState() {
    Renew(g_currentAlarms);
    g_currentAlarms.selected = CChannelRef(kNoSelectionGroup, 0);
}
// Constructing this object hands ResetState to the reset mechanism; nothing else here calls the
// function.
const StateReset kStateReset(ResetState);

constexpr int kRowTop = 35;
// Thirteen rows of 32 pixels from y 35 end at 35 + 13 * 32 - 1 = 450, above the footer line at
// 465. A taller row or a longer page has to keep that room.
constexpr int kRowHeight = 32;
// The band ends at 466, short of the double line at 468 and 470, so repainting a row does not cut
// into it.
constexpr int kBandLeft = 29, kBandRight = 466;
// The same x positions as the first four vertical lines of DrawListHeader. DrawEntry draws them
// again because its band fill wipes them, so both places must change together.
constexpr int kColumnLines[4] = {72, 195, 326, 398};
constexpr int kCellLeft = 472, kCellRight = 639;
constexpr unsigned kText = kColourBlack;
constexpr unsigned kHighlightText = kColourWhite;
// One more than 24 hours, and PutElapsed compares with >=, so exactly 86400 seconds is still drawn
// as 24:00:00.
constexpr uint32_t kOverOneDay = 86401;  // seconds

constexpr auto kTitleFiltered = "Текущие тревоги"_dt;
constexpr auto kTitleActive = "Активные объекты"_dt;
constexpr auto kTitleBlocked = "Заблокированные выходы"_dt;
// Column captions: the first one spans the label, tag and value columns.
constexpr auto kCaptionMain = "Канал Тег             Значение"_dt;
constexpr auto kCaptionTime = "Время"_dt;
constexpr auto kCaptionState = "Сост."_dt;
constexpr auto kCaptionWhere = "Где показан"_dt;
constexpr auto kFooterFiltered = "Тревоги:"_dt;
constexpr auto kFooterActive = "Активные:"_dt;
constexpr auto kFooterBlocked = "Заблокировано выходов:"_dt;
constexpr auto kLabelTotal = "всего"_dt;
constexpr auto kLabelInputs = "вх."_dt;
constexpr auto kLabelEvaluated = "выч."_dt;
constexpr auto kLabelNetwork = "сет. вых."_dt;
constexpr auto kWhereMarker = "см.->"_dt;
constexpr auto kFaultText = "отказ"_dt;
constexpr auto kAlarmText = "тревога"_dt;
constexpr auto kActiveText = "актив."_dt;
constexpr auto kOverOneDayText = ">24 час."_dt;
constexpr auto kOnWord = "ВКЛ"_dt;
constexpr auto kOffWord = "ОТКЛ"_dt;
constexpr auto kNotShown = "не показан"_dt;
constexpr auto kPlaceScheme = "Мнемосхема "_dt;
constexpr auto kPlaceTrend = "Тренды "_dt;
constexpr auto kPlaceBars = "Барграфы "_dt;
constexpr auto kPlaceGrid = "Индикаторы "_dt;
// Indexed by WherePlace, so the order must follow the enum.
const char* const kPlaceCaptions[kWherePlaces] = {kPlaceScheme.c_str(), kPlaceTrend.c_str(), kPlaceBars.c_str(),
                                                  kPlaceGrid.c_str()};
// The state column is padded to 8 characters, and a longer text would not fit. The text for more
// than a day must have exactly 8, because PutElapsed writes it unpadded over an earlier clock of
// that width.
static_assert(kAlarmText.size() <= 8 && kOverOneDayText.size() == 8 && kWhereMarker.size() <= 8);

constexpr auto kTrendRow1 = "Трен"_dt;
constexpr auto kTrendRow2 = "ды"_dt;
constexpr auto kFilterOnRow1 = "Толь"_dt;
constexpr auto kFilterOnRow2 = "ко"_dt;
constexpr auto kFilterOnRow3 = "трев"_dt;
constexpr auto kFilterOffRow1 = "Все"_dt;
constexpr auto kFilterOffRow2 = "акт."_dt;
constexpr auto kReleaseRow1 = "Сня-"_dt;
constexpr auto kReleaseRow2 = "ть"_dt;
constexpr auto kReleaseRow3 = "блок"_dt;
constexpr auto kWhereRow1 = "Где"_dt;
constexpr auto kWhereRow2 = "пока"_dt;
constexpr auto kWhereRow3 = "зан"_dt;
constexpr auto kJumpRow1 = "Пере"_dt;
constexpr auto kJumpRow2 = "ход"_dt;
constexpr auto kBackRow1 = "Наза"_dt;
constexpr auto kBackRow2 = "д"_dt;
// One string for each text row of a soft key, null for an empty row. The row texts used here have
// at most four characters, which is why longer words are split.
const char* const kTrendLabel[kSoftKeyRows] = {nullptr, kTrendRow1.c_str(), kTrendRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kFilterOnLabel[kSoftKeyRows] = {nullptr, kFilterOnRow1.c_str(), kFilterOnRow2.c_str(),
                                                  kFilterOnRow3.c_str(), nullptr, nullptr};
const char* const kFilterOffLabel[kSoftKeyRows] = {nullptr, kFilterOffRow1.c_str(), kFilterOffRow2.c_str(),
                                                   nullptr, nullptr, nullptr};
const char* const kReleaseLabel[kSoftKeyRows] = {nullptr, kReleaseRow1.c_str(), kReleaseRow2.c_str(),
                                                 kReleaseRow3.c_str(), nullptr, nullptr};
const char* const kWhereLabel[kSoftKeyRows] = {nullptr, kWhereRow1.c_str(), kWhereRow2.c_str(),
                                               kWhereRow3.c_str(), nullptr, nullptr};
const char* const kJumpLabel[kSoftKeyRows] = {nullptr, kJumpRow1.c_str(), kJumpRow2.c_str(), nullptr, nullptr, nullptr};
const char* const kBackLabel[kSoftKeyRows] = {nullptr, kBackRow1.c_str(), kBackRow2.c_str(), nullptr, nullptr, nullptr};

bool IsOutputEntry(CChannelRef ref) { return ref.GetGroup() == kOutputGroup; }

// The object number the screens record: the flat channel, or 340 + output.
int ObjectNumber(CChannelRef ref) {
    // Channels and outputs get one common numbering, so the Find functions can search the
    // configuration tables with a single number for either kind.
    return IsOutputEntry(ref) ? kFlatFirstOutput + static_cast<int>(ref.GetNumber()) : ref.GetFlatIndex();
}

// Guards against an index kept from before the list shrank. With a total of 0 no index passes, so
// this is the empty list test as well.
bool HasEntry(int index) { return index >= 0 && index < g_currentAlarms.total; }

// A mimic element shows object k: each element type numbers its object in
// its own way (loops in bars and controls, object + 1 in trend pens).
bool ElementShows(const MnemoElementConfig& e, int k) {
    switch (e.GetType()) {
    // These two element types do not match, whatever their object field holds.
    case 0: case 8: return false;
    // The channel limit keeps an output's number from matching an element of this type.
    case 4: return k < kFlatChannelCount && e.object == k;
    case 7: {
        // The first pen is in the object field, three more are 16-bit values at offsets 0, 2 and 4
        // of the text field. For object 12 one of the four must hold 13; a stored 0 matches
        // nothing, since k starts at 0.
        if (e.object == k + 1) return true;
        for (int pen = 0; pen < 3; ++pen) {
            if (config_detail::LoadU16(e.text + 2 * pen) == k + 1) return true;
        }
        return false;
    }
    default: return e.object == k;
    }
}

int FindScheme(int k) {
    // A configured count above the table size is cut to it, so the loop stays inside the table.
    // The other Find functions do the same.
    const int count = std::min<int>(g_commonConfig.GetMnemoSchemeCount(), kMnemoSchemeCount);
    for (int s = 0; s < count; ++s) {
        for (const MnemoElementConfig& e : g_mnemoSchemes[s].elements) {
            // The first scheme that shows the object wins. The result is 1-based, because 0 means
            // not shown.
            if (ElementShows(e, k)) return s + 1;
        }
    }
    return 0;
}

int FindTrendGroup(int k) {
    const int count = std::min<int>(g_commonConfig.GetTrendGroupCount(), kTrendGroupCount);
    for (int g = 0; g < count; ++g) {
        const TrendGroupConfig& group = g_trendGroups[g];
        // The pens looked at depend on the group's size; a channel left in pens 9 to 12 of an
        // 8-pen group does not count.
        const unsigned pens = group.Is12Pens() ? 12 : 8;
        for (unsigned p = 0; p < pens; ++p) {
            const unsigned channel = group.GetPenChannel(p);
            // Pen channels are 1-based and 0 is an empty pen. Channel 5 leads to
            // g_archiveConfigs[4]; without this test 0 would index before the table.
            if (channel == 0 || channel > kArchiveConfigCount) continue;
            // The archive source is compared with k itself, unlike the sources of bars and grid
            // cells, which hold k + 1.
            if (g_archiveConfigs[channel - 1].GetSource() == k) return g + 1;
        }
    }
    return 0;
}

int FindBarGroup(int k) {
    const int count = std::min<int>(g_commonConfig.GetBarGroupCount(), kBarGroupCount);
    for (int g = 0; g < count; ++g) {
        const BarGroupConfig& group = g_barGroups[g];
        const unsigned layout = group.GetLayout();
        // Layout 0 has 6 bars, layout 1 has 8 and any other value 12. Sources stored beyond that
        // number are not looked at.
        const unsigned bars = layout == 0 ? 6 : layout == 1 ? 8 : 12;
        for (unsigned i = 0; i < bars; ++i) {
            if (group.GetSource(i) == k + 1) return g + 1;
        }
    }
    return 0;
}

int FindGridScreen(int k) {
    const int count = std::min<int>(g_commonConfig.GetGridScreenCount(), kGridScreenCount);
    for (int g = 0; g < count; ++g) {
        const GridScreenConfig& screen = g_gridScreens[g];
        const unsigned columns = screen.HasLargeCells() ? 3 : 5;
        const unsigned rows = screen.HasLargeCells() ? 6 : 10;
        for (unsigned c = 0; c < columns; ++c) {
            for (unsigned r = 0; r < rows; ++r) {
                // Cells are numbered with ten to a column whatever the cell size. With large cells
                // the second column still starts at 10, and numbers 6 to 9 are skipped.
                if (screen.GetCellSource(10 * c + r) == k + 1) return g + 1;
            }
        }
    }
    return 0;
}

// Expects a 1-based group of at least 1; DrawWhereCell calls it just for a nonzero one. A group
// beyond its table gives null instead of a read past the end.
const uint8_t* PlaceName(int place, int group) {
    const int i = group - 1;
    switch (place) {
    case kWhereScheme: return i < static_cast<int>(kMnemoSchemeCount) ? g_mnemoSchemes[i].name : nullptr;
    case kWhereTrend: return i < static_cast<int>(kTrendGroupCount) ? g_trendGroups[i].name : nullptr;
    case kWhereBars: return i < static_cast<int>(kBarGroupCount) ? g_barGroups[i].name : nullptr;
    default: return i < static_cast<int>(kGridScreenCount) ? g_gridScreens[i].name : nullptr;
    }
}

// Time and tick of the last change of an entry's state; null when the
// entry has no object.
const CDateTime* ChangeOf(CChannelRef ref, uint32_t& tick) {
    if (IsOutputEntry(ref)) {
        const COutput* output = GetOutput(ref.GetNumber());
        // On a null return tick keeps the caller's value, so the caller has to set it beforehand,
        // as DrawEntry does with 0.
        if (output == nullptr) return nullptr;
        tick = output->GetSwitchTick();
        return &output->GetSwitchTime();
    }
    const CAbstractInput* input = GetInputObject(ref);
    if (input == nullptr) return nullptr;
    tick = input->GetChangeTick();
    return &input->GetChangeTime();
}

// Writes eight characters in each case, so a new time covers the old one without clearing. 3725
// seconds give 1:02:05 and a closing space, 36000 seconds give 10:00:00.
void PutElapsed(uint32_t seconds) {
    if (seconds >= kOverOneDay) {
        g_graphics.PutString(kOverOneDayText.c_str(), kFontMedium, false);
        return;
    }
    const uint32_t hours = seconds / 3600;
    if (hours >= 10) g_graphics.PutChar(static_cast<uint8_t>('0' + hours / 10), kFontMedium, false);
    g_graphics.PutChar(static_cast<uint8_t>('0' + hours % 10), kFontMedium, false);
    g_graphics.PutChar(':', kFontMedium, false);
    g_graphics.PutNumber2(static_cast<int>(seconds / 60 % 60), kFontMedium, false);
    g_graphics.PutChar(':', kFontMedium, false);
    g_graphics.PutNumber2(static_cast<int>(seconds % 60), kFontMedium, false);
    if (hours < 10) g_graphics.PutChar(' ', kFontMedium, false);
}

// The value column of a channel entry, in the form of the grid's cells.
void DrawChannelValue(CChannelRef ref, const CAbstractInput& input, int x, int y, unsigned background) {
    // A faulty or switched-off input has no value worth showing, so this test comes before the
    // number is read. When both hold, the text for off is chosen.
    if (input.HasFault() || input.IsOff()) {
        DrawNoValueText(x, y, input.IsOff());
        return;
    }
    if (input.IsAnalog(ref)) {
        g_graphics.PutFloatAt(NarrowToFloat(input.GetValue(ref)), 7, true, input.IsTemperatureSensor(), x, y,
                              kFontMedium, false);
        // Refresh repaints entries without the band fill, so the strips beside the number are
        // cleared here. Otherwise the rest of a longer text, such as the one for no value, would
        // stay visible.
        g_graphics.FillRect(x + 64, y, x + 71, y + 11, background, true);
        const uint8_t* record = GetChannelSettings(ref);
        // The unit is the byte right after the nine-character tag, so the settings need at least
        // 10 bytes. With a shorter record unit stays -1 and its field is left empty.
        const int unit = record != nullptr && GetChannelSettingsSize(ref) > 9 ? record[9] : -1;
        g_graphics.FillRect(x + 72, y, x + 122, y + 11, background, true);
        if (unit >= 0) g_graphics.PutUnitNameAt(unit, x + 72, y + 2, kFontSmall);
        return;
    }
    g_graphics.PutPaddedAt(input.IsActive() ? kOnWord.c_str() : kOffWord.c_str(), 10, x, y, kFontMedium, false);
}

const uint8_t* TagOf(CChannelRef ref) {
    if (IsOutputEntry(ref)) {
        const OutputConfig* config = GetOutputConfig(ref.GetNumber());
        return config != nullptr ? config->tag : nullptr;
    }
    // The settings start with the nine-character tag, so a shorter record has none. The caller
    // passes the null on to PutPaddedAt, as it does elsewhere to blank a field.
    return GetChannelSettingsSize(ref) >= 9 ? GetChannelSettings(ref) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The list

void CCurrMode::RebuildList() {
    // Writes the new list over the old one and notes whether anything differs. The cursor is moved
    // just in that case, so a redraw with the same objects leaves the operator's page where it is.
    CurrentAlarmsState& s = g_currentAlarms;
    const bool configuration = IsConfigurationMode();
    const bool filter = s.filter != 0;
    int n = 0;
    bool changed = false;
    const auto put = [&](CChannelRef ref) {
        // Stops before the end of the shared array. The static_assert above gives room for every
        // channel and output once, so entries are not dropped here.
        if (n >= kChannelListCapacity) return;
        // If the middle one of A, B, C goes away, position 1 now gets C instead of B and the
        // change is noticed.
        if (!(g_channelListRefs[n] == ref)) {
            g_channelListRefs[n] = ref;
            changed = true;
        }
        ++n;
    };
    const auto listed = [&](const CAbstractInput* input, CChannelRef ref, bool measured) {
        if (input == nullptr || !input->IsActive()) return false;
        if (!filter) return true;
        // The filter drops faulty channels and those not signalled. The acknowledge key test
        // applies to measured inputs alone, the first of the three ranges.
        return input->IsAlarmSignalled() && !input->HasFault() && !(measured && input->IsAcknowledgeKey(ref));
    };

    // The counts stay 0 in configuration mode, where the channel ranges are skipped and just
    // outputs are listed.
    int counts[3] = {};
    if (!configuration) {
        // Half-open ranges that follow each other without a gap, so no channel is visited twice.
        // Their order gives the order of the list and of the footer counts.
        static constexpr int kRanges[3][2] = {{0, kFlatFirstCalculated},
                                              {kFlatFirstCalculated, kFlatFirstExternal},
                                              {kFlatFirstExternal, kFlatChannelCount}};
        for (int kind = 0; kind < 3; ++kind) {
            const int before = n;
            for (int flat = kRanges[kind][0]; flat < kRanges[kind][1]; ++flat) {
                const CChannelRef ref = CChannelRef::FromFlatIndex(flat);
                if (listed(GetInputObject(ref), ref, kind == 0)) put(ref);
            }
            counts[kind] = n - before;
        }
    }
    const int beforeOutputs = n;
    for (unsigned k = 0; k < kOutputCount; ++k) {
        const COutput* output = GetOutput(k);
        if (output == nullptr) continue;
        // In configuration mode a blocked output is listed whether it is on or off. Otherwise it
        // must be on, and with the filter also be relevant for alarms and not have IsEnable set.
        const bool take = configuration ? output->IsBlocked()
                                        : output->IsOn() && (!filter || (output->IsAlarmRelevant() && !output->IsEnable()));
        if (take) put(CChannelRef(kOutputGroup, k));
    }
    // Catches a list that lost entries at its end: going from A, B, C to A, B, no position gets a
    // new value and the count alone differs.
    if (n != s.total) changed = true;
    s.total = static_cast<int16_t>(n);
    s.inputs = static_cast<int16_t>(counts[0]);
    s.evaluated = static_cast<int16_t>(counts[1]);
    s.network = static_cast<int16_t>(counts[2]);
    s.outputs = static_cast<int16_t>(n - beforeOutputs);
    // DrawCursor returns early on an empty list and does not look up places, so the flag of the
    // last object is cleared here.
    if (n == 0) s.shownSomewhere = 0;
    if (!changed) return;

    // The cursor follows its object.
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i) {
        if (g_channelListRefs[i] == s.selected) found = i;
    }
    // An object no longer listed sends the cursor to the top. The stored selection is not changed
    // here, so the cursor can return to the object if it reappears before OnKey stores another
    // one.
    g_scrollIndex = found < 0 ? 0 : found;
    // Entry 5 goes to row 5 with the page starting at entry 0. Entry 20 goes to the last row, 12,
    // and the page starts at entry 8.
    g_scrollRow = found < 0 ? 0 : std::min(found, kPageRows - 1);
}

// Clears the old places before the index is checked, so an invalid index leaves nothing shown
// instead of the last object's places. It searches the configuration tables from the start, and
// DrawCursor calls it when the cursor is lit, not at each refresh.
void CCurrMode::FindWhereShown(int index) {
    CurrentAlarmsState& s = g_currentAlarms;
    std::fill(std::begin(s.whereShown), std::end(s.whereShown), uint8_t{0});
    s.shownSomewhere = 0;
    if (!HasEntry(index)) return;
    const CChannelRef ref = g_channelListRefs[index];
    const int k = ObjectNumber(ref);
    s.whereShown[kWhereScheme] = static_cast<uint8_t>(FindScheme(k));
    s.whereShown[kWhereTrend] = static_cast<uint8_t>(FindTrendGroup(k));
    if (!IsOutputEntry(ref)) {
        const CAbstractInput* input = GetInputObject(ref);
        // Bars are searched for analog channels alone; for outputs and two-state channels the
        // place stays 0.
        if (input != nullptr && input->IsAnalog(ref)) s.whereShown[kWhereBars] = static_cast<uint8_t>(FindBarGroup(k));
    }
    s.whereShown[kWhereGrid] = static_cast<uint8_t>(FindGridScreen(k));
    for (uint8_t w : s.whereShown) {
        if (w != 0) s.shownSomewhere = 1;
    }
}

// OnKey and GetSoftKeyLabel both ask this, so the release label appears under the same conditions
// as the key works.
bool CCurrMode::IsReleasableEntry() {
    if (!HasEntry(g_scrollIndex)) return false;
    const CChannelRef ref = g_channelListRefs[g_scrollIndex];
    if (!IsOutputEntry(ref)) return false;
    const COutput* output = GetOutput(ref.GetNumber());
    return output != nullptr && output->IsBlocked() &&
           (IsConfigurationMode() || g_commonConfig.ListsBlockedOutputs());
}

// ---------------------------------------------------------------------------
// Mode slots

void CCurrMode::Enter(int) {
    CurrentAlarmsState& s = g_currentAlarms;
    s.navigating = 0;
    // Opens with the filter on when there is at least one alarm, otherwise with all active
    // objects.
    s.filter = g_annunciator.CountAlarms(true) != 0 ? 1 : 0;
    s.selected = CChannelRef(kNoSelectionGroup, 0);
    index_ = 0;
    // Called last, so that nothing it triggers can see the filter, selection or cell cursor of the
    // previous visit.
    CScrollMode::Enter(0);
}

const char* CCurrMode::GetTitle() const {
    if (IsConfigurationMode()) return kTitleBlocked.c_str();
    return g_currentAlarms.filter != 0 ? kTitleFiltered.c_str() : kTitleActive.c_str();
}

void CCurrMode::Draw(bool full, bool clear) {
    // Must come before the base draw, which asks GetItemCount for the total set here. A partial
    // draw keeps the list as it is, even if objects have changed state since.
    if (full) RebuildList();
    CScrollMode::Draw(full, clear);
}

void CCurrMode::Refresh(bool) {
    // The base class's count and the total of the last rebuild are kept separately; the smaller
    // one keeps the loop within both.
    const int count = std::min<int>(g_scrollCount, g_currentAlarms.total);
    if (count == 0) return;
    // The first entry on the page: with the cursor at entry 20 in row 12 it is 8.
    int index = g_scrollIndex - g_scrollRow;
    for (int line = 0; line < kPageRows && index < count; ++line, ++index) {
        if (index < 0) continue;
        // Drawn without the band, since background and column lines are already there from the
        // full draw.
        DrawEntry(index, line, false, index == g_scrollIndex);
    }
}

void CCurrMode::DrawListHeader(bool full) {
    if (full) ClearArea();
    const CurrentAlarmsState& s = g_currentAlarms;
    g_graphics.SetColours(kText, kColourWorkArea);
    g_graphics.PutStringAt(kCaptionMain.c_str(), 30, 16, kFontMedium);
    g_graphics.PutStringAt(kCaptionTime.c_str(), 341, 16, kFontMedium);
    g_graphics.PutStringAt(kCaptionState.c_str(), 407, 16, kFontMedium);
    g_graphics.PutStringAt(kCaptionWhere.c_str(), 477, 16, kFontMedium);
    for (int y : {12, 31, 465}) g_graphics.DrawHLine(28, 639, y, kText, true);
    for (int x : {72, 195, 326, 398, 468, 470}) g_graphics.DrawVLine(x, 13, 464, kText, true);

    g_graphics.SetCursor(32, 467);
    if (IsConfigurationMode()) {
        g_graphics.PutString(kFooterBlocked.c_str(), kFontMedium, false);
        g_graphics.PutChar(' ', kFontMedium, false);
        // The channel counts are 0 in configuration mode, so the total is the one number worth
        // showing.
        g_graphics.PutNumber3(s.total, kFontMedium);
        return;
    }
    g_graphics.PutString(s.filter != 0 ? kFooterFiltered.c_str() : kFooterActive.c_str(), kFontMedium, false);
    const auto count = [](int n, const char* label) {
        g_graphics.PutChar(' ', kFontMedium, false);
        g_graphics.PutNumber3(n, kFontMedium);
        if (label == nullptr) return;
        g_graphics.PutChar(' ', kFontMedium, false);
        g_graphics.PutString(label, kFontMedium, false);
    };
    count(s.total, kLabelTotal.c_str());
    count(s.inputs, kLabelInputs.c_str());
    count(s.evaluated, kLabelEvaluated.c_str());
    count(s.network, kLabelNetwork.c_str());
    count(s.outputs, nullptr);
    g_graphics.PutChar(' ', kFontMedium, false);
}

// Draws one entry over two text lines. Without band just the texts are written over the old ones,
// so each field is padded or cleared to its full width. An index or line out of range is ignored,
// which covers an empty list.
void CCurrMode::DrawEntry(int index, int line, bool band, bool highlighted) {
    if (!HasEntry(index) || line < 0 || line >= kPageRows) return;
    const CurrentAlarmsState& s = g_currentAlarms;
    const bool configuration = IsConfigurationMode();
    const int y = kRowTop + kRowHeight * line;
    // Blue marks the side that takes the arrow keys and grey the other one. DrawWhereCell uses the
    // two colours the other way round.
    const unsigned background =
        highlighted ? (s.navigating != 0 ? unsigned{kColourGrey} : unsigned{kColourBlue}) : unsigned{kColourWorkArea};
    const unsigned text = highlighted ? kHighlightText : kText;
    if (band) {
        g_graphics.FillRect(kBandLeft, y, kBandRight, y + kRowHeight - 1, background, true);
        // Drawn in the text colour, so the lines also stand out on a highlighted row.
        for (int x : kColumnLines) g_graphics.DrawVLine(x, y, y + kRowHeight - 1, text, true);
    }
    g_graphics.SetColours(text, background);

    const CChannelRef ref = g_channelListRefs[index];
    const int y1 = y + 2, y2 = y + 15;
    g_graphics.SetCursor(30, y1);
    const COutput* output = nullptr;
    const CAbstractInput* input = nullptr;
    if (IsOutputEntry(ref)) {
        output = GetOutput(ref.GetNumber());
        g_graphics.PutOutputLabel(static_cast<int>(ref.GetNumber()), kFontMedium);
    } else {
        input = GetInputObject(ref);
        g_graphics.PutInputLabel(ref, kFontMedium);
    }
    g_graphics.PutPaddedAt(TagOf(ref), 9, 77, y1, kFontMedium, false);

    if (input != nullptr) {
        DrawChannelValue(ref, *input, 200, y1, background);
    } else if (output != nullptr) {
        g_graphics.PutPaddedAt(output->IsOn() ? kOnWord.c_str() : kOffWord.c_str(), 10, 200, y1, kFontMedium, false);
    }

    uint32_t tick = 0;
    const CDateTime* changed = ChangeOf(ref, tick);
    // Without a valid time both fields are blanked, because the date and time of an earlier entry
    // could still be on the screen.
    if (changed != nullptr && changed->IsValid()) {
        g_graphics.SetCursor(329, y1);
        g_graphics.PutTime(*changed, true, true, kFontMedium, false);
        g_graphics.SetCursor(337, y2);
        g_graphics.PutDate(*changed, true, true, kFontMedium);
    } else {
        g_graphics.PutPaddedAt(nullptr, 8, 329, y1, kFontMedium, false);
        g_graphics.PutPaddedAt(nullptr, 7, 337, y2, kFontMedium, false);
    }

    const char* state;
    // The order decides which text wins. The marker replaces the state of the highlighted entry
    // when its object is shown somewhere, and a fault goes before an alarm, as an entry can have
    // both.
    if (highlighted && s.shownSomewhere != 0 && !configuration) state = kWhereMarker.c_str();
    else if (input != nullptr && input->HasFault()) state = kFaultText.c_str();
    else if ((input != nullptr && input->IsAlarmSignalled()) || (output != nullptr && output->IsAlarmRelevant()))
        state = kAlarmText.c_str();
    else state = kActiveText.c_str();
    g_graphics.PutPaddedAt(state, 8, 401, y1, kFontMedium, false);
    g_graphics.SetCursor(401, y2);
    // The tick runs at 100 a second: a difference of 372500 is 3725 seconds.
    PutElapsed((GetFirmwareTick() - tick) / 100);
}

void CCurrMode::DrawWhereCell(int i, bool highlighted) {
    if (i < 0 || i >= kWherePlaces) return;
    const CurrentAlarmsState& s = g_currentAlarms;
    const int y = 35 + kRowHeight * i;
    const unsigned background =
        highlighted ? (s.navigating != 0 ? unsigned{kColourBlue} : unsigned{kColourGrey}) : unsigned{kColourWorkArea};
    // Cells are 29 pixels high at a distance of 32, which leaves a gap of three pixels between
    // them.
    g_graphics.FillRect(kCellLeft, y, kCellRight, y + 28, background, true);
    g_graphics.SetColours(highlighted ? kHighlightText : kText, background);
    g_graphics.PutStringAt(kPlaceCaptions[i], 476, 37 + kRowHeight * i, kFontMedium);
    const int group = s.whereShown[i];
    if (group != 0) {
        g_graphics.PutNumber2(group, kFontMedium, false);
        g_graphics.PutPaddedAt(PlaceName(i, group), 19, 476, 50 + kRowHeight * i, kFontMedium, false);
    } else {
        g_graphics.PutString("--", kFontMedium, false);
        g_graphics.PutStringAt(kNotShown.c_str(), 476, 50 + kRowHeight * i, kFontMedium);
    }
}

void CCurrMode::DrawWhereCells() {
    const CurrentAlarmsState& s = g_currentAlarms;
    // No cell is marked when the object is shown nowhere, since there is nothing to jump to.
    for (int i = 0; i < kWherePlaces; ++i) DrawWhereCell(i, s.shownSomewhere != 0 && i == index_);
}

void CCurrMode::DrawCursor(bool on) {
    CScrollMode::DrawCursor(on);
    if (!HasEntry(g_scrollIndex)) return;
    const bool configuration = IsConfigurationMode();
    // Must run before DrawEntry, whose state text depends on shownSomewhere, and before the cells,
    // which show the group numbers found.
    if (on && !configuration) FindWhereShown(g_scrollIndex);
    DrawEntry(g_scrollIndex, g_scrollRow, true, on);
    if (!on) return;
    if (!configuration) DrawWhereCells();
    // The soft key labels depend on the entry under the cursor, so the frame follows once the
    // state is up to date.
    g_displayManager.RefreshFrame(true);
}

// ---------------------------------------------------------------------------
// Keys

void CCurrMode::Jump(int cell) {
    // The stored number is 1-based and the screens take it from 0. The caller has checked that it
    // is not 0.
    const int group = g_currentAlarms.whereShown[cell] - 1;
    // Cleared before the switch, so nothing is left to do here once the next mode may have taken
    // over this one's place.
    g_currentAlarms.navigating = 0;
    switch (cell) {
    case kWhereScheme: g_displayManager.ShowMnemo(group, 0, true, 255); break;
    case kWhereTrend: g_displayManager.ShowTrend(group, 0); break;
    case kWhereBars: g_displayManager.ShowBars(group, 0, 255); break;
    default: g_displayManager.ShowAnalog(group, 0); break;
    }
}

int CCurrMode::OnNavigatingKey(int key) {
    CurrentAlarmsState& s = g_currentAlarms;
    switch (key) {
    // These keys are swallowed, so the filter cannot be changed while the cursor is in the cells.
    case kKeyNone:
    case kKeySoft2:
    case kKeySoft3:
        return kKeyUsed;
    case kKeyUp:
    case kKeyDown:
    case kKeyLeft:
    case kKeyRight:
        // Up and down wrap around the four cells, from 0 to 3 and from 3 to 0. Left goes to the
        // first cell and right to the last.
        if (key == kKeyUp) index_ = index_ == 0 ? kWherePlaces - 1 : index_ - 1;
        else if (key == kKeyDown) index_ = index_ >= kWherePlaces - 1 ? 0 : index_ + 1;
        else index_ = key == kKeyLeft ? 0 : kWherePlaces - 1;
        DrawWhereCells();
        return kKeyUsed;
    case kKeyEnter:
    case kKeySoft1:
        if (index_ >= 0 && index_ < kWherePlaces && s.whereShown[index_] != 0) {
            // The jump may build the next mode where this one lives.
            Jump(index_);
        }
        return kKeyUsed;
    case kKeySoft4:
        // Cleared before the redraw, which then gives the entry its blue back and turns the cell
        // grey.
        s.navigating = 0;
        DrawCursor(true);
        return kKeyUsed;
    default:
        return CScrollMode::OnKey(key);
    }
}

int CCurrMode::OnKey(int key) {
    CurrentAlarmsState& s = g_currentAlarms;
    const bool configuration = IsConfigurationMode();
    if (s.navigating != 0 && !configuration) return OnNavigatingKey(key);

    if (!configuration) {
        switch (key) {
        case kKeySoft1:
            g_displayManager.ShowTrend(0, 0);
            return kKeyUsed;
        case kKeySoft2:
        case kKeySoft3:
            // Soft key 2 limits the list to alarms and soft key 3 lifts the limit. The full redraw
            // that follows rebuilds the list with the new filter.
            s.filter = key == kKeySoft2 ? 1 : 0;
            g_displayManager.RedrawMode(true, true);
            return kKeyUsed;
        default:
            break;
        }
    }
    // Soft key 4 has two meanings, and release goes before the move to the cells. For a releasable
    // entry the cells are still reached with Enter.
    if (key == kKeySoft4 && IsReleasableEntry()) {
        ReleaseBlockedOutput(g_channelListRefs[g_scrollIndex].GetNumber());
        // Set after the release and before the redraw, which rebuilds the list; in configuration
        // mode an output that is no longer blocked then drops out.
        SetStatus(g_runStatus, kRunOutputsChanged);
        g_displayManager.RedrawMode(true, true);
        return kKeyUsed;
    }
    if (key == kKeyEnter || key == kKeySoft4) {
        if (s.shownSomewhere != 0 && !configuration && HasEntry(g_scrollIndex)) {
            s.navigating = 1;
            DrawEntry(g_scrollIndex, g_scrollRow, true, true);
            DrawWhereCells();
            g_displayManager.RefreshFrame(true);
        }
        // Enter and soft key 4 count as used even when there is nowhere to go, so they do not
        // reach the base class.
        return kKeyUsed;
    }
    const int result = CScrollMode::OnKey(key);
    // The base class may have moved the cursor. Storing the object and not its index lets
    // RebuildList find it again after the list has shifted.
    s.selected = HasEntry(g_scrollIndex) ? g_channelListRefs[g_scrollIndex] : CChannelRef(kNoSelectionGroup, 0);
    return result;
}

SoftKeyLabel CCurrMode::GetSoftKeyLabel(int i) {
    // Labels 3 to 6 belong to soft keys 1 to 4; the lower ones come from the base class.
    if (i < 3) return CShowMode::GetSoftKeyLabel(i);
    const CurrentAlarmsState& s = g_currentAlarms;
    if (IsConfigurationMode()) return i == 6 && IsReleasableEntry() ? kReleaseLabel : nullptr;
    if (s.navigating != 0) {
        if (i == 3) return kJumpLabel;
        return i == 6 ? kBackLabel : nullptr;
    }
    switch (i) {
    case 3: return kTrendLabel;
    case 4: return kFilterOnLabel;
    case 5: return kFilterOffLabel;
    case 6:
        if (IsReleasableEntry()) return kReleaseLabel;
        // The same conditions as in OnKey, so the label is offered just when the key leads to the
        // cells.
        return s.shownSomewhere != 0 && HasEntry(g_scrollIndex) ? kWhereLabel : nullptr;
    default: return nullptr;
    }
}
