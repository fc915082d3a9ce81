#pragma once
// Dialog items: what draws and edits one row of a settings screen, one
// shared object per row type, bound to a row and its record while the row
// is drawn or edited (display/settings_screen.h drives them). Operator
// screens use the real-number editor g_floatItem directly as a number
// editor: they bind it to a scratch row of their own and a record that
// holds the value at the row's value offset.
//
// Editors (IsEditor true) take keys until OnKey returns 1; the accepted
// flag then says whether to Store. The other items act at once (Press).
// A record that is null (the row's field does not fit its record) draws
// the invalid mark and takes no store.
#include <cstdint>

#include "display/settings_rows.h"
#include "display/show_mode.h"

// OnKey results besides a returned key.
inline constexpr int kItemKeyUsed = 0;
inline constexpr int kItemFinished = 1;
inline constexpr int kItemRedrawScreen = 8;

// Caption numbers of GetKeyCaption.
enum EditorCaption : int {
    kCaptionNone = 0,
    kCaptionCursorLeft = 1,
    kCaptionCursorRight = 2,
    kCaptionDone = 3,
    kCaptionInsertOff = 4,
    kCaptionInsertOn = 5,
};

class CDialogItem {
public:
    // 0 key used, 1 finished, 8 redraw the whole screen, else the key, not used.
    virtual int OnKey(int key) { return key; }
    virtual void Attach(const DialogItemDesc* row, void* record);
    // Whether the user confirmed a value; always returns 0.
    virtual int GetResult(bool& accepted) const;
    virtual void Store(const DialogItemDesc* row, void* record);
    virtual bool IsMemo() const { return false; }
    // Caption number of context key i (0-3).
    virtual int GetKeyCaption(int i) const;
    virtual void DrawCursor(bool on);
    virtual void Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) = 0;
    virtual bool IsEditor() const { return false; }
    virtual void Press() = 0;
    // Draws row without touching this item's binding (an editor keeps its
    // state while other rows of its type are drawn).
    virtual void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) = 0;
    // The character-table editors; null for the other items.
    virtual class CEdit* AsEdit() { return nullptr; }

    // Binds the item, draws it in editing state and presses an item that is
    // not an editor at once; returns whether it is an editor.
    bool Activate(const DialogItemDesc* row, void* record);
    // Draw, not editing.
    void DrawRow(const DialogItemDesc* row, bool enabled, bool selected, void* record) {
        Draw(row, enabled, selected, false, record);
    }
    // The bound row drawn in editing state.
    void DrawEditing() { Draw(row_, true, false, true, record_); }
    static void SetDrawColours(bool enabled, bool selected, bool editing);

    const DialogItemDesc* GetRow() const { return row_; }
    void* GetRecord() const { return record_; }
    uint16_t GetValue() const { return value_; }

protected:
    CDialogItem() = default;
    // Virtual: the reset around every test renews each item through its own class.
    virtual ~CDialogItem() = default;

    const DialogItemDesc* row_ = nullptr;
    uint16_t value_ = 0;
    uint32_t accepted_ = 0;
    void* record_ = nullptr;
};

namespace dialog_item_detail {
// Draws through a copy, so the item's own binding stays as it was.
template <class T>
void DrawThroughCopy(const T& item, const DialogItemDesc* row, bool enabled, bool selected, void* record) {
    T copy(item);
    copy.DrawRow(row, enabled, selected, record);
}
}  // namespace dialog_item_detail

// ---------------------------------------------------------------------------
// Editors with a character table

// Fixed-length text (row type 1): count characters at the value offset,
// typed from a table of the characters 32-190.
class CEdit : public CDialogItem {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    CEdit* AsEdit() override { return this; }
    static constexpr int kBufferSize = 200;

    int OnKey(int key) override;
    void Attach(const DialogItemDesc* row, void* record) override;
    void Store(const DialogItemDesc* row, void* record) override;
    int GetKeyCaption(int i) const override;
    void DrawCursor(bool on) override;
    void Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) override;
    bool IsEditor() const override { return true; }
    void Press() override {}

    // direction 1 left, 2 right.
    virtual void MoveCursor(int direction);
    virtual void ToggleInsert() {}
    virtual int GetTableColumns() const;
    virtual int GetTableRows() const { return 6; }
    virtual void EnterSelected();
    virtual void EraseTable();
    virtual void DrawTable();
    virtual void DrawText(bool editing);

    int GetCellCount() const { return count_; }
    uint8_t GetCell(int i) const { return i >= 0 && i < count_ ? buffer_[i] : 0; }
    int GetCursor() const { return cursor_; }
    int GetTableColumn() const { return column_; }
    int GetTableRow() const { return tableRow_; }
    bool IsTableShown() const { return tableShown_ != 0; }
    int GetTableTop() const { return tableTop_; }
    // Forgets a table without restoring what it covered.
    void DropTable() { tableShown_ = 0; }

protected:
    // Binds the row with up to limit cells, cursor and table at their start.
    void BindCells(const DialogItemDesc* row, void* record, int limit);
    // The character of text table cell (row, column); blank beyond 190.
    static uint8_t TextTableChar(int row, int column);
    // Characters of the row at the row's y, before the table exists.
    void DrawTextChar(int i, bool inverted);

    uint8_t buffer_[kBufferSize] = {};
    int32_t column_ = 0;
    int32_t tableRow_ = 0;
    int32_t tableTop_ = 0;
    int count_ = 0;
    int cursor_ = 0;
    uint8_t tableShown_ = 0;
};

extern CEdit g_editItem;

// Real number (row type 2): a 4-byte float typed cell by cell from a
// one-row table of digits, point, blank and (with a sign cell) minus.
class CFloat : public CEdit {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    // Cells: 1-10 the digits, 11 point, 12 blank, 13 minus; 0 is never used.
    static constexpr uint8_t kCellPoint = 11;
    static constexpr uint8_t kCellBlank = 12;
    static constexpr uint8_t kCellMinus = 13;
    static constexpr int kMaxCells = 32;

    CFloat() = default;

    void Attach(const DialogItemDesc* row, void* record) override;
    void Store(const DialogItemDesc* row, void* record) override;
    void DrawCursor(bool on) override;
    int GetTableColumns() const override;
    int GetTableRows() const override { return 0; }
    void EnterSelected() override;
    void EraseTable() override;
    void DrawTable() override;
    void DrawText(bool editing) override;
    // The cell characters ("z" at cell 0).
    virtual const char* GetCharset() const;

    // The character a real-number cell shows; the cell of a character (12,
    // the blank, for one not in the set).
    static uint8_t CellChar(uint8_t cell);
    static uint8_t CharToCell(uint8_t character);
    // The character of a cell of this item's set.
    uint8_t CharOfCell(uint8_t cell) const;

protected:
    // Cells of the table; its text line's top.
    int TableLineY() const;
    int TableWidth() const { return GetTableColumns() * 8 + 6; }
    void DrawTableCell(int c, bool inverted);
    uint8_t BlankCell() const;
    void LoadDigits(uint32_t value, unsigned base);
    // The digits from the first non-blank cell up to the next blank.
    uint32_t ParseDigits(unsigned base) const;
};

// 16-bit values in hexadecimal digits (row type 3).
class CHexInt : public CFloat {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    void Attach(const DialogItemDesc* row, void* record) override;
    void Store(const DialogItemDesc* row, void* record) override;
    int GetTableColumns() const override { return 17; }
    const char* GetCharset() const override;
};

// 16-bit values in decimal digits (row type 4).
class CInteger : public CHexInt {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    void Attach(const DialogItemDesc* row, void* record) override;
    void Store(const DialogItemDesc* row, void* record) override;
    int GetTableColumns() const override { return 11; }
    const char* GetCharset() const override;
};

extern CFloat g_floatItem;
extern CHexInt g_hexIntItem;
extern CInteger g_integerItem;

// An evaluated channel's formula (row type 11): a length byte and token
// codes at the value offset, count = the token limit. Tokens 0-27 are the
// functions, 28-51 the characters of "()+-*/,0123456789IPBWKZ.", 52 blank.
class CFormula final : public CEdit {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    static constexpr uint8_t kBlankToken = 52;
    static constexpr int kFunctionTokens = 28;
    static constexpr int kTokenCount = 53;
    static constexpr int kTableTop = 208;

    void Attach(const DialogItemDesc* row, void* record) override;
    void Store(const DialogItemDesc* row, void* record) override;
    int GetKeyCaption(int i) const override;
    void DrawCursor(bool on) override;
    void Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) override;
    void MoveCursor(int direction) override;
    void ToggleInsert() override;
    int GetTableColumns() const override;
    int GetTableRows() const override { return 5; }
    void EnterSelected() override;
    void EraseTable() override;
    void DrawTable() override;
    void DrawText(bool editing) override;

    // The formula line with its insert caption.
    void RedrawText();
    // Whether the tokens compile and evaluate in check mode.
    bool CheckFormula();

    int GetTokenCount() const { return tokenCount_; }
    uint8_t GetToken(int i) const { return i >= 0 && i < tokenCount_ ? buffer_[i] : kBlankToken; }
    int GetFirstVisible() const { return firstVisible_; }
    bool IsInsertMode() const { return insert_ != 0; }

    // The name or character of a token (3 characters for a function).
    static const char* TokenName(uint8_t token);
    static int TokenWidth(uint8_t token) { return token < kFunctionTokens ? 24 : 8; }

private:
    void DrawLine(unsigned foreground, unsigned background);
    void DrawCheckLine(bool withInsertCaption);
    // Scrolls so the cursor token is inside the line; true when it scrolled.
    bool ScrollToCursor();
    void GrowToCursor();
    int TokenX(int i) const;
    void DrawTokenCell(int r, int c, bool inverted);

    int32_t cursorOffset_ = 0;
    uint8_t tokenCount_ = 0;
    uint8_t firstVisible_ = 0;
    uint8_t insert_ = 0;
    // The last check, kept for the draws outside a key step.
    uint8_t checkedTokens_[kBufferSize] = {};
    uint8_t checkedCount_ = 0xFF;
    uint8_t checkValid_ = 0;
};

extern CFormula g_formulaItem;

// ---------------------------------------------------------------------------
// Selectors and simple items

// Static text (row types 0, 7, 9 and above 15).
class CStatic : public CDialogItem {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    void Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) override;
    void Press() override {}
};

// A frame or line (row type 10).
class CBox final : public CStatic {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    void Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) override;
};

// Check box (row type 6): the masked bits toggled at once.
class CCheckBox final : public CDialogItem {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    void Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) override;
    void Press() override;
};

// Button (row type 13): runs the row's action at once.
class CButton final : public CDialogItem {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    void Attach(const DialogItemDesc* row, void* record) override;
    void Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) override;
    void Press() override;
};

// Menu row (row type 8): only draws; the screen opens the drop-down menu.
class CMenu final : public CDialogItem {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    void Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) override;
    void Press() override {}
};

// Roller (row type 5): a bit-field value 0..count stepped with the arrows.
class CRoller : public CDialogItem {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    int OnKey(int key) override;
    void Attach(const DialogItemDesc* row, void* record) override;
    void Store(const DialogItemDesc* row, void* record) override;
    void Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) override;
    bool IsEditor() const override { return true; }
    void Press() override {}

    // direction 1 down, 2 up; the OnKey result.
    virtual int Step(int direction);
    virtual void DrawValue(const DialogItemDesc* row, void* record);

protected:
    // The largest value the roller takes.
    virtual uint32_t GetMaximum() const;
};

// Channel selector (row type 12): a flat channel or object number stepped
// over the values the row's category accepts.
class CChannal : public CRoller {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    void Attach(const DialogItemDesc* row, void* record) override;
    void Store(const DialogItemDesc* row, void* record) override;
    int Step(int direction) override;
    void DrawValue(const DialogItemDesc* row, void* record) override;

    // The selectable values of the row's category, one more with none.
    void SetCategoryRange(const DialogItemDesc* row);
    uint16_t GetRange() const { return range_; }

protected:
    uint32_t GetMaximum() const override { return range_ > 0 ? range_ - 1u : 0u; }
    // Steps over the category's values; shared by the memo selector.
    void StepChannel(int direction);

    uint16_t range_ = 0;
};

// Channel selector whose value lives in the row's callback (row type 14).
class CMemoChan : public CChannal {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    void Attach(const DialogItemDesc* row, void* record) override;
    void Store(const DialogItemDesc*, void*) override {}
    bool IsMemo() const override { return true; }
    int Step(int direction) override;
    void Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) override;
};

// Roller whose value lives in the row's callback (row type 15).
class CMemoRoller final : public CMemoChan {
public:
    void DrawDetached(const DialogItemDesc* row, bool enabled, bool selected, void* record) override;
    int Step(int direction) override;

protected:
    uint32_t GetMaximum() const override;
};

extern CStatic g_staticItem;
extern CBox g_boxItem;
extern CCheckBox g_checkBoxItem;
extern CButton g_buttonItem;
extern CMenu g_menuItem;
extern CRoller g_rollerItem;
extern CChannal g_channalItem;
extern CMemoChan g_memoChanItem;
extern CMemoRoller g_memoRollerItem;

// The shared item of a row type.
CDialogItem* GetDialogItemForType(uint32_t type);

// The soft-key label of an editor's caption number (1-5); null for 0 and
// any other number.
SoftKeyLabel GetEditorKeyLabel(int caption);
