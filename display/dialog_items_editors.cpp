// The editors with a character table: text, real number, hexadecimal and
// decimal 16-bit values, and the evaluated channels' formulas.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/config_records.h"
#include "core/flags.h"
#include "core/formula_compiler.h"
#include "core/formula_evaluator.h"
#include "core/state_reset.h"
#include "core/input_objects.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/dialog_items.h"
#include "display/graphics.h"
#include "core/parse_decimal.h"
#include "display/settings_categories.h"

// Keeps a fixed-length row of cells as a working copy of one settings field and edits it through a
// pop-up table of characters. Attach loads the record's bytes into the cells, OnKey changes cells
// and cursors, and nothing reaches the record until Store is called. OnKey is written once, in the
// text editor; the number and formula editors change its effect through the virtual table, cursor
// and entry methods it calls. A non-editing Draw attaches again and so replaces the cells, which
// is why other rows are drawn through a copy while an edit is open.
CEdit g_editItem;
CFloat g_floatItem;
CHexInt g_hexIntItem;
CInteger g_integerItem;
CFormula g_formulaItem;

namespace {

// A further global editor needs its own line in this list, or its cells and cursor outlive a
// reset.
const StateReset kStateReset([] {
    Renew(g_editItem);
    Renew(g_floatItem);
    Renew(g_hexIntItem);
    Renew(g_integerItem);
    Renew(g_formulaItem);
});

// Cells of the real-number, hexadecimal and decimal sets; cell 0 is never used.
constexpr char kFloatCharset[] = "z0123456789. -";
// The index in a set is the cell number, so digit d is cell d + 1: here A is cell 11, F is 16 and
// the blank is 17. In the decimal set the blank is cell 11. Table column c stands for cell c + 1.
constexpr char kHexCharset[] = "z0123456789ABCDEF ";
constexpr char kIntegerCharset[] = "z0123456789 ";

// Values of this magnitude and more open as 0.
constexpr float kLargestEditedValue = 10000000.0f;

// The text table: characters 32-190, 27 a row, the last row 24.
constexpr int kTextTableX = 105;
constexpr int kTextTableWidth = 224;
constexpr int kTextTableHeight = 80;
// Five full rows cover 32 to 166, so the last row starts at 32 + 27 * 5 = 167 and its 24 cells end
// at 190. These constants, the literal 24s and kLastTextCode have to change together.
constexpr int kTextTableColumns = 27;
constexpr int kTextTableRows = 6;
constexpr int kLastTextCode = 190;

// The formula table.
constexpr int kFormulaTableX = 106;
constexpr int kFormulaTableWidth = 232;
constexpr int kFormulaTableHeight = 92;

// The formula line marks tokens hidden on its left with code 197 of the
// device font (the right side takes the right scroll mark).
constexpr uint8_t kFormulaLeftMark = 197;

constexpr auto kFormulaValid = "Формула верна"_dt;
constexpr auto kFormulaInvalid = "Ошибка в формуле"_dt;
// The blank that ends the overwrite caption makes both captions seven characters long, so each one
// fully covers the other when the mode is toggled.
constexpr auto kInsertCaption = "Вставка"_dt;
constexpr auto kOverwriteCaption = "Замена "_dt;

// One buffer for all single-character tokens: a pointer to it shows the new character after the
// next such TokenName call, so two names can't be held at once.
char g_tokenName[2] = {};

// The four accessors copy bytes with memcpy because a row's value offset need not be aligned for
// the type. A null record reads as 0 and swallows a write, so the number editors need no null
// check of their own.
float LoadFloat(const void* record, unsigned offset) {
    float v = 0.0f;
    if (record != nullptr) std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

void StoreFloat(void* record, unsigned offset, float v) {
    if (record != nullptr) std::memcpy(static_cast<uint8_t*>(record) + offset, &v, sizeof v);
}

uint16_t LoadU16(const void* record, unsigned offset) {
    uint16_t v = 0;
    if (record != nullptr) std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

void StoreU16(void* record, unsigned offset, uint16_t v) {
    if (record != nullptr) std::memcpy(static_cast<uint8_t*>(record) + offset, &v, sizeof v);
}

// The number of the last cell, as the placeholder at index 0 is not counted: the decimal set has
// 12 characters and gives 11.
int CharsetCells(const char* set) { return static_cast<int>(std::strlen(set)) - 1; }

}  // namespace

// ---------------------------------------------------------------------------
// CEdit

uint8_t CEdit::TextTableChar(int row, int column) {
    // Row 5, column 23 gives 32 + 135 + 23 = 190, the last character; column 24 would give 191 and
    // comes back as a blank.
    const int code = 32 + kTextTableColumns * row + column;
    return code <= kLastTextCode ? static_cast<uint8_t>(code) : static_cast<uint8_t>(' ');
}

// Depends on the selected table row, so a caller that changes tableRow_ has to ask again before it
// limits column_.
int CEdit::GetTableColumns() const { return tableRow_ == kTextTableRows - 1 ? 24 : kTextTableColumns; }

// A null row gives zero cells, which turns the loops and cursor steps of the editors into no-ops.
// The row's count is cut to limit because buffer_ has a fixed size. tableShown_ is left alone, so
// binding does not take a visible table off the screen.
void CEdit::BindCells(const DialogItemDesc* row, void* record, int limit) {
    CDialogItem::Attach(row, record);
    count_ = row != nullptr ? std::min<int>(row->count, limit) : 0;
    cursor_ = 0;
    column_ = 0;
    tableRow_ = 0;
    // The table goes below the row while there is space, else above it: y = 356 gives 370, y = 357
    // gives 233.
    if (row != nullptr) tableTop_ = row->GetY() < 357 ? row->GetY() + 14 : row->GetY() - 124;
}

// Zero bytes in the record become blanks, so every cell shows a character; after a Store those
// bytes are blanks in the record as well. With a null record all cells are blank.
void CEdit::Attach(const DialogItemDesc* row, void* record) {
    BindCells(row, record, kBufferSize);
    const uint8_t* source = record != nullptr && row != nullptr ? static_cast<const uint8_t*>(record) + row->valueOffset
                                                                 : nullptr;
    for (int i = 0; i < count_; ++i) buffer_[i] = source != nullptr && source[i] != 0 ? source[i] : ' ';
}

void CEdit::Store(const DialogItemDesc* row, void* record) {
    SetStatus(g_configStatus, kConfigChanged);
    if (row == nullptr || record == nullptr) return;
    // Writes the whole field, with trailing blanks and no terminating zero.
    std::memcpy(static_cast<uint8_t*>(record) + row->valueOffset, buffer_, static_cast<size_t>(count_));
}

// Context keys 0 to 2 map to captions 1 to 3 (left, right, done); key 3 has none here, since
// ToggleInsert does nothing for plain text.
int CEdit::GetKeyCaption(int i) const { return i >= 0 && i <= 2 ? i + 1 : kCaptionNone; }

void CEdit::Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) {
    if (row == nullptr) return;
    SetDrawColours(enabled, selected, editing);
    // Only a non-editing draw reloads from the record. While editing, the typed cells and the
    // cursor must survive the redraw, so just the row pointer is set.
    if (!editing) Attach(row, record);
    else row_ = row;
    g_graphics.SetCursor(row->GetX(), row->GetY());
    DrawText(editing);
    // The cursor comes last because it repaints one cell of the text and one of the table in
    // inverted colours; drawing either afterwards would cover it.
    if (editing) {
        DrawTable();
        DrawCursor(true);
    }
}

void CEdit::DrawText(bool editing) {
    if (row_ == nullptr) return;
    g_graphics.SetCursor(row_->GetX(), row_->GetY());
    if (record_ == nullptr && !editing) {
        PutInvalidMark(std::max(count_, 1));
        return;
    }
    for (int i = 0; i < count_; ++i) g_graphics.PutChar(buffer_[i], kFontMedium, false);
}

// Repaints a single cell in place, 8 pixels per character from the row's x. An index outside the
// cells is ignored, so DrawCursor can call it for a row without cells.
void CEdit::DrawTextChar(int i, bool inverted) {
    if (row_ == nullptr || i < 0 || i >= count_) return;
    if (inverted) g_graphics.SetColours(0, 7);
    else g_graphics.SetColours(15, 1);
    g_graphics.PutCharAt(buffer_[i], row_->GetX() + 8 * i, row_->GetY(), kFontMedium, false);
}

void CEdit::DrawTable() {
    // The guard matters: a second SaveUnder would save the table itself as the background, and
    // EraseTable would then put the table back.
    if (row_ == nullptr || tableShown_) return;
    // Saved and framed without the caption band: from 14 rows below the given top.
    g_graphics.SaveUnder(kTextTableX, tableTop_ - 14, kTextTableWidth, kTextTableHeight + 14, false);
    g_graphics.DrawCaptionBox(kTextTableX, tableTop_ - 14, kTextTableWidth, kTextTableHeight + 14, nullptr, 7, 1, 0);
    g_graphics.SetColours(7, 1);
    for (int r = 0; r < kTextTableRows; ++r) {
        const int columns = r == kTextTableRows - 1 ? 24 : kTextTableColumns;
        for (int c = 0; c < columns; ++c)
            g_graphics.PutCharAt(TextTableChar(r, c), 107 + 8 * c, tableTop_ + 4 + 12 * r, kFontMedium, false);
    }
    tableShown_ = 1;
}

void CEdit::EraseTable() {
    if (!tableShown_) return;
    // The rectangle must equal the one DrawTable saved. Both derive it from tableTop_, which
    // changes only when a row is bound.
    g_graphics.RestoreUnder(kTextTableX, tableTop_ - 14, kTextTableWidth, kTextTableHeight + 14, false);
    tableShown_ = 0;
}

void CEdit::DrawCursor(bool on) {
    DrawTextChar(cursor_, on);
    if (!tableShown_) return;
    if (on) g_graphics.SetColours(0, 7);
    else g_graphics.SetColours(7, 1);
    g_graphics.PutCharAt(TextTableChar(tableRow_, column_), 107 + 8 * column_, tableTop_ + 4 + 12 * tableRow_,
                         kFontMedium, false);
}

// Steps between the first and last cell with wrap-around. With no cells the upper bound would be
// -1, hence the check.
void CEdit::MoveCursor(int direction) {
    if (count_ > 0) cursor_ = static_cast<int>(StepWrapped(cursor_, direction == 1 ? 1 : 2, 0, count_ - 1));
}

void CEdit::EnterSelected() {
    if (cursor_ < 0 || cursor_ >= count_) return;
    const int code = 32 + kTextTableColumns * tableRow_ + column_;
    if (code > kLastTextCode) return;
    buffer_[cursor_] = static_cast<uint8_t>(code);
    // OnKey painted the old character when it took the cursor off, and will paint only the new
    // cursor cell afterwards, so the changed cell has to be repainted before the cursor moves on.
    DrawTextChar(cursor_, false);
    // On the last cell the cursor stays, so further characters replace that cell.
    if (cursor_ < count_ - 1) ++cursor_;
}

// Each key runs the same way: cursor off, change the state, cursor on. The cursor has to come off
// first because DrawCursor finds the cells to repaint from the current positions; after a move it
// would leave the old ones inverted.
int CEdit::OnKey(int key) {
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
    case 2:
    case 6: {
        const int columns = GetTableColumns();
        // Left and right stay in the current table row and wrap there; they never change the row.
        if (columns > 0) column_ = static_cast<int32_t>(StepWrapped(column_, key == 2 ? 1 : 2, 0, columns - 1));
        break;
    }
    case 3:
    case 4: {
        const int rows = GetTableRows();
        // The number editors report 0 table rows, so up and down do nothing there but still count
        // as used.
        if (rows > 1) {
            tableRow_ = static_cast<int32_t>(StepWrapped(tableRow_, key == 3 ? 1 : 2, 0, rows - 1));
            // Runs after the row change because the limit is that of the new row: in the text
            // table, going from column 26 of row 0 to the last row moves the column to 23.
            column_ = std::min(column_, static_cast<int32_t>(GetTableColumns() - 1));
        }
        break;
    }
    case 8:
        // Set for each ENTER, whatever EnterSelected does with the cell, so deleting a formula
        // token counts as a change to store too.
        accepted_ = 1;
        EnterSelected();
        break;
    case 9: MoveCursor(1); break;
    case 10: MoveCursor(2); break;
    case 12: ToggleInsert(); break;
    default:
        // The cursor was already taken off, so it is put back before the key is handed to the
        // caller. Keys 0, 1 and 8 are handled above, so a returned key can't be mistaken for one
        // of the result codes.
        DrawCursor(true);
        return key;
    }
    DrawCursor(true);
    return kItemKeyUsed;
}

// ---------------------------------------------------------------------------
// CFloat

uint8_t CFloat::CellChar(uint8_t cell) {
    // Works on the real-number set whatever the item's class; CharOfCell is the one that follows
    // the item's own set.
    return cell >= 1 && cell <= kCellMinus ? static_cast<uint8_t>(kFloatCharset[cell]) : static_cast<uint8_t>(' ');
}

uint8_t CFloat::CharToCell(uint8_t character) {
    for (uint8_t cell = 1; cell <= kCellMinus; ++cell)
        if (static_cast<uint8_t>(kFloatCharset[cell]) == character) return cell;
    return kCellBlank;
}

const char* CFloat::GetCharset() const { return kFloatCharset; }

// The same cell number reads differently per class through the virtual GetCharset: cell 11 is the
// point for a real number, A in hexadecimal and the blank in decimal.
uint8_t CFloat::CharOfCell(uint8_t cell) const {
    const char* set = GetCharset();
    return cell >= 1 && cell <= CharsetCells(set) ? static_cast<uint8_t>(set[cell]) : static_cast<uint8_t>(' ');
}

// The search starts behind the placeholder and yields the index itself: 12, 17 or 11 for the real,
// hexadecimal and decimal sets.
uint8_t CFloat::BlankCell() const {
    const char* set = GetCharset();
    const char* blank = std::strchr(set + 1, ' ');
    return static_cast<uint8_t>(blank != nullptr ? blank - set : 0);
}

// For a real-number row a non-zero mask means that it has a sign cell. Minus is the last cell of
// the set, so leaving out column 13 is enough to make it impossible to pick.
int CFloat::GetTableColumns() const { return row_ != nullptr && row_->mask != 0 ? 13 : 12; }

void CFloat::Attach(const DialogItemDesc* row, void* record) {
    BindCells(row, record, kMaxCells);
    std::fill(buffer_, buffer_ + kMaxCells, kCellBlank);
    if (row == nullptr) return;

    float value = LoadFloat(record, row->valueOffset);
    // NaN and the infinities also open as 0, so the formatter is given finite numbers only.
    if (!std::isfinite(value) || std::fabs(value) > kLargestEditedValue) value = 0.0f;
    int point = 0;
    bool negative = false;
    const char* digits = g_graphics.FormatFloat(value, count_, point, negative);
    const std::size_t digitCount = std::strlen(digits);

    int i = 0;
    auto put = [&](uint8_t cell) {
        // Drops whatever does not fit, so the code below can emit sign, zeros and point without
        // checking the row's length.
        if (i < count_) buffer_[i++] = cell;
    };
    // The sign cell takes one of the row's cells, even when it is blank.
    if (row->mask != 0) put(negative ? kCellMinus : kCellBlank);
    if (point <= 0) {
        // With no digits before the point, a leading 0, the point and the missing zeros are
        // written first: digits "5" with point -1 give 0.05, which is cells 1, 11, 1, 6.
        put(1);
        put(kCellPoint);
        for (int z = 0; z < -point; ++z) put(1);
    }
    std::size_t next = 0;
    int before = point;  // digits still to come before the point
    while (i < count_) {
        // Digits "125" with point 1 in six cells give 1.25 and two blanks: cells 2, 11, 3, 6, 12,
        // 12. Setting before to -1 keeps the point from being written again, and the test on point
        // skips this when the point is already out.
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

// Top of the table's characters, 3 pixels inside the box: y = 440 gives 457, y = 441 gives 421.
// DrawTable and EraseTable subtract the 3 again to reach the box.
int CFloat::TableLineY() const {
    const int y = row_ != nullptr ? row_->GetY() : 0;
    // Rows low on the screen open the table above them.
    return (y >= 441 ? y - 23 : y + 14) + 3;
}

void CFloat::DrawText(bool editing) {
    if (row_ == nullptr) return;
    g_graphics.SetCursor(row_->GetX(), row_->GetY());
    if (record_ == nullptr && !editing) {
        PutInvalidMark(std::max(count_, 1));
        return;
    }
    for (int i = 0; i < count_; ++i) g_graphics.PutChar(CharOfCell(buffer_[i]), kFontMedium, false);
}

void CFloat::DrawTableCell(int c, bool inverted) {
    if (row_ == nullptr || c < 0 || c >= GetTableColumns()) return;
    if (inverted) g_graphics.SetColours(0, 7);
    else g_graphics.SetColours(7, 1);
    g_graphics.PutCharAt(CharOfCell(static_cast<uint8_t>(c + 1)), row_->GetX() + 4 + 8 * c, TableLineY(), kFontMedium,
                         false);
}

// The box is as wide as the set, 12 * 8 + 6 = 102 pixels or 110 with minus. Position and width
// come from row_, so the same row must still be bound when the table is erased.
void CFloat::DrawTable() {
    if (row_ == nullptr || tableShown_) return;
    const int x = row_->GetX();
    const int top = TableLineY() - 3;
    // The box is drawn without a caption band: it starts 14 rows lower.
    g_graphics.SaveUnder(x, top - 14, TableWidth(), 18 + 14, false);
    g_graphics.DrawCaptionBox(x, top - 14, TableWidth(), 18 + 14, nullptr, 7, 1, 0);
    for (int c = 0; c < GetTableColumns(); ++c) DrawTableCell(c, false);
    tableShown_ = 1;
}

void CFloat::EraseTable() {
    if (row_ == nullptr || !tableShown_) return;
    g_graphics.RestoreUnder(row_->GetX(), TableLineY() - 3 - 14, TableWidth(), 18 + 14, false);
    tableShown_ = 0;
}

// Replaces the text version because buffer_ holds cell numbers here, which have to go through the
// item's set before they can be drawn.
void CFloat::DrawCursor(bool on) {
    if (row_ != nullptr && cursor_ >= 0 && cursor_ < count_) {
        if (on) g_graphics.SetColours(0, 7);
        else g_graphics.SetColours(15, 1);
        g_graphics.PutCharAt(CharOfCell(buffer_[cursor_]), row_->GetX() + 8 * cursor_, row_->GetY(), kFontMedium,
                             false);
    }
    if (tableShown_) DrawTableCell(column_, on);
}

void CFloat::EnterSelected() {
    if (cursor_ < 0 || cursor_ >= count_) return;
    // Every selectable column is a valid cell, so unlike the text table this needs no upper check.
    buffer_[cursor_] = static_cast<uint8_t>(column_ + 1);
    DrawCursor(false);
    if (cursor_ < count_ - 1) ++cursor_;
}

void CFloat::Store(const DialogItemDesc* row, void* record) {
    SetStatus(g_configStatus, kConfigChanged);
    if (row == nullptr) return;
    // One element longer than the most cells and zeroed, so the text is terminated even with all
    // 32 cells in use.
    char text[kMaxCells + 1] = {};
    for (int i = 0; i < count_ && i < kMaxCells; ++i) text[i] = static_cast<char>(CellChar(buffer_[i]));
    StoreFloat(record, row->valueOffset, NarrowToFloat(ParseDecimal(text)));
}

void CFloat::LoadDigits(uint32_t value, unsigned base) {
    // Most significant first, right-aligned: a value wider than the cells
    // loses its high digits.
    for (int i = count_ - 1; i >= 0; --i) {
        // Unused high places become the digit 0, not blanks: 0x1A in four cells gives 001A, cells
        // 1, 1, 2, 11.
        buffer_[i] = static_cast<uint8_t>(value % base + 1);
        value /= base;
    }
}

// Blanks before the number are skipped and the first blank after it ends it, so " 12 5" reads as
// 12. Cells that are all blank read as 0.
uint32_t CFloat::ParseDigits(unsigned base) const {
    const uint8_t blank = BlankCell();
    int i = 0;
    while (i < count_ && buffer_[i] == blank) ++i;
    uint16_t value = 0;
    for (; i < count_; ++i) {
        const uint8_t cell = buffer_[i];
        // Digits occupy cells 1 to base, so a cell above base is not a digit of this base.
        if (cell == blank || cell < 1 || cell > base) break;
        // Keeps the low 16 bits at every step: typing 70000 in a decimal row gives 4464.
        value = static_cast<uint16_t>(value * base + (cell - 1u));
    }
    return value;
}

// ---------------------------------------------------------------------------
// CHexInt, CInteger

const char* CHexInt::GetCharset() const { return kHexCharset; }

// A null record loads as 0 and shows as zeros in every cell; DrawText then puts the invalid mark
// in their place unless the row is being edited.
void CHexInt::Attach(const DialogItemDesc* row, void* record) {
    BindCells(row, record, kMaxCells);
    if (row != nullptr) LoadDigits(LoadU16(record, row->valueOffset), 16);
}

void CHexInt::Store(const DialogItemDesc* row, void* record) {
    SetStatus(g_configStatus, kConfigChanged);
    if (row != nullptr) StoreU16(record, row->valueOffset, static_cast<uint16_t>(ParseDigits(16)));
}

const char* CInteger::GetCharset() const { return kIntegerCharset; }

void CInteger::Attach(const DialogItemDesc* row, void* record) {
    BindCells(row, record, kMaxCells);
    if (row != nullptr) LoadDigits(LoadU16(record, row->valueOffset), 10);
}

void CInteger::Store(const DialogItemDesc* row, void* record) {
    SetStatus(g_configStatus, kConfigChanged);
    if (row != nullptr) StoreU16(record, row->valueOffset, static_cast<uint16_t>(ParseDigits(10)));
}

// ---------------------------------------------------------------------------
// CFormula

const char* CFormula::TokenName(uint8_t token) {
    // The compiler's own names: functions padded to three characters.
    if (token < sizeof kFormulaTokens / sizeof kFormulaTokens[0]) return kFormulaTokens[token].name;
    // Everything outside the compiler's table and the digit-to-point range, such as the blank
    // token 52, shows as a blank.
    g_tokenName[0] = token >= kTokenDigit0 && token <= kTokenPoint ? kOperandChars[token - kTokenDigit0] : ' ';
    g_tokenName[1] = 0;
    return g_tokenName;
}

void CFormula::Attach(const DialogItemDesc* row, void* record) {
    CDialogItem::Attach(row, record);
    count_ = row != nullptr ? std::min<int>(row->count, kBufferSize) : 0;
    const uint8_t* field = record != nullptr && row != nullptr ? static_cast<const uint8_t*>(record) + row->valueOffset
                                                                : nullptr;
    // A length beyond the row's limit (a record from elsewhere) is cut to it.
    const int length = field != nullptr ? std::min<int>(field[0], count_) : 0;
    // Codes above 51 are replaced by the blank, so the cells hold only tokens that the table can
    // show.
    for (int i = 0; i < length; ++i) buffer_[i] = field[1 + i] > 51 ? kBlankToken : field[1 + i];
    tokenCount_ = static_cast<uint8_t>(length);
    // From here on there is at least one token, so the cursor has a cell to stand on even in an
    // empty formula or with a null record.
    if (tokenCount_ == 0) {
        buffer_[0] = kBlankToken;
        tokenCount_ = 1;
    }
    cursor_ = 0;
    column_ = 0;
    tableRow_ = 0;
    firstVisible_ = 0;
    insert_ = 0;
    cursorOffset_ = 0;
}

void CFormula::Store(const DialogItemDesc* row, void* record) {
    SetStatus(g_configStatus, kConfigChanged);
    if (row == nullptr || record == nullptr) return;
    uint8_t* field = static_cast<uint8_t*>(record) + row->valueOffset;
    // The field takes n + 1 bytes, length first. A blank left at the end by the cursor is a token
    // like the others and is counted and stored.
    const int n = std::min<int>(tokenCount_, count_);
    field[0] = static_cast<uint8_t>(n);
    std::memcpy(field + 1, buffer_, static_cast<size_t>(n));
}

int CFormula::GetKeyCaption(int i) const {
    if (i == 3) return insert_ ? kCaptionInsertOn : kCaptionInsertOff;
    return CEdit::GetKeyCaption(i);
}

// The first four rows hold 7 * 4 = 28 functions and the last one the 25 tokens from 28 to 52, so 7
// * row + column is the token code throughout.
int CFormula::GetTableColumns() const { return tableRow_ == 4 ? 25 : 7; }

// Pixel distance from the first visible token to token i, without the 8 pixels of the left mark.
// Widths differ, so it has to be summed: a function and a bracket before i give 24 + 8 = 32.
int CFormula::TokenX(int i) const {
    int x = 0;
    for (int k = firstVisible_; k < i && k < tokenCount_; ++k) x += TokenWidth(buffer_[k]);
    return x;
}

void CFormula::DrawLine(unsigned foreground, unsigned background) {
    if (row_ == nullptr) return;
    const int x0 = row_->GetX();
    const int y = row_->GetY();
    const int width = row_->width;
    g_graphics.SetColours(foreground, background);
    g_graphics.SetCursor(x0, y);
    g_graphics.PutChar(firstVisible_ > 0 ? kFormulaLeftMark : ' ', kFontMedium, false);
    int used = 0;
    int k = firstVisible_;
    for (; k < tokenCount_; ++k) {
        const int w = TokenWidth(buffer_[k]);
        if (8 + used + w > width - 12) break;
        g_graphics.PutString(TokenName(buffer_[k]), kFontMedium, false);
        used += w;
    }
    // Blanks out what a longer formula left behind up to the right mark.
    while (8 + used < width - 16) {
        g_graphics.PutChar(' ', kFontMedium, false);
        used += 8;
    }
    g_graphics.SetCursor(x0 + width - 16, y);
    g_graphics.PutChar(k < tokenCount_ ? kCodeRightScrollMark : ' ', kFontMedium, false);
}

void CFormula::DrawCheckLine(bool withInsertCaption) {
    if (row_ == nullptr) return;
    const int x = row_->GetX();
    const int y = row_->GetY();
    g_graphics.SetColours(15, 0);
    // Padded to the length of the longer message, so that the shorter one wipes out its rest.
    g_graphics.PutPaddedAt(CheckFormula() ? kFormulaValid.c_str() : kFormulaInvalid.c_str(),
                           static_cast<int>(kFormulaInvalid.size()), x + 360, y - 23, kFontMedium, false);
    if (withInsertCaption)
        g_graphics.PutStringAt(insert_ ? kInsertCaption.c_str() : kOverwriteCaption.c_str(), x + 173, y - 23,
                               kFontMedium);
}

void CFormula::DrawText(bool editing) {
    if (row_ == nullptr) return;
    DrawLine(15, editing ? 1u : 0u);
    DrawCheckLine(editing);
}

// For use while editing only, as it draws the editing background and the insert caption. It paints
// over the cursor, which OnKey draws again after the step.
void CFormula::RedrawText() {
    DrawLine(15, 1);
    DrawCheckLine(true);
}

void CFormula::Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) {
    if (row == nullptr) return;
    if (!editing) Attach(row, record);
    else row_ = row;
    if (record_ == nullptr && !editing) {
        SetDrawColours(enabled, selected, editing);
        g_graphics.SetCursor(row->GetX(), row->GetY());
        PutInvalidMark(3);
        return;
    }
    // The selected colour applies only outside editing, where no cursor shows which row is active.
    const unsigned fore = !enabled ? 8u : (selected && !editing ? 6u : 15u);
    DrawLine(fore, editing ? 1u : 0u);
    DrawCheckLine(editing);
    if (editing) {
        DrawTable();
        DrawCursor(true);
    }
}

void CFormula::DrawTokenCell(int r, int c, bool inverted) {
    if (inverted) g_graphics.SetColours(0, 7);
    else g_graphics.SetColours(7, 1);
    // Functions stand 32 pixels apart, the characters of the last row 9 pixels apart. Row 4,
    // column 24 is 28 + 24 = 52, the blank that deletes.
    const int t = 7 * r + c;
    if (r < 4) g_graphics.PutStringAt(TokenName(static_cast<uint8_t>(t)), 112 + 32 * c, 214 + 14 * r, kFontMedium);
    else g_graphics.PutStringAt(TokenName(static_cast<uint8_t>(t)), 112 + 9 * c, 270, kFontMedium);
}

void CFormula::DrawTable() {
    if (tableShown_) return;
    g_graphics.SaveUnder(kFormulaTableX, kTableTop - 14, kFormulaTableWidth, kFormulaTableHeight + 14, false);
    g_graphics.DrawCaptionBox(kFormulaTableX, kTableTop - 14, kFormulaTableWidth, kFormulaTableHeight + 14, nullptr, 7,
                              1, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 7; ++c) DrawTokenCell(r, c, false);
    for (int c = 0; c < 25; ++c) DrawTokenCell(4, c, false);
    tableShown_ = 1;
}

void CFormula::EraseTable() {
    if (tableShown_) {
        g_graphics.RestoreUnder(kFormulaTableX, kTableTop - 14, kFormulaTableWidth, kFormulaTableHeight + 14, false);
        tableShown_ = 0;
    }
    // The insert caption is drawn outside the saved rectangle and only while editing, so it is
    // cleared here separately, even if no table was up.
    if (row_ != nullptr) {
        const int x = row_->GetX();
        const int y = row_->GetY();
        g_graphics.FillRect(x + 173, y - 23, x + 267, y - 10, 0, true);
    }
}

void CFormula::DrawCursor(bool on) {
    if (row_ != nullptr && cursor_ >= firstVisible_ && cursor_ < tokenCount_) {
        if (on) g_graphics.SetColours(0, 7);
        else g_graphics.SetColours(15, 1);
        // cursorOffset_ is valid only after ScrollToCursor, so each change to the cursor or to the
        // tokens before it must be followed by that call. The 8 skips the left mark.
        g_graphics.PutStringAt(TokenName(buffer_[cursor_]), row_->GetX() + cursorOffset_ + 8, row_->GetY(),
                               kFontMedium);
    }
    if (tableShown_) DrawTokenCell(tableRow_, column_, on);
}

// Fills with blanks so that buffer_[cursor_] belongs to the formula after the cursor has moved
// past its end.
void CFormula::GrowToCursor() {
    while (tokenCount_ <= cursor_ && tokenCount_ < kBufferSize) buffer_[tokenCount_++] = kBlankToken;
}

bool CFormula::ScrollToCursor() {
    bool scrolled = false;
    if (cursor_ < firstVisible_) {
        firstVisible_ = static_cast<uint8_t>(cursor_);
        scrolled = true;
    }
    const int width = row_ != nullptr ? row_->width : 0;
    // Drops tokens from the left until the cursor token fits: with five functions, a 100-pixel
    // line and the cursor on the last, firstVisible_ goes from 0 to 2, where 8 + 48 + 24 = 80 is
    // within 88. It stops at the cursor token even if that alone is too wide.
    while (firstVisible_ < cursor_ && 8 + TokenX(cursor_) + TokenWidth(buffer_[cursor_]) > width - 12) {
        ++firstVisible_;
        scrolled = true;
    }
    cursorOffset_ = TokenX(cursor_);
    return scrolled;
}

void CFormula::MoveCursor(int direction) {
    if (direction == 1) {
        // The formula cursor stops at both ends instead of wrapping. To the right it may go one
        // past the last token unless that is a blank, so repeated presses append a single blank,
        // not a row of them.
        if (cursor_ > 0) --cursor_;
    } else if (cursor_ < count_ - 1 &&
               (cursor_ < tokenCount_ - 1 || buffer_[tokenCount_ - 1] != kBlankToken)) {
        ++cursor_;
    }
    GrowToCursor();
    if (ScrollToCursor()) RedrawText();
}

void CFormula::ToggleInsert() {
    insert_ = insert_ ? 0 : 1;
    RedrawText();
}

void CFormula::EnterSelected() {
    const int t = 7 * tableRow_ + column_;
    if (t < 0 || t >= kTokenCount) return;
    if (t < kBlankToken) {
        if (insert_) {
            // With no room to grow, the count stays and the shift below pushes the last token out.
            if (tokenCount_ < count_ - 1) ++tokenCount_;
            // Runs from the end backwards, so that each token is copied before its cell is
            // overwritten.
            for (int i = tokenCount_ - 1; i > cursor_; --i) buffer_[i] = buffer_[i - 1];
        }
        GrowToCursor();
        buffer_[cursor_] = static_cast<uint8_t>(t);
        if (cursor_ < count_ - 1) ++cursor_;
        // After a token typed at the end this adds the blank on which the cursor now stands.
        GrowToCursor();
    } else if (tokenCount_ > 1) {
        // The blank cell deletes the token at the cursor.
        for (int i = cursor_; i < tokenCount_ - 1; ++i) buffer_[i] = buffer_[i + 1];
        --tokenCount_;
        // Deleting the last token pulls the cursor back onto the one before it.
        if (cursor_ >= tokenCount_) cursor_ = tokenCount_ - 1;
    } else {
        // The only token is blanked instead of removed, which keeps the count at 1 or more.
        buffer_[0] = kBlankToken;
    }
    // The result is not needed because the line is redrawn anyway, but the call also updates
    // cursorOffset_ for the cursor that OnKey draws next.
    ScrollToCursor();
    RedrawText();
}

bool CFormula::CheckFormula() {
    // The last check stands while the tokens are unchanged: a redraw outside
    // a key step must not run the evaluator beside a scan pass.
    if (checkedCount_ == tokenCount_ && std::memcmp(checkedTokens_, buffer_, tokenCount_) == 0) return checkValid_ != 0;
    CFormulaCompiler compiler;
    bool valid = false;
    // Compiling comes first, as the evaluator works on the generated code. The computed value is
    // dropped; only the error result counts.
    if (compiler.Compile(buffer_, tokenCount_)) {
        double value = 0.0;
        valid = EvaluateFormula(compiler.GetCode(), compiler.GetCodeLength(), value, true) != kFormulaError;
    }
    std::memcpy(checkedTokens_, buffer_, tokenCount_);
    // The initial 0xFF can't match a token count, which stays at 200 or below, so the first call
    // does a real check.
    checkedCount_ = tokenCount_;
    checkValid_ = valid ? 1 : 0;
    return valid;
}

// ---------------------------------------------------------------------------
// Drawing other rows while an item edits

void CEdit::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    // Each class repeats this override because the template copies the static type of *this:
    // through an inherited version, a number editor would be copied as a plain CEdit and draw its
    // cell numbers as characters.
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}

void CFloat::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}

void CHexInt::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}

void CInteger::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}

void CFormula::DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    dialog_item_detail::DrawThroughCopy(*this, row, enabled, selected, record);
}
