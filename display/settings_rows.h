#pragma once
// Rows of the settings screens: the 22-byte row record, what its pointer
// field names, the functions that read and write a row's field, and the
// small language in which a screen writes its constant row table.
//
// A screen describes its rows as data, once (see display/settings_screen.h
// for the screen side):
//
//   constexpr RowDraft kWritten[] = {
//       Hdr(35, "Вход"_st),                            // 0: on the header line
//       Lbl("Канал включён"_st), Check(10, 5).Act(1),   // 1, 2
//       Lbl("Тег"_st),           Text(0, 9),            // 3, 4
//       Col(),                                          // next column, no row
//       Box(),                                          // 5: frames what follows
//       Lbl("Предел"_st),        Float(21, 7, true).On(2),
//   };
//   constexpr auto kDrafts = LayOutRows<7>(kWritten, kTwoColumns, 2);
//   const RowTable<7> kRows(kDrafts);                   // GetItem(i) = kRows.Row(i)
//
// Rows keep their numbers (access lists and controlling rows name them), so
// LayOutRows refuses, at compile time, a table written with other than N
// rows; RowTypesAre lets a table pin which of its rows are static texts or
// boxes (static_assert(RowTypesAre(kDrafts, kRowBox, "26-27, 37-38"))). Geometry comes from the layout: a label starts a line in the
// current column at the label position, the field after it goes to the
// value position of that line, a second field on the same line follows the
// first. .At(x, y) places a row where a screen gives a fixed place.
// Controlling rows and label rows are written 0-based here (the record
// keeps them 1-based); a label row is the nearest static row before a
// field, as the tables are written.
//
// The pointer field is 32 bits wide, so on this target it holds a handle:
// RowTable registers each row's text, option table or callback once, before
// main, and GetRowText and its siblings resolve the handle. A handle of the
// wrong kind (or none) resolves to null; every user checks.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "display/char_table.h"

#pragma pack(push, 1)
// One row of a settings screen.
struct DialogItemDesc {
    uint32_t type;           // row type code (DialogItemType)
    uint32_t pointer;        // handle of the text, option table or callback; 0 none
    uint16_t valueOffset;    // of the edited field in the row's record
    uint8_t mask;            // bit field, none flag or sign cell by type
    uint8_t count;           // length, cells, largest value, options + 1 or category by type
    uint16_t height;         // box height, drop-down rows; else 12
    uint16_t width;          // underline length and right edge of marks
    uint8_t labelRow;        // 1-based, 0 none
    uint8_t controllingRow;  // 1-based, 0 always active
    uint16_t xField;         // b0-11 x, b12-14 post-commit action, b15 polarity
    uint16_t y;

    int GetX() const { return xField & 0x0FFF; }
    int GetY() const { return y; }
};
#pragma pack(pop)
static_assert(sizeof(DialogItemDesc) == 22);

enum DialogItemType : uint32_t {
    kRowStatic = 0,
    kRowText = 1,
    kRowFloat = 2,
    kRowHex = 3,
    kRowDecimal = 4,
    kRowRoller = 5,
    kRowCheckBox = 6,
    kRowStatic7 = 7,
    kRowMenu = 8,
    kRowStatic9 = 9,
    kRowBox = 10,
    kRowFormula = 11,
    kRowChannel = 12,
    kRowButton = 13,
    kRowMemoChannel = 14,
    kRowMemoRoller = 15,
};

// Post-commit actions (x field bits 12-14).
enum PostCommitAction : int {
    kCommitNothing = 0,
    kCommitRedraw = 1,       // the screen is drawn again
    kCommitEnterAgain = 2,   // the mode enters its object again (a new screen, maybe of another class)
    kCommitRebuild = 3,      // the screen is built again in place, keeping its current row
};

// ---------------------------------------------------------------------------
// Callbacks named by rows

// Prints *value at the text cursor (font 1, current colours) in the row's
// own form; may put a permitted value into *value and then returns true.
// recordByte: the row's byte in the record (null when it has none).
using RollerDisplayFn = bool (*)(uint8_t* value, const uint8_t* recordByte);
// direction 0: stored value -> option index; 1: option index -> stored value.
using MenuConversionFn = uint32_t (*)(uint32_t value, int direction);
// mode 1: keep value as the current one; modes 0 and 1 print the current
// value at the text cursor; mode 2 only returns it. Always the current value.
using MemoValueFn = uint16_t (*)(uint16_t value, int mode);
using ButtonActionFn = void (*)(void* record);

// The options of a menu row: a conversion callback (null: the stored bit
// field is the option index) and the option texts in display codes.
struct MenuOptions {
    MenuConversionFn convert = nullptr;
    const char* const* texts = nullptr;
    uint8_t count = 0;

    constexpr MenuOptions() = default;
    template <std::size_t N>
    constexpr MenuOptions(MenuConversionFn c, const char* const (&t)[N])
        : convert(c), texts(t), count(static_cast<uint8_t>(N)) {}
    template <std::size_t N>
    constexpr explicit MenuOptions(const char* const (&t)[N]) : MenuOptions(nullptr, t) {}

    // Option text of a 0-based index; null outside the table.
    constexpr const char* Text(uint32_t index) const {
        return texts != nullptr && index < count ? texts[index] : nullptr;
    }
};

// A UTF-8 literal as a display text with static storage, for tables:
// "Канал"_st is a const char* in display codes.
template <auto Text>
inline constexpr auto kStaticDisplayText = Text;
template <display_text_detail::Utf8Literal S>
consteval const char* operator""_st() {
    return kStaticDisplayText<operator""_dt<S>()>.c_str();
}

// ---------------------------------------------------------------------------
// Row targets (what the pointer field names)

enum class RowTargetKind : uint8_t { kNone = 0, kText, kMenu, kRollerDisplay, kMemoValue, kButtonAction };

union RowTargetValue {
    const char* text;
    const MenuOptions* menu;
    RollerDisplayFn roller;
    MemoValueFn memo;
    ButtonActionFn button;
    constexpr RowTargetValue() : text(nullptr) {}
};

struct RowTarget {
    RowTargetKind kind = RowTargetKind::kNone;
    RowTargetValue value;
};

// Handle of a target (the same target gives the same handle); 0 for none or
// when the table of targets is full. Called while tables are built, before
// main.
uint32_t RegisterRowTarget(const RowTarget& target);
// Targets registered so far (tests).
unsigned GetRowTargetCount();

const char* GetRowText(const DialogItemDesc* row);
const MenuOptions* GetRowMenu(const DialogItemDesc* row);
RollerDisplayFn GetRowRollerDisplay(const DialogItemDesc* row);
MemoValueFn GetRowMemoValue(const DialogItemDesc* row);
ButtonActionFn GetRowButtonAction(const DialogItemDesc* row);

// ---------------------------------------------------------------------------
// Row value functions (the value byte is record[value offset]). A null row
// or record reads 0 and takes no write. Only SetMenuIndex marks the
// configuration changed.

uint8_t GetItemByte(const DialogItemDesc* row, const void* record);
void SetItemByte(const DialogItemDesc* row, void* record, uint8_t byte);
// The masked bits shifted down to bit 0; 0 for mask 0.
uint32_t GetItemBits(const DialogItemDesc* row, const void* record);
inline int GetItemX(const DialogItemDesc* row) { return row ? row->xField & 0x0FFF : 0; }
inline int GetPostCommitAction(const DialogItemDesc* row) { return row ? (row->xField >> 12) & 7 : 0; }
inline bool GetShowWhenOff(const DialogItemDesc* row) { return row && (row->xField & 0x8000) != 0; }
// Lowest set bit of a mask (0 for mask 0).
inline unsigned MaskShift(uint8_t mask) { return mask == 0 ? 0u : static_cast<unsigned>(std::countr_zero(mask)); }
// Whether a channel category stores its value in one byte (else 12 bits:
// the byte and the low nibble of the next).
constexpr bool IsByteCategory(unsigned category) {
    return category == 4 || category == 9 || category == 11 || category == 14;
}
uint32_t GetItemChannel(const DialogItemDesc* row, const void* record);
// The option index before the out-of-table rule: masked bits through the
// conversion callback.
uint32_t GetRawMenuIndex(const DialogItemDesc* row, const void* record);
// The same, an index not below count - 1 reading as 0.
uint32_t GetMenuIndex(const DialogItemDesc* row, const void* record);
// choice 1-based; marks the configuration changed.
void SetMenuIndex(const DialogItemDesc* row, void* record, int choice);

// Bytes of the record that the row's field covers from its value offset
// (0 for rows without a field).
unsigned GetRowFieldSize(const DialogItemDesc* row);

// ---------------------------------------------------------------------------
// Writing row tables

// Where a layout puts rows. Columns: label at x + 4, first field at
// x + 4 + 8 * labelChars; lines pitch pixels apart from top.
struct RowLayout {
    int columnX[3];
    int columnCount;
    int columnWidth;
    int top;
    int pitch;
    int labelChars;
    int bottom;  // the lowest pixel row a line may use
};

enum class RowRole : uint8_t { kField, kLabel, kHeading, kEmpty, kFixed, kBox, kColumn, kGap };

// A row as a table writes it.
struct RowDraft {
    DialogItemDesc row{};
    RowTarget target{};
    RowRole role = RowRole::kField;
    bool newLine = false;
    int controlRow = -1;     // 0-based; -1: the layout's default
    bool controlSet = false;  // the row says its controlling row itself

    constexpr RowDraft Act(int action) const {
        RowDraft d = *this;
        d.row.xField = static_cast<uint16_t>((d.row.xField & 0x8FFF) | ((action & 7) << 12));
        return d;
    }
    // Active only while row r's value is true (On) or false (Off).
    constexpr RowDraft On(int r) const { return Control(r, false); }
    constexpr RowDraft Off(int r) const { return Control(r, true); }
    // Always active, whatever the layout's default.
    constexpr RowDraft Free() const { return Control(-1, false); }
    // The field starts a line of its own at the value position.
    constexpr RowDraft Nl() const {
        RowDraft d = *this;
        d.newLine = true;
        return d;
    }
    constexpr RowDraft At(int x, int y) const {
        RowDraft d = *this;
        d.role = RowRole::kFixed;
        d.row.xField = static_cast<uint16_t>((d.row.xField & 0xF000) | (x & 0x0FFF));
        d.row.y = static_cast<uint16_t>(y);
        return d;
    }
    constexpr RowDraft Width(int w) const {
        RowDraft d = *this;
        d.row.width = static_cast<uint16_t>(w);
        return d;
    }

    // The row with its target's handle (registers the target).
    DialogItemDesc Finish() const;

private:
    constexpr RowDraft Control(int r, bool whenOff) const {
        RowDraft d = *this;
        d.controlRow = r;
        d.controlSet = true;
        d.row.xField = static_cast<uint16_t>(whenOff ? (d.row.xField | 0x8000) : (d.row.xField & 0x7FFF));
        return d;
    }
};

namespace row_detail {
// Texts of tables are never null. (No null test here: with the
// undefined-behaviour sanitizer the compiler does not fold one on the
// address of a literal's text.)
constexpr int TextLength(const char* s) {
    int n = 0;
    while (s[n] != 0) ++n;
    return n;
}
constexpr RowDraft Make(uint32_t type, unsigned offset, uint8_t mask, uint8_t count, int width) {
    RowDraft d;
    d.row.type = type;
    d.row.valueOffset = static_cast<uint16_t>(offset);
    d.row.mask = mask;
    d.row.count = count;
    d.row.height = 12;
    d.row.width = static_cast<uint16_t>(width);
    return d;
}
constexpr RowDraft WithText(RowDraft d, const char* text) {
    d.target.kind = RowTargetKind::kText;
    d.target.value.text = text;
    d.row.width = static_cast<uint16_t>(8 * TextLength(text));
    return d;
}
}  // namespace row_detail

// Bits lo..hi of a byte as a mask.
constexpr uint8_t Bits(int lo, int hi) { return static_cast<uint8_t>(((1u << (hi + 1)) - 1u) & ~((1u << lo) - 1u)); }
constexpr uint8_t Bit(int n) { return static_cast<uint8_t>(1u << n); }
inline constexpr uint8_t kWholeByte = 0xFF;

// Static texts.
constexpr RowDraft Lbl(const char* text) {  // the label of the next field, starting a line
    RowDraft d = row_detail::WithText(row_detail::Make(kRowStatic, 0, 0, 0, 0), text);
    d.role = RowRole::kLabel;
    return d;
}
constexpr RowDraft Head(const char* text) {  // a heading on a line of its own
    RowDraft d = Lbl(text);
    d.role = RowRole::kHeading;
    return d;
}
constexpr RowDraft Empty() {  // a static row that shows nothing and takes no line
    RowDraft d = row_detail::Make(kRowStatic, 0, 0, 0, 0);
    d.role = RowRole::kEmpty;
    return d;
}
constexpr RowDraft Hdr(int x, const char* text, int y = 24) { return Lbl(text).At(x, y); }
// A frame round the lines up to the next box or column; a second box right
// after the first frames them again 2 pixels inside.
constexpr RowDraft Box() {
    RowDraft d = row_detail::Make(kRowBox, 0, 0, 0, 0);
    d.role = RowRole::kBox;
    return d;
}
// Layout commands (no row).
constexpr RowDraft Col() {
    RowDraft d;
    d.role = RowRole::kColumn;
    return d;
}
constexpr RowDraft Gap() {
    RowDraft d;
    d.role = RowRole::kGap;
    return d;
}

// Fields.
constexpr RowDraft Check(unsigned offset, int bit) { return row_detail::Make(kRowCheckBox, offset, Bit(bit), 0, 10); }
constexpr RowDraft CheckMask(unsigned offset, uint8_t mask) { return row_detail::Make(kRowCheckBox, offset, mask, 0, 10); }
// Values 0..max, shown as value + 1.
constexpr RowDraft Roller(unsigned offset, uint8_t mask, int max) {
    return row_detail::Make(kRowRoller, offset, mask, static_cast<uint8_t>(max), 8 * ((max < 100 ? 2 : 3) + 1));
}
// Values 0..max, shown by a display callback in chars characters.
constexpr RowDraft Roller(unsigned offset, uint8_t mask, int max, RollerDisplayFn show, int chars) {
    RowDraft d = row_detail::Make(kRowRoller, offset, mask, static_cast<uint8_t>(max), 8 * (chars + 1));
    d.target.kind = RowTargetKind::kRollerDisplay;
    d.target.value.roller = show;
    return d;
}
// visibleRows: the drop-down's rows at most (also what decides whether it
// opens above the row); 0: one row an option, up to 8.
constexpr RowDraft Menu(unsigned offset, uint8_t mask, const MenuOptions& options, int visibleRows = 0) {
    int longest = 0;
    for (int i = 0; i < options.count; ++i) {
        const int n = row_detail::TextLength(options.texts[i]);
        if (n > longest) longest = n;
    }
    RowDraft d = row_detail::Make(kRowMenu, offset, mask, static_cast<uint8_t>(options.count + 1), 8 * (longest + 1));
    d.row.height = static_cast<uint16_t>(visibleRows > 0 ? visibleRows : (options.count < 8 ? options.count : 8));
    d.target.kind = RowTargetKind::kMenu;
    d.target.value.menu = &options;
    return d;
}
constexpr RowDraft Text(unsigned offset, int chars) {
    return row_detail::Make(kRowText, offset, 0, static_cast<uint8_t>(chars), 8 * chars);
}
constexpr RowDraft Float(unsigned offset, int cells, bool signCell) {
    return row_detail::Make(kRowFloat, offset, signCell ? 1 : 0, static_cast<uint8_t>(cells), 8 * cells);
}
constexpr RowDraft Hex(unsigned offset, int digits) {
    return row_detail::Make(kRowHex, offset, 0, static_cast<uint8_t>(digits), 8 * digits);
}
constexpr RowDraft Decimal(unsigned offset, int digits) {
    return row_detail::Make(kRowDecimal, offset, 0, static_cast<uint8_t>(digits), 8 * digits);
}
constexpr RowDraft Channel(unsigned offset, int category, bool acceptsNone) {
    return row_detail::Make(kRowChannel, offset, acceptsNone ? 1 : 0, static_cast<uint8_t>(category), 8 * 7);
}
constexpr RowDraft Formula(unsigned offset, int tokenLimit, int width) {
    return row_detail::Make(kRowFormula, offset, 0, static_cast<uint8_t>(tokenLimit), width);
}
constexpr RowDraft Button(ButtonActionFn action) {
    RowDraft d = row_detail::Make(kRowButton, 0, 0, 0, 16);
    d.target.kind = RowTargetKind::kButtonAction;
    d.target.value.button = action;
    return d;
}
constexpr RowDraft MemoChannel(MemoValueFn value, int category, bool acceptsNone) {
    RowDraft d = row_detail::Make(kRowMemoChannel, 0, acceptsNone ? 1 : 0, static_cast<uint8_t>(category), 8 * 7);
    d.target.kind = RowTargetKind::kMemoValue;
    d.target.value.memo = value;
    return d;
}
constexpr RowDraft MemoRoller(MemoValueFn value, int max, int chars = 3) {
    RowDraft d = row_detail::Make(kRowMemoRoller, 0, 0, static_cast<uint8_t>(max), 8 * (chars + 1));
    d.target.kind = RowTargetKind::kMemoValue;
    d.target.value.memo = value;
    return d;
}

namespace row_detail {
// Stops a constant evaluation: the message names what is wrong with a table.
inline void TableError(const char*) {}
}  // namespace row_detail

// Places the rows as written and fills in label and controlling rows. Every
// field without a controlling row of its own is controlled by defaultControl
// (0-based, -1 none), except that row itself.
template <std::size_t N>
constexpr std::array<RowDraft, N> LayOutRows(const RowDraft* written, std::size_t M, const RowLayout& layout,
                                             int defaultControl) {
    std::array<RowDraft, N> rows{};
    std::size_t n = 0;
    int column = 0;
    int y = layout.top;   // top of the next line
    int nextX = -1;       // x of the next field on the open line; -1: no line open
    int lineY = 0;        // top of the open line
    int lastStatic = -1;
    int openBox = -1;     // first box of the block being framed
    int boxCount = 0;
    int blockTop = -1;    // first and last line of the framed block
    int blockBottom = -1;

    const auto columnX = [&] { return layout.columnX[column]; };
    const auto valueX = [&] { return columnX() + 4 + 8 * layout.labelChars; };
    const auto newLine = [&] {
        lineY = y;
        y += layout.pitch;
        if (lineY + layout.pitch - 1 > layout.bottom) row_detail::TableError("a column runs past the screen");
        if (openBox >= 0) {
            if (blockTop < 0) blockTop = lineY;
            blockBottom = lineY + layout.pitch - 1;
        }
    };
    const auto closeBox = [&] {
        if (openBox < 0) return;
        const int top = (blockTop >= 0 ? blockTop : y) - 3 - 2 * (boxCount - 1);
        const int bottom = (blockTop >= 0 ? blockBottom : y) + 1 + 2 * (boxCount - 1);
        for (int b = 0; b < boxCount; ++b) {
            DialogItemDesc& box = rows[static_cast<std::size_t>(openBox + b)].row;
            box.xField = static_cast<uint16_t>(columnX() + 2 * b);
            box.y = static_cast<uint16_t>(top + 2 * b);
            box.width = static_cast<uint16_t>(layout.columnWidth - 4 * b);
            box.height = static_cast<uint16_t>(bottom - top - 4 * b);
        }
        y += 4 + 2 * (boxCount - 1);
        openBox = -1;
        boxCount = 0;
        blockTop = -1;
        blockBottom = -1;
        nextX = -1;
    };

    for (std::size_t i = 0; i < M; ++i) {
        const RowDraft& s = written[i];
        if (s.role == RowRole::kColumn) {
            closeBox();
            if (column + 1 >= layout.columnCount) row_detail::TableError("no column left");
            ++column;
            y = layout.top;
            nextX = -1;
            continue;
        }
        if (s.role == RowRole::kGap) {
            y += layout.pitch / 2;
            nextX = -1;
            continue;
        }
        if (n >= N) {
            row_detail::TableError("more rows than the table holds");
            break;
        }
        RowDraft d = s;
        const int number = static_cast<int>(n);
        const auto place = [&](int x, int top) {
            d.row.xField = static_cast<uint16_t>((d.row.xField & 0xF000) | (x & 0x0FFF));
            d.row.y = static_cast<uint16_t>(top);
        };
        switch (s.role) {
        case RowRole::kBox:
            if (openBox >= 0 && boxCount == 1 && openBox + 1 == number && blockTop < 0) {
                boxCount = 2;
                y += 2;
            } else {
                closeBox();
                openBox = number;
                boxCount = 1;
                y += 3;
            }
            nextX = -1;
            break;
        case RowRole::kLabel:
        case RowRole::kHeading:
            // A heading over a framed block ends the block before it.
            if (s.role == RowRole::kHeading && i + 1 < M && written[i + 1].role == RowRole::kBox) closeBox();
            if (s.role == RowRole::kLabel && row_detail::TextLength(s.target.value.text) > layout.labelChars - 1)
                row_detail::TableError("a label longer than the label column");
            newLine();
            place(columnX() + 4, lineY);
            nextX = s.role == RowRole::kLabel ? valueX() : -1;
            break;
        case RowRole::kEmpty:
            place(columnX() + 4, y);
            break;
        case RowRole::kFixed:
            break;
        default:  // a field
            if (nextX < 0 || s.newLine) {
                newLine();
                nextX = valueX();
            }
            place(nextX, lineY);
            nextX += d.row.width + 8;
            if (nextX - 8 > columnX() + layout.columnWidth) row_detail::TableError("a line runs past its column");
            break;
        }
        if (d.row.type == kRowStatic) {
            lastStatic = number;
        } else if (d.row.type != kRowBox) {
            if (lastStatic >= 0) d.row.labelRow = static_cast<uint8_t>(lastStatic + 1);
            int control = s.controlSet ? s.controlRow : defaultControl;
            if (control == number) control = -1;
            if (control >= static_cast<int>(N)) row_detail::TableError("a controlling row outside the table");
            d.row.controllingRow = static_cast<uint8_t>(control + 1);
        }
        rows[n++] = d;
    }
    closeBox();
    if (n != N) row_detail::TableError("fewer rows than the table holds");
    return rows;
}

template <std::size_t N, std::size_t M>
constexpr std::array<RowDraft, N> LayOutRows(const RowDraft (&written)[M], const RowLayout& layout, int defaultControl) {
    return LayOutRows<N>(written, M, layout, defaultControl);
}

template <std::size_t N, std::size_t M>
constexpr std::array<RowDraft, N> LayOutRows(const std::array<RowDraft, M>& written, const RowLayout& layout,
                                             int defaultControl) {
    return LayOutRows<N>(written.data(), M, layout, defaultControl);
}

// Pieces of a table as one: rows written once and shared by several tables
// (each piece a std::array, e.g. from std::to_array<RowDraft>({...}) or a
// function that writes a group of rows from the number of its first row).
template <std::size_t... N>
constexpr std::array<RowDraft, (N + ...)> JoinRows(const std::array<RowDraft, N>&... parts) {
    std::array<RowDraft, (N + ...)> out{};
    std::size_t n = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(n)), n += N), ...);
    return out;
}

namespace row_detail {
// Whether row r is named by a list such as "0-2, 4, 6, 43-44".
constexpr bool Listed(const char* list, int r) {
    int i = 0;
    while (list[i] != 0) {
        while (list[i] == ' ' || list[i] == ',') ++i;
        if (list[i] == 0) break;
        int lo = 0;
        while (list[i] >= '0' && list[i] <= '9') lo = 10 * lo + (list[i++] - '0');
        int hi = lo;
        if (list[i] == '-') {
            ++i;
            hi = 0;
            while (list[i] >= '0' && list[i] <= '9') hi = 10 * hi + (list[i++] - '0');
        }
        if (r >= lo && r <= hi) return true;
    }
    return false;
}
}  // namespace row_detail

// Whether exactly the rows of a list such as "0-2, 4, 6" have the type (a
// table's own check against the row numbers it was written from).
template <std::size_t N>
constexpr bool RowTypesAre(const std::array<RowDraft, N>& rows, uint32_t type, const char* list) {
    for (std::size_t i = 0; i < N; ++i) {
        if (row_detail::Listed(list, static_cast<int>(i)) != (rows[i].row.type == type)) return false;
    }
    return true;
}

// A table of rows with their handles, built before main.
template <std::size_t N>
class RowTable {
public:
    explicit RowTable(const std::array<RowDraft, N>& drafts) {
        for (std::size_t i = 0; i < N; ++i) rows_[i] = drafts[i].Finish();
    }
    const DialogItemDesc* Row(int i) const {
        return i >= 0 && static_cast<std::size_t>(i) < N ? &rows_[static_cast<std::size_t>(i)] : nullptr;
    }
    static constexpr int Count() { return static_cast<int>(N); }

private:
    DialogItemDesc rows_[N];
};
