#include "display/dialog_items.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/flags.h"
#include "core/input_objects.h"
#include "core/parse_decimal.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/graphics.h"

CFloat g_floatItem;

namespace {
const StateReset kStateReset([] { Renew(g_floatItem); });
}  // namespace

namespace {

constexpr auto kCaptionLeft1 = "Курс"_dt;
constexpr auto kCaptionLeft2 = "<-"_dt;
constexpr auto kCaptionRight1 = "Курс"_dt;
constexpr auto kCaptionRight2 = "->"_dt;
constexpr auto kCaptionDone1 = "Гото"_dt;
constexpr auto kCaptionDone2 = "во"_dt;
constexpr auto kCaptionInsert = "Вст."_dt;
constexpr auto kCaptionOff = "выкл"_dt;
constexpr auto kCaptionOn = "вкл."_dt;

const char* const kEditorLabels[5][kSoftKeyRows] = {
    {nullptr, kCaptionLeft1.c_str(), kCaptionLeft2.c_str(), nullptr, nullptr, nullptr},
    {nullptr, kCaptionRight1.c_str(), kCaptionRight2.c_str(), nullptr, nullptr, nullptr},
    {nullptr, kCaptionDone1.c_str(), kCaptionDone2.c_str(), nullptr, nullptr, nullptr},
    {nullptr, kCaptionInsert.c_str(), kCaptionOff.c_str(), nullptr, nullptr, nullptr},
    {nullptr, kCaptionInsert.c_str(), kCaptionOn.c_str(), nullptr, nullptr, nullptr},
};

// Cells 1-13 of the real-number set; cell 0 is never used.
constexpr char kFloatCharset[] = "z0123456789. -";

// Values of this magnitude and more open as 0.
constexpr float kLargestEditedValue = 10000000.0f;

float LoadFloat(const void* record, unsigned offset) {
    float v = 0.0f;
    if (record != nullptr) std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

void StoreFloat(void* record, unsigned offset, float v) {
    if (record != nullptr) std::memcpy(static_cast<uint8_t*>(record) + offset, &v, sizeof v);
}

}  // namespace

// ---------------------------------------------------------------------------
// CDialogItem

void CDialogItem::Attach(const DialogItemDesc* row, void* record) {
    row_ = row;
    record_ = record;
    value_ = 0;
    accepted_ = 0;
}

int CDialogItem::GetResult(bool& accepted) const {
    accepted = accepted_ != 0;
    return 0;
}

void CDialogItem::Store(const DialogItemDesc*, void*) {}

int CDialogItem::GetKeyCaption(int) const { return 0; }

void CDialogItem::DrawCursor(bool) {}

bool CDialogItem::Activate(const DialogItemDesc* row, void* record) {
    Attach(row, record);
    const bool editor = IsEditor();
    Draw(row, true, false, true, record);
    if (!editor) Press();
    return editor;
}

void CDialogItem::SetDrawColours(bool enabled, bool selected, bool editing) {
    const unsigned fore = !enabled ? 8u : (selected && !editing ? 6u : 15u);
    g_graphics.SetColours(fore, editing ? 1u : 0u);
}

SoftKeyLabel GetEditorKeyLabel(int caption) {
    if (caption < 1 || caption > 5) return nullptr;
    return kEditorLabels[caption - 1];
}

// ---------------------------------------------------------------------------
// CFloat

uint8_t CFloat::CellChar(uint8_t cell) {
    return cell >= 1 && cell <= kCellMinus ? static_cast<uint8_t>(kFloatCharset[cell]) : static_cast<uint8_t>(' ');
}

uint8_t CFloat::CharToCell(uint8_t character) {
    for (uint8_t cell = 1; cell <= kCellMinus; ++cell)
        if (static_cast<uint8_t>(kFloatCharset[cell]) == character) return cell;
    return kCellBlank;
}

void CFloat::Attach(const DialogItemDesc* row, void* record) {
    CDialogItem::Attach(row, record);
    count_ = row != nullptr ? std::min<int>(row->count, kMaxCells) : 0;
    cursor_ = 0;
    column_ = 0;
    std::fill(std::begin(cells_), std::end(cells_), kCellBlank);
    if (row == nullptr) return;

    float value = LoadFloat(record, row->valueOffset);
    if (!std::isfinite(value) || std::fabs(value) > kLargestEditedValue) value = 0.0f;
    int point = 0;
    bool negative = false;
    const char* digits = g_graphics.FormatFloat(value, count_, point, negative);
    const std::size_t digitCount = std::strlen(digits);

    int i = 0;
    auto put = [&](uint8_t cell) {
        if (i < count_) cells_[i++] = cell;
    };
    if (row->mask != 0) put(negative ? kCellMinus : kCellBlank);
    if (point <= 0) {
        put(1);
        put(kCellPoint);
        for (int z = 0; z < -point; ++z) put(1);
    }
    std::size_t next = 0;
    int before = point;  // digits still to come before the point
    while (i < count_) {
        if (before == 0 && point > 0) {
            put(kCellPoint);
            before = -1;
            continue;
        }
        put(next < digitCount ? static_cast<uint8_t>(digits[next] - '0' + 1) : kCellBlank);
        ++next;
        if (before > 0) --before;
    }
}

int CFloat::TableColumns() const { return row_ != nullptr && row_->mask != 0 ? 13 : 12; }

int CFloat::TableTop() const {
    const int y = row_ != nullptr ? row_->GetY() : 0;
    // Rows low on the screen open the table above them.
    return y >= 441 ? y - 23 : y + 14;
}

void CFloat::DrawCell(int i, bool inverted) {
    if (row_ == nullptr || i < 0 || i >= count_) return;
    if (inverted) g_graphics.SetColours(0, 7);
    else g_graphics.SetColours(15, 1);
    g_graphics.PutCharAt(CellChar(cells_[i]), row_->GetX() + 8 * i, row_->GetY(), kFontMedium, false);
}

void CFloat::DrawTableCell(int c, bool inverted) {
    if (row_ == nullptr || c < 0 || c >= TableColumns()) return;
    if (inverted) g_graphics.SetColours(0, 7);
    else g_graphics.SetColours(7, 1);
    g_graphics.PutCharAt(CellChar(static_cast<uint8_t>(c + 1)), row_->GetX() + 4 + 8 * c, TableTop() + 3,
                         kFontMedium, false);
}

void CFloat::DrawText() {
    if (row_ == nullptr) return;
    g_graphics.SetCursor(row_->GetX(), row_->GetY());
    for (int i = 0; i < count_; ++i) g_graphics.PutChar(CellChar(cells_[i]), kFontMedium, false);
}

void CFloat::DrawTable() {
    if (row_ == nullptr || tableShown_) return;
    const int x = row_->GetX();
    const int top = TableTop();
    // The box is drawn without a caption band: it starts 14 rows lower.
    g_graphics.SaveUnder(x, top - 14, TableWidth(), 18 + 14, false);
    g_graphics.DrawCaptionBox(x, top - 14, TableWidth(), 18 + 14, nullptr, 7, 1, 0);
    for (int c = 0; c < TableColumns(); ++c) DrawTableCell(c, false);
    tableShown_ = 1;
}

void CFloat::EraseTable() {
    if (row_ == nullptr || !tableShown_) return;
    g_graphics.RestoreUnder(row_->GetX(), TableTop() - 14, TableWidth(), 18 + 14, false);
    tableShown_ = 0;
}

void CFloat::Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) {
    if (!editing) Attach(row, record);
    else row_ = row;
    SetDrawColours(enabled, selected, editing);
    DrawText();
    if (editing) {
        DrawTable();
        DrawCursor(true);
    }
}

void CFloat::DrawCursor(bool on) {
    DrawCell(cursor_, on);
    if (tableShown_) DrawTableCell(column_, on);
}

void CFloat::EnterSelected() {
    if (cursor_ < 0 || cursor_ >= count_) return;
    cells_[cursor_] = static_cast<uint8_t>(column_ + 1);
    DrawCell(cursor_, false);
    if (cursor_ < count_ - 1) ++cursor_;
}

int CFloat::OnKey(int key) {
    if (key == 0) return kItemKeyUsed;
    DrawCursor(false);
    switch (key) {
    case 1:  // MENU: nothing is stored
        accepted_ = 0;
        EraseTable();
        return kItemFinished;
    case 11:  // done: stored when ENTER was pressed since the editor opened
        EraseTable();
        return kItemFinished;
    case 2: column_ = static_cast<int>(StepWrapped(column_, 1, 0, TableColumns() - 1)); break;
    case 6: column_ = static_cast<int>(StepWrapped(column_, 2, 0, TableColumns() - 1)); break;
    case 3:
    case 4: break;  // the table has one row
    case 8:
        accepted_ = 1;
        EnterSelected();
        break;
    case 9:
        if (count_ > 0) cursor_ = static_cast<int>(StepWrapped(cursor_, 1, 0, count_ - 1));
        break;
    case 10:
        if (count_ > 0) cursor_ = static_cast<int>(StepWrapped(cursor_, 2, 0, count_ - 1));
        break;
    case 12: break;  // no insert mode
    default:
        DrawCursor(true);
        return key;
    }
    DrawCursor(true);
    return kItemKeyUsed;
}

void CFloat::Store(const DialogItemDesc* row, void* record) {
    SetStatus(g_configStatus, kConfigChanged);
    if (row == nullptr) return;
    char text[kMaxCells + 1] = {};
    for (int i = 0; i < count_; ++i) text[i] = static_cast<char>(CellChar(cells_[i]));
    StoreFloat(record, row->valueOffset, NarrowToFloat(ParseDecimal(text)));
}

int CFloat::GetKeyCaption(int i) const { return i >= 0 && i <= 2 ? i + 1 : 0; }
