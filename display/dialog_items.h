#pragma once
// Dialog items: the editors that draw and edit one row of a settings screen,
// one shared object per row type, bound to a row and its record while the
// row is drawn or edited. Operator screens use the real-number editor
// (g_floatItem) directly as a number editor.
//
// For now only the row record, the item base and the real-number editor are
// here; the text, integer and formula editors and the selectors join them
// with the settings screens.
#include <cstdint>

#include "display/show_mode.h"

#pragma pack(push, 1)
// One row of a settings screen.
struct DialogItemDesc {
    uint32_t type;           // row type code
    uint32_t pointer;        // text, option table or callback by type; 0 none
    uint16_t valueOffset;    // of the edited field in the row's record
    uint8_t mask;            // float editor: non-zero = a sign cell
    uint8_t count;           // float editor: character cells, the sign cell included
    uint16_t height;
    uint16_t width;          // selection underline length
    uint8_t labelRow;        // 1-based, 0 none
    uint8_t controllingRow;  // 1-based, 0 always active
    uint16_t xField;         // b0-11 x, b12-14 post-commit action, b15 polarity
    uint16_t y;

    int GetX() const { return xField & 0x0FFF; }
    int GetY() const { return y; }
};
#pragma pack(pop)
static_assert(sizeof(DialogItemDesc) == 22);

// OnKey results besides a returned key.
inline constexpr int kItemKeyUsed = 0;
inline constexpr int kItemFinished = 1;
inline constexpr int kItemRedrawScreen = 8;

class CDialogItem {
public:
    // 0 key used, 1 finished, 8 redraw the whole screen, else the key, not used.
    virtual int OnKey(int key) { return key; }
    virtual void Attach(const DialogItemDesc* row, void* record);
    // Whether the user confirmed a value; always returns 0.
    virtual int GetResult(bool& accepted) const;
    virtual void Store(const DialogItemDesc* row, void* record);
    virtual bool IsMemo() const { return false; }
    // Caption number of context key i (0-3): 0 none, 1 cursor left,
    // 2 cursor right, 3 done, 4 insert off, 5 insert on.
    virtual int GetKeyCaption(int i) const;
    virtual void DrawCursor(bool on);
    virtual void Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) = 0;
    virtual bool IsEditor() const { return false; }
    virtual void Press() = 0;

    // Binds the item, draws it in editing state and presses an item that is
    // not an editor at once; returns whether it is an editor.
    bool Activate(const DialogItemDesc* row, void* record);
    static void SetDrawColours(bool enabled, bool selected, bool editing);

protected:
    CDialogItem() = default;
    ~CDialogItem() = default;

    const DialogItemDesc* row_ = nullptr;
    uint16_t value_ = 0;
    uint32_t accepted_ = 0;
    void* record_ = nullptr;
};

// The real-number editor: a 4-byte float at the row's value offset, typed
// cell by cell from a one-row table of digits, point, blank and minus.
class CFloat final : public CDialogItem {
public:
    static constexpr int kMaxCells = 32;
    // Cell codes: 1-10 the digits, 11 point, 12 blank, 13 minus.
    static constexpr uint8_t kCellPoint = 11;
    static constexpr uint8_t kCellBlank = 12;
    static constexpr uint8_t kCellMinus = 13;

    int OnKey(int key) override;
    void Attach(const DialogItemDesc* row, void* record) override;
    void Store(const DialogItemDesc* row, void* record) override;
    int GetKeyCaption(int i) const override;
    void DrawCursor(bool on) override;
    void Draw(const DialogItemDesc* row, bool enabled, bool selected, bool editing, void* record) override;
    bool IsEditor() const override { return true; }
    void Press() override {}

    // The character a cell shows; the cell of a character (12 for one not in
    // the set).
    static uint8_t CellChar(uint8_t cell);
    static uint8_t CharToCell(uint8_t character);

    int GetCellCount() const { return count_; }
    uint8_t GetCell(int i) const { return i >= 0 && i < count_ ? cells_[i] : 0; }
    int GetCursor() const { return cursor_; }
    int GetTableColumn() const { return column_; }
    bool IsTableShown() const { return tableShown_ != 0; }

private:
    int TableColumns() const;
    int TableTop() const;
    int TableWidth() const { return TableColumns() * 8 + 6; }
    void DrawText();
    void DrawTable();
    void EraseTable();
    void DrawCell(int i, bool inverted);
    void DrawTableCell(int c, bool inverted);
    void EnterSelected();

    uint8_t cells_[kMaxCells] = {};
    int count_ = 0;
    int cursor_ = 0;
    int column_ = 0;
    uint8_t tableShown_ = 0;
};

extern CFloat g_floatItem;

// The soft-key label of an editor's caption number (1-5); null for 0 and
// any other number.
SoftKeyLabel GetEditorKeyLabel(int caption);
