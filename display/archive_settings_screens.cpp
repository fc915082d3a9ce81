/*
 * Edits one archive channel and the archive's shared capacity, and works out which channels a
 * change forces to be formatted. A compile-time table ties rows to fields, and GetItemData gives
 * the record a field lies in. A key outside editing, or a menu choice, first copies the current
 * row's stored bytes and then goes to the base class. CommitItem lets the base class commit and
 * compares the result with that copy: on rows that affect the layout a difference marks channels
 * and asks for a format, while every commit asks for a rescan.
 */
#include "display/archive_settings_screens.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/measurement_archive.h"
#include "core/status_bytes.h"
#include "display/channel_settings_rows.h"
#include "display/char_table.h"
#include "display/graphics.h"
#include "display/settings_places.h"

namespace {

constexpr const char* kPeriodTexts[] = {"0,5 с"_st, "1 с"_st,   "2 с"_st,   "5 с"_st,
                                        "10 с"_st,  "30 с"_st,  "1 мин"_st, "5 мин"_st};
constexpr MenuOptions kPeriodMenu{kPeriodTexts};
constexpr const char* kDepthTexts[] = {"1 сут"_st,  "2 сут"_st,  "3 сут"_st,  "4 сут"_st,   "5 сут"_st,  "10 сут"_st,
                                       "31 сут"_st, "62 сут"_st, "93 сут"_st, "186 сут"_st, "366 сут"_st};
constexpr MenuOptions kDepthMenu{kDepthTexts};
constexpr const char* kAggregationTexts[] = {"мгновенное"_st, "минимум"_st, "максимум"_st, "среднее"_st};
constexpr MenuOptions kAggregationMenu{kAggregationTexts};
constexpr const char* kConditionTexts[] = {"всегда"_st, "у предупр."_st, "у тревоги"_st};
constexpr MenuOptions kConditionMenu{kConditionTexts};
constexpr const char* kCapacityTexts[] = {"24"_st, "48"_st, "72"_st};
constexpr MenuOptions kCapacityMenu{kCapacityTexts};

constexpr int kLabelX = 35;
constexpr int kValueX = 195;
// Lines are 14 apart from 80: Line(2) is 108, where the channel number and name stand.
constexpr int Line(int n) { return 80 + 14 * n; }

// On() names rows by table position, so these two must follow if a row is inserted above them.
constexpr int kEnabledRow = 6;
constexpr int kSourceRow = 10;

// The capacity mode is bits 2-4 of the byte, as the archive reads it: a
// larger code from an image shows as invalid and is chosen anew.
constexpr auto kArchiveWritten = std::to_array<RowDraft>({
    Hdr(kLabelX, "Каналов"_st, 48),                                              // 0
    Hdr(203, "Заполнено:"_st, 48),                                               // 1
    Hdr(339, "из вкл.:"_st, 48),                                                 // 2
    FixedBox(30, 44, 412, 20),                                                      // 3
    Hdr(kLabelX, "Канал"_st, 108),                                               // 4
    Hdr(kLabelX, "Канал включён"_st, Line(0)),                                   // 5
    Check(0, 0).Act(kCommitRedraw).At(kValueX, Line(0)),                         // 6
    Hdr(139, "Имя"_st, 108),                                                     // 7
    Text(12, 9).On(kEnabledRow).At(179, 108),                                    // 8
    Hdr(kLabelX, "Источник"_st, Line(3)),                                        // 9
    Channel(2, 2, false).On(kEnabledRow).Act(kCommitRedraw).At(kValueX, Line(3)),  // 10
    Hdr(kLabelX, "Единицы"_st, Line(4)),                                         // 11
    Roller(21, kWholeByte, 21, ShowUnitCode, kUnitCodeChars).On(kEnabledRow).At(kValueX, Line(4)),  // 12
    Hdr(kLabelX, "Период записи"_st, Line(5)),                                   // 13
    Menu(1, Bits(0, 3), kPeriodMenu).On(kEnabledRow).Act(kCommitRedraw).At(kValueX, Line(5)),  // 14
    Hdr(kLabelX, "Глубина архива"_st, Line(6)),                                  // 15
    Menu(1, Bits(4, 7), kDepthMenu).On(kEnabledRow).Act(kCommitRedraw).At(kValueX, Line(6)),  // 16
    Hdr(kLabelX, "Обработка"_st, Line(7)),                                       // 17
    Menu(0, Bits(3, 5), kAggregationMenu).On(kSourceRow).Act(kCommitRedraw).At(kValueX, Line(7)),  // 18
    Hdr(kLabelX, "Условие записи"_st, Line(8)),                                  // 19
    Menu(0, Bits(1, 2), kConditionMenu).On(kSourceRow).At(kValueX, Line(8)),     // 20
    Hdr(kLabelX, "Шкала"_st, Line(9)),                                           // 21
    FixedBox(0, 0, 0, 0), FixedBox(0, 0, 0, 0),                                        // 22, 23: framed below
    Hdr(kLabelX, "Начало шкалы"_st, Line(10) + 4),                               // 24
    Float(4, 7, true).On(kSourceRow).At(kValueX, Line(10) + 4),                  // 25
    Hdr(kLabelX, "Конец шкалы"_st, Line(11) + 4),                                // 26
    Float(8, 7, true).On(kSourceRow).At(kValueX, Line(11) + 4),                  // 27
    Menu(0, Bits(2, 4), kCapacityMenu).At(99, 48),                               // 28
});
// The two boxes take their size from the placed rows 24 to 27, so framing has to follow laying
// out. The capacity row stands last, apart from its heading, and is tied to row 0 here.
constexpr auto kArchiveDrafts = [] {
    auto rows = LayOutRows<CProgTrendScr::kRowCount>(kArchiveWritten, kSettingsLayout, -1);
    FrameRows(rows, 22, 24, 27, 3);
    FrameRows(rows, 23, 24, 27, 5);
    LabelRows(rows, 28, 28, 0);
    return rows;
}();
// MarksOfRow, IsItemVisible and kCapacityRow also use row numbers; a shifted heading or box stops
// the build here.
static_assert(RowTypesAre(kArchiveDrafts, kRowStatic, "0-2, 4-5, 7, 9, 11, 13, 15, 17, 19, 21, 24, 26"));
static_assert(RowTypesAre(kArchiveDrafts, kRowBox, "3, 22-23"));
const RowTable<CProgTrendScr::kRowCount> kArchiveRows(kArchiveDrafts);

// What a committed row marks for formatting: nothing, this channel, this
// channel and every later one, or all channels.
enum class Marks { kNone, kThis, kThisAndLater, kAll };

// Name, unit and aggregation (8, 12, 18) fall to the default: committing them asks for a rescan
// but formats nothing.
Marks MarksOfRow(int row) {
    switch (row) {
    case 6:
    case 10:
    case 20:
    case 25:
    case 27: return Marks::kThis;
    case 14:
    case 16: return Marks::kThisAndLater;
    case CProgTrendScr::kCapacityRow: return Marks::kAll;
    default: return Marks::kNone;
    }
}

// The level counts in 256ths: 128 gives 50 and 256 gives 100, while 255 gives 99 because the
// fraction is cut off.
int FillPercent(bool enabledOnly) { return static_cast<int>(GetArchiveFillLevel(enabledOnly) / 2.56); }

}  // namespace

ArchiveChannelConfig* CProgTrendScr::GetConfig() const {
    return objectIndex_ < kArchiveConfigCount ? &g_archiveConfigs[objectIndex_] : nullptr;
}

const DialogItemDesc* CProgTrendScr::GetItem(int row) { return kArchiveRows.Row(row); }

// The capacity belongs to the common configuration, not to a channel. Its row has offset 0, so
// with the record starting two bytes in, the field is byte 2 of g_commonConfig.
void* CProgTrendScr::GetItemData(int row) {
    if (row == kCapacityRow) return reinterpret_cast<uint8_t*>(&g_commonConfig) + 2;
    return GetConfig();
}

// Two bytes less, like the pointer, so that the record ends where g_commonConfig ends.
unsigned CProgTrendScr::GetItemDataSize(int row) {
    if (row == kCapacityRow) return sizeof g_commonConfig - 2;
    return GetConfig() != nullptr ? sizeof(ArchiveChannelConfig) : 0u;
}

bool CProgTrendScr::IsItemVisible(int row) {
    if (row == 11 || row == 12) {
        const ArchiveChannelConfig* config = GetConfig();
        // The low 12 bits of the source are the flat channel index; -1 stands for no record. Label
        // and roller are hidden together for outputs, missing input objects and status signals.
        const int source = config != nullptr ? (config->GetSource() & 0x0FFF) : -1;
        if (source < 0 || source >= kFlatFirstOutput) return false;
        const CChannelRef ref = CChannelRef::FromFlatIndex(source);
        const CAbstractInput* input = GetInputObject(ref);
        if (input == nullptr || input->IsStatusSignal(ref)) return false;
    }
    return CProgScreen::IsItemVisible(row);
}

void CProgTrendScr::Draw(bool full) {
    g_graphics.SetColours(9, 0);
    g_graphics.PutNumber3At(objectIndex_ + 1, 99, 108, kFontMedium);
    g_graphics.PutPercentAt(FillPercent(false), true, 291, 48, kFontMedium, false);
    g_graphics.PutPercentAt(FillPercent(true), true, 411, 48, kFontMedium, false);
    CProgScrRoll::Draw(full);
}

// Must run before the base class can alter the field. Whole bytes are kept, at most four, which is
// enough for a float.
void CProgTrendScr::NoteField() {
    notedRow_ = currentRow_;
    std::memset(noted_, 0, sizeof noted_);
    const DialogItemDesc* desc = GetItem(currentRow_);
    const auto* record = static_cast<const uint8_t*>(GetRowRecord(currentRow_));
    if (desc == nullptr || record == nullptr) return;
    const unsigned size = std::min<unsigned>(GetRowFieldSize(desc), sizeof noted_);
    std::memcpy(noted_, record + desc->valueOffset, size);
}

// Meant to be called after the base class has committed, as it compares the stored bytes with the
// note. A row without a note counts as changed, so a missing note leads to formatting and not to a
// missed change.
bool CProgTrendScr::FieldChanged(int row) {
    const DialogItemDesc* desc = GetItem(row);
    const auto* record = static_cast<const uint8_t*>(GetRowRecord(row));
    if (desc == nullptr || record == nullptr) return false;
    if (row != notedRow_) return true;
    const unsigned size = std::min<unsigned>(GetRowFieldSize(desc), sizeof noted_);
    return std::memcmp(noted_, record + desc->valueOffset, size) != 0;
}

int CProgTrendScr::OnKey(int key) {
    // During editing the earlier note stays, so stepping through several values and back to the
    // first counts as no change.
    if (!editing_) NoteField();
    return CProgScrRoll::OnKey(key);
}

void CProgTrendScr::OnMenuResult(int choice) {
    NoteField();
    CProgScrRoll::OnMenuResult(choice);
}

int CProgTrendScr::CommitItem(int row) {
    // Every commit asks for a rescan; only a changed layout formats.
    SetStatus(g_changeStatus, kChangeArchiveSettings);
    const int result = CProgScrRoll::CommitItem(row);
    // Looked up after the commit, since FieldChanged reads the stored value. A new depth on object
    // 3 marks channels 3 to kArchiveMaxChannels - 1; a new source there marks only 3.
    const Marks marks = MarksOfRow(row);
    if (marks == Marks::kNone || !FieldChanged(row)) return result;
    switch (marks) {
    case Marks::kThis: SetArchiveRestructureBit(objectIndex_); break;
    case Marks::kThisAndLater:
        for (unsigned c = objectIndex_; c < kArchiveMaxChannels; ++c) SetArchiveRestructureBit(c);
        break;
    default: std::memset(g_archiveRestructureMask, 0xFF, sizeof g_archiveRestructureMask); break;
    }
    SetStatus(g_changeStatus, kChangeArchiveFormat);
    // 255 is no row, so the note is used up: another commit without a new one counts as changed.
    notedRow_ = 255;
    return result;
}
