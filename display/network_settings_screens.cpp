/*
 * Builds the row tables of three settings screens at compile time and gives each screen the
 * methods that serve them. A table starts as a list of drafts, is laid out, framed and labelled by
 * constexpr steps, checked by static_assert and wrapped in a RowTable, which GetItem reads. A row
 * carries a byte offset and bits; GetItemData and GetItemDataSize supply the block which that
 * offset counts from, so tables and methods must agree row by row. Row numbers are plain
 * positions, repeated in conditions, frames, data ranges and type lists, so inserting or removing
 * a row shifts everything after it.
 */
#include "display/network_settings_screens.h"

#include <array>

#include "core/clocks.h"
#include "core/config_records.h"
#include "core/startup.h"
#include "core/status_bytes.h"
#include "display/channel_settings_rows.h"
#include "display/char_table.h"
#include "display/graphics.h"
#include "display/settings_places.h"

namespace {

// ---------------------------------------------------------------------------
// Display forms and buttons

// Network value: five times the value, 0 as the word for none.
bool ShowFiveTimes(uint8_t* value, const uint8_t*) {
    // The one roller using this form has four bits and stops at 15, so the shown number runs from
    // 5 to 75 and fits three digits; a stored 3 reads as 15.
    if (*value == 0) g_graphics.PutString("нет"_st, kFontMedium, false);
    else g_graphics.PutNumber3(*value * 5, kFontMedium);
    return false;
}

// Callback of the button in row 183. The configuration is marked as changed first and committed
// second.
void TakeDetectedModules(void*) {
    SetStatus(g_configStatus, kConfigChanged);
    CommitModuleConfig();
}

// ---------------------------------------------------------------------------
// Menus

constexpr const char* kInterfaceTexts[] = {"тип 1"_st, "тип 2"_st};
// In menus without a converter the position of a text is the stored value, so texts may be added
// at the end but not reordered without changing the meaning of saved settings.
constexpr MenuOptions kInterfaceMenu{kInterfaceTexts};
constexpr const char* kByteOrderTexts[] = {"0-1-2-3"_st, "2-3-0-1"_st};
constexpr MenuOptions kByteOrderMenu{kByteOrderTexts};
constexpr const char* kProtocolTexts[] = {"собств."_st, "MODBUS"_st};
constexpr MenuOptions kProtocolMenu{kProtocolTexts};
constexpr const char* kSpeedTexts[] = {"  2400"_st, "  4800"_st, "  9600"_st, " 19200"_st,
                                       " 38400"_st, " 57600"_st, "115200"_st};
// Values 0-6, held in a four-bit field; 9600 is stored as 2 and 115200 as 6. The values 7-15 that
// the field could also hold have no text here.
constexpr MenuOptions kSpeedMenu{kSpeedTexts};
constexpr const char* kParityTexts[] = {"нет"_st, "чёт"_st, "нечёт"_st};
// Values 0-2 in a two-bit field, for none, even and odd; the fourth value of the field has no
// text.
constexpr MenuOptions kParityMenu{kParityTexts};
constexpr const char* kStopBitTexts[] = {"1"_st, "2"_st};
constexpr MenuOptions kStopBitMenu{kStopBitTexts};
// Module types by stored code 0-4, 6-15, 44, 48 (code 5 is no module type).
constexpr const char* kModuleTypeTexts[] = {"нет"_st, "01"_st, "02"_st, "03"_st, "04"_st, "06"_st,
                                            "07"_st,  "08"_st, "09"_st, "10"_st, "11"_st, "12"_st,
                                            "13"_st,  "14"_st, "15"_st, "44"_st, "48"_st};
// The stored codes have gaps, so ConvertModuleType translates between code and text position. Code
// 6 is at position 5 and code 44 at position 15; the text list and the converter have to change
// together.
constexpr MenuOptions kModuleTypeMenu{ConvertModuleType, kModuleTypeTexts};
constexpr const char* kFittedTexts[] = {"нет"_st, "есть"_st};
constexpr MenuOptions kFittedMenu{kFittedTexts};
constexpr const char* kOptionTexts[] = {"0"_st, "1"_st, "2"_st, "3"_st, "4"_st, "5"_st, "6"_st};
constexpr MenuOptions kOptionMenu{kOptionTexts};

// ---------------------------------------------------------------------------
// CProgNetScr rows

constexpr int kLeft = 32;
constexpr int kLeftValue = 192;
constexpr int kRight = 338;
constexpr int kRightValue = 498;
constexpr int Y(int line) { return PlaceY(line); }

// Positions of the two protocol menus in kNetWritten. Other rows name them as their control row,
// so both constants must follow when rows are inserted before them.
constexpr int kPort2Row = 112;
constexpr int kPort1Row = 10;

// Speed, parity and stop bits of a port (bits 1-7 of its byte), from a
// line, active while the port speaks MODBUS (row control).
constexpr auto PortRows(unsigned offset, int x, int valueX, int line, int control) {
    // Yields six rows, a caption and a menu for each of the three settings. Bit 0 is left out
    // because for port 1 the same byte keeps the protocol there: MODBUS (1), 9600 (2 in bits 1-4),
    // even parity (1 in bits 5-6) and two stop bits (1 in bit 7) together make 0xA5. The protocol
    // of port 2 is stored apart, in byte 50 of the common configuration.
    return std::to_array<RowDraft>({
        Hdr(x, "Скорость"_st, Y(line)),
        Menu(offset, Bits(1, 4), kSpeedMenu).On(control).At(valueX, Y(line)),
        Hdr(x, "Чётность"_st, Y(line + 1)),
        Menu(offset, Bits(5, 6), kParityMenu).On(control).At(valueX, Y(line + 1)),
        Hdr(x, "Стоп-биты"_st, Y(line + 2)),
        Menu(offset, Bit(7), kStopBitMenu).On(control).Act(kCommitRedraw).At(valueX, Y(line + 2)),
    });
}

// An IP address: rollers of three digits with the dots between them as
// static rows; from x.
constexpr RowDraft IpByte(unsigned offset, int x, int line) {
    // The offset counts from the block that GetItemData picks for the row, so offset 0 is the
    // device's own address in row 21 and the first byte of entry 0 in row 29. The number after the
    // stroke uses this roller too and therefore also runs to 255.
    return Roller(offset, kWholeByte, 255, ShowValue3, 3).At(x, Y(line));
}
constexpr RowDraft Dot(int x, int line) { return Hdr(x, "."_st, Y(line)); }

// Network entry e (rows from its label): the label, four address bytes with
// dots, a stroke and the entry's number. Entries 0-3 on the left, 4-7 on the
// right, line by line.
constexpr auto EntryRows(int e) {
    // Made for entries 0-7 only, the size of this list and of the two columns of four.
    constexpr const char* kNumbers[] = {"1:"_st, "2:"_st, "3:"_st, "4:"_st, "5:"_st, "6:"_st, "7:"_st, "8:"_st};
    const int line = 11 + e % 4;
    const int x = e < 4 ? kLeft : kRight;
    const unsigned o = 6u * static_cast<unsigned>(e);
    return std::to_array<RowDraft>({
        Hdr(x, kNumbers[e], Y(line)),
        IpByte(o, x + 24, line), Dot(x + 56, line),
        IpByte(o + 1, x + 64, line), Dot(x + 96, line),
        IpByte(o + 2, x + 104, line), Dot(x + 136, line),
        IpByte(o + 3, x + 144, line), Hdr(x + 176, "/"_st, Y(line)),
        IpByte(o + 4, x + 184, line),
    });
}

// A cell of the module table (cells 0-15, four to a line): its label and
// its menu on a byte from HardwareConfig byte 7.
constexpr auto ModuleCell(int cell, const char* label, unsigned offset, const MenuOptions& menu) {
    const int x = kLeft + 150 * (cell % 4);
    const int line = 19 + cell / 4;
    return std::to_array<RowDraft>({
        Hdr(x + 2, label, Y(line)),
        Menu(offset, Bits(0, 6), menu).Off(kPort2Row).At(x + 40, Y(line)),
    });
}

// The trailing numbers are the row positions that the rest of the code relies on. Boxes written as
// all zeros only reserve their place, since their size is known after the layout, and the
// NothingAt rows likewise occupy positions without showing anything. Byte 49 is shared by three
// settings, in bits 1, 3 and 4-7, so each row must keep to its own bits.
constexpr auto kNetWritten = JoinRows(
    std::to_array<RowDraft>({
        // Left column: the device and port 1 (lines 0-7)
        Hdr(kLeft, "Номер в сети"_st, Y(0)),                                      // 0
        Roller(0, Bits(0, 4), 30).At(kLeftValue, Y(0)),                          // 1
        Hdr(kLeft, "Сетевой интерфейс"_st, Y(1)),                                 // 2
        Menu(51, Bit(7), kInterfaceMenu).Act(kCommitRedraw).At(kLeftValue, Y(1)),  // 3
        Hdr(kLeft, "Порядок байтов"_st, Y(2)),                                    // 4
        Menu(49, Bit(3), kByteOrderMenu).At(kLeftValue, Y(2)),                   // 5
        Hdr(kLeft, "Порт 1"_st, Y(3) - 3),                                            // 6
        FixedBox(0, 0, 0, 0), FixedBox(0, 0, 0, 0),                                     // 7, 8: framed below
        Hdr(kLeft, "Протокол"_st, Y(4)),                                          // 9
        Menu(1, Bit(0), kProtocolMenu).Act(kCommitRedraw).At(kLeftValue, Y(4)),  // 10
    }),
    PortRows(1, kLeft, kLeftValue, 5, kPort1Row),                                 // 11-16
    std::to_array<RowDraft>({
        // IP addresses (lines 9-14)
        Hdr(kLeft, "Сеть Ethernet"_st, Y(9) - 4),                                     // 17
        FixedBox(0, 0, 0, 0), FixedBox(0, 0, 0, 0),                                     // 18, 19: framed below
        Hdr(kLeft, "Адрес прибора"_st, Y(10)),                                    // 20
        IpByte(0, kLeftValue, 10), Dot(kLeftValue + 32, 10),                     // 21, 22
        IpByte(1, kLeftValue + 40, 10), Dot(kLeftValue + 72, 10),                // 23, 24
        IpByte(2, kLeftValue + 80, 10), Dot(kLeftValue + 112, 10),               // 25, 26
        IpByte(3, kLeftValue + 120, 10),                                          // 27
    }),
    EntryRows(0), EntryRows(4), EntryRows(1), EntryRows(5),                       // 28-67
    EntryRows(2), EntryRows(6), EntryRows(3), EntryRows(7),                       // 68-107
    std::to_array<RowDraft>({
        NothingAt(kLeft, Y(15)),                                                  // 108
        // Right column: port 2 and the network options (lines 0-5)
        FixedBox(0, 0, 0, 0), FixedBox(0, 0, 0, 0),                                     // 109, 110: framed below
        Hdr(kRight, "Порт 2"_st, Y(0)),                                           // 111
        Menu(50, Bit(7), kProtocolMenu).Act(kCommitRedraw).At(kRightValue, Y(0)),  // 112
    }),
    PortRows(0, kRight, kRightValue, 1, kPort2Row),                               // 113-118
    std::to_array<RowDraft>({
        Hdr(kRight, "Опция сети"_st, Y(4)),                                       // 119
        Check(49, 1).Off(kPort2Row).At(kRightValue + 2, Y(4)),                   // 120
        Hdr(kRight, "Параметр сети"_st, Y(5)),                                    // 121
        Roller(49, Bits(4, 7), 15, ShowFiveTimes, 3).Off(kPort2Row).At(kRightValue, Y(5)),  // 122
        // I/O modules (lines 16-24)
        Hdr(kLeft, "Модули ввода-вывода"_st, Y(16) - 6),                              // 123
        FixedBox(0, 0, 0, 0), FixedBox(0, 0, 0, 0),                                     // 124, 125: framed below
        NothingAt(kLeft, Y(17)), NothingAt(kLeft, Y(17)),                         // 126, 127
        FixedBox(kLeft - 2, Y(19) - 3, 600, 4 * kPlacePitch + 2),                    // 128: the cells
        VRuleAt(kLeft + 148, Y(19) - 2, Y(23) - 2),                               // 129-131: between cells
        VRuleAt(kLeft + 298, Y(19) - 2, Y(23) - 2),
        VRuleAt(kLeft + 448, Y(19) - 2, Y(23) - 2),
        HRuleAt(kLeft - 2, kLeft + 598, Y(20) - 2),                               // 132-134: between lines
        HRuleAt(kLeft - 2, kLeft + 598, Y(21) - 2),
        HRuleAt(kLeft - 2, kLeft + 598, Y(22) - 2),
        VRuleAt(kLeft + 36, Y(19) - 2, Y(23) - 2),                                // 135-138: label | menu
        VRuleAt(kLeft + 186, Y(19) - 2, Y(23) - 2),
        VRuleAt(kLeft + 336, Y(19) - 2, Y(23) - 2),
        VRuleAt(kLeft + 486, Y(19) - 2, Y(23) - 2),
        Hdr(kLeft, "М - тип модуля"_st, Y(17)),                                   // 139
        Hdr(kLeft + 150, "Д - дискретный"_st, Y(17)),                             // 140
        Hdr(kLeft + 300, "О - опция модуля"_st, Y(17)),                           // 141
        NothingAt(kLeft, Y(18)), NothingAt(kLeft, Y(18)), NothingAt(kLeft, Y(18)),  // 142-144
        NothingAt(kLeft, Y(18)), NothingAt(kLeft, Y(18)),                         // 145, 146
        HRuleAt(kLeft - 2, kLeft + 598, Y(18) + 2),                               // 147
        FixedBox(kLeft - 4, Y(19) - 5, 604, 4 * kPlacePitch + 6),                    // 148
    }),
    ModuleCell(0, "М11"_st, 0, kModuleTypeMenu), ModuleCell(1, "Д21"_st, 5, kFittedMenu),      // 149-152
    ModuleCell(2, "О11"_st, 8, kOptionMenu), ModuleCell(3, "О14"_st, 11, kOptionMenu),         // 153-156
    ModuleCell(4, "М12"_st, 1, kModuleTypeMenu), ModuleCell(5, "Д22"_st, 6, kFittedMenu),      // 157-160
    ModuleCell(6, "О12"_st, 9, kOptionMenu), ModuleCell(7, "О15"_st, 12, kOptionMenu),         // 161-164
    ModuleCell(8, "М13"_st, 2, kModuleTypeMenu), ModuleCell(9, "Д23"_st, 7, kFittedMenu),      // 165-168
    ModuleCell(10, "О13"_st, 10, kOptionMenu), ModuleCell(11, "М14"_st, 3, kModuleTypeMenu),   // 169-172
    ModuleCell(12, "Д31"_st, 13, kFittedMenu), ModuleCell(13, "М15"_st, 4, kModuleTypeMenu),   // 173-176
    ModuleCell(14, "Д32"_st, 14, kFittedMenu), ModuleCell(15, "Д33"_st, 15, kFittedMenu),      // 177-180
    std::to_array<RowDraft>({
        FixedBox(0, 0, 0, 0),                                                        // 181: framed below
        Hdr(kLeft, "Принять найденные модули"_st, Y(24)),                         // 182
        Button(TakeDetectedModules).Off(kPort2Row).Act(kCommitEnterAgain).At(kLeft + 220, Y(24)),  // 183
    }));

// Layout comes first, because the frames are measured from rows that already have their places.
// The arguments of FrameRows are the box row, the first and last row it encloses and the margin;
// pairs with margins 3 and 5 give a double line.
constexpr auto kNetDrafts = [] {
    auto rows = LayOutRows<CProgNetScr::kRowCount>(kNetWritten, kSettingsLayout, -1);
    FrameRows(rows, 7, 9, 16, 3);
    FrameRows(rows, 8, 9, 16, 5);
    FrameRows(rows, 18, 20, 107, 3);
    FrameRows(rows, 19, 20, 107, 5);
    FrameRows(rows, 109, 111, 122, 3);
    FrameRows(rows, 110, 111, 122, 5);
    FrameRows(rows, 124, 139, 183, 3);
    FrameRows(rows, 125, 139, 183, 5);
    // The module frames reach past the table of cells, which is wider than
    // its texts.
    for (int b : {124, 125}) {
        // The left edge found by FrameRows stays and only the width is set, so that the right
        // edges fall at 636 and 638. The mask takes the position from the low 12 bits of xField
        // and leaves out the bits above it. A left edge of 28 would give the inner frame a width
        // of 608.
        DialogItemDesc& frame = rows[static_cast<std::size_t>(b)].row;
        frame.width = static_cast<uint16_t>((b == 124 ? 636 : 638) - (frame.xField & 0x0FFF));
    }
    FrameRows(rows, 181, 182, 183, 2);
    // The dots label nothing: an address is labelled by its first static.
    for (int f = 21; f <= 27; f += 2) LabelRows(rows, f, f, 20);
    // Here e counts blocks in table order, not network entries, as left and right entries
    // alternate: block 1, from row 38, belongs to entry 4. Each block is ten rows long, and its
    // first row becomes the label of the nine that follow.
    for (int e = 0; e < 8; ++e) {
        const int label = 28 + 10 * e;
        LabelRows(rows, label + 1, label + 9, label);
    }
    return rows;
}();
// Stops the build when the position of a static row changes. If it fails after an edit, the
// numbers in kPort1Row, kPort2Row, the frame and label calls and GetItemData need checking as
// well, not just this list.
static_assert(RowTypesAre(kNetDrafts, kRowStatic,
                          "0, 2, 4, 6, 9, 11, 13, 15, 17, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48,"
                          "50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 70, 72, 74, 76, 78, 80, 82, 84, 86, 88, 90, 92, 94,"
                          "96, 98, 100, 102, 104, 106, 108, 111, 113, 115, 117, 119, 121, 123, 126-127, 139-146,"
                          "149, 151, 153, 155, 157, 159, 161, 163, 165, 167, 169, 171, 173, 175, 177, 179, 182"));
static_assert(RowTypesAre(kNetDrafts, kRowBox, "7-8, 18-19, 109-110, 124-125, 128-138, 147-148, 181"));

// The finished table that CProgNetScr::GetItem reads its descriptions from.
const RowTable<CProgNetScr::kRowCount> kNetRows(kNetDrafts);

// ---------------------------------------------------------------------------
// CProgNetParScr rows: four columns of 16 entries

constexpr int kParColumn = 107;
// Offset of the channel field in the first column; further columns add kParColumn. Draw repeats
// the 19-pixel line pitch of ParY as a literal, so the printed numbers and the fields only stay
// level if both are changed together.
constexpr int kParValueX = 75;
constexpr int ParY(int j) { return 40 + 19 * j; }

// Marks the 64 rows that hold an entry: 11 single ones up to row 85, four in 87-90 and 49 in
// 92-140. Both the table below and GetEntryRow count through this test, which keeps their
// numbering the same.
constexpr bool IsParEntryRow(int r) {
    return r == 68 || r == 70 || r == 72 || r == 74 || r == 76 || r == 78 || r == 79 || r == 81 || r == 83 ||
           r == 84 || r == 85 || (r >= 87 && r <= 90) || (r >= 92 && r <= 140);
}

// Every position is first given either an entry or an empty row; the frames and texts then
// overwrite rows 0-14 and 91. That order matters, as the loop would otherwise wipe them, and none
// of these rows is an entry row.
constexpr auto kParDrafts = [] {
    std::array<RowDraft, CProgNetParScr::kRowCount> written{};
    int entry = 0;
    for (int r = 0; r < CProgNetParScr::kRowCount; ++r) {
        if (IsParEntryRow(r)) {
            const int c = entry / 16;
            const int j = entry % 16 + 1;
            written[static_cast<std::size_t>(r)] =
                Channel(2u * static_cast<unsigned>(entry), 2, true).At(kParValueX + kParColumn * c, ParY(j));
            ++entry;
        } else {
            written[static_cast<std::size_t>(r)] = NothingAt(40, ParY(17));
        }
    }
    // The frames: a column each, a rule under the captions and between the
    // number and the channel of every column, the outer frame and the title.
    for (int c = 0; c < 4; ++c) {
        const int x = 40 + kParColumn * c;
        written[static_cast<std::size_t>(c)] = FixedBox(x - 2, 20, kParColumn - 6, ParY(17) - 18);
        written[static_cast<std::size_t>(4 + c)] = VRuleAt(x + 30, 20, ParY(17) - 2);
    }
    written[8] = HRuleAt(38, 40 + 4 * kParColumn - 8, ParY(1) - 3);
    written[9] = FixedBox(34, 16, 4 * kParColumn + 2, ParY(17) - 10);
    written[10] = FixedBox(32, 14, 4 * kParColumn + 6, ParY(17) - 6);
    written[11] = Hdr(40, "Каналы, передаваемые в сеть"_st, ParY(18));
    written[12] = Hdr(40, "Номер - место в таблице обмена,"_st, ParY(19));
    written[13] = Hdr(40, "канал - вход или выход прибора"_st, ParY(19) + 14);
    written[14] = FixedBox(34, ParY(18) - 4, 280, 48);
    written[91] = HRuleAt(34, 40 + 4 * kParColumn - 4, ParY(17) + 2);
    auto rows = LayOutRows<CProgNetParScr::kRowCount>(written, kSettingsLayout, -1);
    // The label -1 stands for no label row: the captions and numbers of this page are painted by
    // Draw and are not rows that could be referred to.
    LabelRows(rows, 0, CProgNetParScr::kRowCount - 1, -1);
    return rows;
}();
// These three lists pin the positions of texts, boxes and channel fields. The channel list has to
// name the same rows as IsParEntryRow.
static_assert(RowTypesAre(kParDrafts, kRowStatic,
                          "11-13, 15-67, 69, 71, 73, 75, 77, 80, 82, 86"));
static_assert(RowTypesAre(kParDrafts, kRowBox, "0-10, 14, 91"));
static_assert(RowTypesAre(kParDrafts, kRowChannel,
                          "68, 70, 72, 74, 76, 78, 79, 81, 83, 84, 85, 87, 88, 89, 90, 92-140"));

const RowTable<CProgNetParScr::kRowCount> kParRows(kParDrafts);

// The two caption lines of each column, painted by CProgNetParScr::Draw: A stands over the
// numbers, B over the channel fields.
constexpr auto kParCaptionA1 = "№"_dt;
constexpr auto kParCaptionA2 = "  "_dt;
constexpr auto kParCaptionB1 = "Канал/"_dt;
constexpr auto kParCaptionB2 = "выход"_dt;

// ---------------------------------------------------------------------------
// CProgOuterChannelScr rows: one line of 24 pixels a channel

constexpr int ChannelY(int c) { return 62 + 24 * c; }

// The columns of a channel's line.
constexpr int kSourceX = 70;
constexpr int kNumberX = 108;
constexpr int kTagX = 146;
constexpr int kUnitX = 224;
constexpr int kKindX = 286;
constexpr int kNoRangeX = 346;
constexpr int kLowX = 362;
constexpr int kHighX = 424;
constexpr int kNoJournalX = 488;
constexpr int kNoSignalX = 508;

// The exchange sources 1-24 as the device names them: 1-7, 22-30 and the
// interfaces i1-i8.
constexpr const char* kSourceTexts[] = {
    "нет"_st, "1"_st,  "2"_st,  "3"_st,  "4"_st,  "5"_st,  "6"_st,  "7"_st,  "22"_st, "23"_st, "24"_st, "25"_st, "26"_st,
    "27"_st,  "28"_st, "29"_st, "30"_st, "i1"_st, "i2"_st, "i3"_st, "i4"_st, "i5"_st, "i6"_st, "i7"_st, "i8"_st};
// One text for none plus 24 sources. The position is the stored value: 1-7 read as themselves,
// 8-16 as 22-30 and 17-24 as i1-i8, so a stored 8 appears as 22.
static_assert(std::size(kSourceTexts) == 25);
constexpr MenuOptions kSourceMenu{kSourceTexts};
constexpr const char* kKindTexts[] = {"аналог"_st, "дискр."_st, "статус"_st};
// Stored as 0 analogue, 1 discrete, 2 status in bits 1-2 of the record's flag byte. Value 0 is the
// one that the limit fields depend on.
constexpr MenuOptions kKindMenu{kKindTexts};

// Rows 0-30 are the fixed page frame and captions; from row 31 each channel takes twelve rows. One
// table serves all pages, since only the data block behind it moves with the page.
constexpr auto kOuterDrafts = [] {
    std::array<RowDraft, CProgOuterChannelScr::kRowCount> written{};
    // The page frame: column rules, captions, the outer frame and the rules
    // under the captions.
    constexpr int kRuleX[9] = {66, 104, 142, 220, 282, 342, 358, 420, 484};
    // The rules end six pixels above the line that a seventeenth channel would have: ChannelY(16)
    // is 62 + 384 = 446, so they stop at 440.
    for (int i = 0; i < 9; ++i) written[static_cast<std::size_t>(i)] = VRuleAt(kRuleX[i], 30, ChannelY(16) - 6);
    const char* const kCaptions1[9] = {"Кан"_st, "Ист"_st, "Знач"_st, "Тег"_st, "Ед."_st,
                                       "Вид"_st, "Б"_st,   "Нижн."_st, "Верхн."_st};
    const int kCaptionX[9] = {36, kSourceX, kNumberX, kTagX, kUnitX, kKindX, kNoRangeX, kLowX, kHighX};
    for (int i = 0; i < 9; ++i) written[static_cast<std::size_t>(9 + i)] = Hdr(kCaptionX[i], kCaptions1[i], 32);
    written[18] = FixedBox(30, 28, 606, ChannelY(16) - 32);
    written[19] = FixedBox(28, 26, 610, ChannelY(16) - 28);
    const char* const kCaptions2[7] = {"№"_st, "ник"_st, "ение"_st, "Д"_st, "пред."_st, "пред."_st, "БЖ БС"_st};
    const int kCaption2X[7] = {36, kSourceX, kNumberX, kNoRangeX, kLowX, kHighX, kNoJournalX};
    for (int i = 0; i < 7; ++i) written[static_cast<std::size_t>(20 + i)] = Hdr(kCaption2X[i], kCaptions2[i], 46);
    written[27] = HRuleAt(30, 636, 58);
    written[28] = HRuleAt(30, 636, 60);
    written[29] = VRuleAt(kNoSignalX - 2, 30, ChannelY(16) - 6);
    written[30] = NothingAt(36, ChannelY(0));
    for (int c = 0; c < CProgOuterChannelScr::kChannelsPerPage; ++c) {
        // The source menu is the first row of a channel, so base doubles as the control row for
        // the channel's other fields, and base + 4 is the kind menu.
        const int base = CProgOuterChannelScr::kFirstChannelRow + CProgOuterChannelScr::kRowsPerChannel * c;
        // A record is 21 bytes: the tag in 0-8, unit 9, flags 10, source 11, number 12, lower
        // limit 13-16 and upper limit 17-20. The step must equal the size of ExternChannelConfig,
        // by which IsItemVisible indexes the same data. For channel 2 the offset is 42 and its
        // source is byte 53.
        const unsigned o = 21u * static_cast<unsigned>(c);
        const int y = ChannelY(c);
        // The order fixes each field's row number, and IsItemVisible counts on the unit being the
        // fourth. Source and kind both commit with a redraw because other rows depend on them: the
        // limits go with kind 0, analogue, and the range check box with the other kinds. The flag
        // byte is shared by four rows, using bits 0, 1-2, 3 and 4.
        const RowDraft rows[12] = {
            Menu(o + 11, kWholeByte, kSourceMenu, 8).Act(kCommitRedraw).At(kSourceX, y),
            Roller(o + 12, kWholeByte, 255).On(base).At(kNumberX, y),
            Text(o, 9).On(base).At(kTagX, y),
            Roller(o + 9, kWholeByte, 21, ShowUnitCode, kUnitCodeChars).On(base).At(kUnitX, y),
            Menu(o + 10, Bits(1, 2), kKindMenu).On(base).Act(kCommitRedraw).At(kKindX, y),
            Check(o + 10, 3).On(base + 4).At(kNoRangeX, y),
            Float(o + 13, 7, true).Off(base + 4).At(kLowX, y),
            Float(o + 17, 7, true).Off(base + 4).At(kHighX, y),
            Check(o + 10, 0).On(base).At(kNoJournalX, y),
            Check(o + 10, 4).On(base).At(kNoSignalX, y),
            NothingAt(36, y),
            HRuleAt(30, 636, y + 17),
        };
        for (int k = 0; k < 12; ++k) {
            const int r = base + k;
            // The last channel has one row fewer. Its base is 31 + 12 * 15 = 211, so its closing
            // rule would be row 222, past the end of the table; this test drops it, and the outer
            // frame closes the page instead.
            if (r < CProgOuterChannelScr::kRowCount) written[static_cast<std::size_t>(r)] = rows[k];
        }
    }
    auto rows = LayOutRows<CProgOuterChannelScr::kRowCount>(written, kSettingsLayout, -1);
    LabelRows(rows, 0, CProgOuterChannelScr::kRowCount - 1, -1);
    return rows;
}();
// The static rows from 41 on come every twelve rows, one per channel, at base + 10. The box list
// below ends at 210 because the last channel has no closing rule.
static_assert(RowTypesAre(kOuterDrafts, kRowStatic,
                          "9-17, 20-26, 30, 41, 53, 65, 77, 89, 101, 113, 125, 137, 149, 161, 173, 185, 197, 209, 221"));
static_assert(RowTypesAre(kOuterDrafts, kRowBox,
                          "0-8, 18-19, 27-29, 42, 54, 66, 78, 90, 102, 114, 126, 138, 150, 162, 174, 186, 198, 210"));

const RowTable<CProgOuterChannelScr::kRowCount> kOuterRows(kOuterDrafts);

// Page captions: channels 16p + 1 to 16p + 16.
constexpr auto kPageRow1 = "Стр."_dt;
constexpr std::array kPageNumbers = {" 1"_dt, " 2"_dt, " 3"_dt, " 4"_dt, " 5"_dt, " 6"_dt, " 7"_dt, " 8"_dt};
// Each label has its text in rows 1 and 2 and null in the others. The labels keep pointers into
// kPageRow1 and kPageNumbers, so those must remain objects that live as long as this table.
const std::array<std::array<const char*, kSoftKeyRows>, 8> kPageLabels = [] {
    std::array<std::array<const char*, kSoftKeyRows>, 8> labels{};
    for (std::size_t p = 0; p < labels.size(); ++p)
        labels[p] = {nullptr, kPageRow1.c_str(), kPageNumbers[p].c_str(), nullptr, nullptr, nullptr};
    return labels;
}();

}  // namespace

// Direction 0 turns a stored code into a position in kModuleTypeTexts, any other direction turns a
// position back into a code. Positions close the gaps between the codes, so 6-15 become 5-14,
// while 44 and 48 follow as 15 and 16. Code 5 and other codes without a text give 0xFF.
uint32_t ConvertModuleType(uint32_t value, int direction) {
    if (direction == 0) {
        if (value <= 4) return value;
        if (value >= 6 && value <= 15) return value - 1;
        if (value == 44) return 15;
        if (value == 48) return 16;
        return 0xFF;  // not a module type: shown as invalid
    }
    // The inverse of the mapping above: position 5 gives code 6, 14 gives 15, 15 gives 44, and
    // everything higher gives 48.
    if (value <= 4) return value;
    if (value <= 14) return value + 1;
    return value == 15 ? 44 : 48;
}

SoftKeyLabel GetNetworkPageLabel(int page) {
    // The mask keeps the index within the eight labels, so page 8 would wrap to the first. The
    // result points into the table and needs no release.
    return kPageLabels[static_cast<std::size_t>(page & 7)].data();
}

// ---------------------------------------------------------------------------
// CProgNetScr

const DialogItemDesc* CProgNetScr::GetItem(int row) { return kNetRows.Row(row); }

// Chooses the block by row range, and the offsets in kNetWritten count from it. Rows 114-118, the
// line settings of port 2, lie in g_channelExtras, although its protocol in row 112 is in the
// common configuration. From row 123 on, offset 0 means byte 7 of g_hardwareConfig. Captions
// inside a range get a block too, without using an offset.
void* CProgNetScr::GetItemData(int row) {
    if (row >= 21 && row <= 27) return g_deviceAddress;
    if (row >= 29 && row <= 107) return g_networkEntries;
    if (row >= 114 && row <= 118) return &g_channelExtras;
    if (row >= 123) return reinterpret_cast<uint8_t*>(&g_hardwareConfig) + 7;
    return &g_commonConfig;
}

// Uses the same ranges as GetItemData and must change with it, otherwise a row would be given the
// size of a different block. The last range is seven bytes short because its block starts at byte
// 7.
unsigned CProgNetScr::GetItemDataSize(int row) {
    if (row >= 21 && row <= 27) return sizeof g_deviceAddress;
    if (row >= 29 && row <= 107) return sizeof g_networkEntries;
    if (row >= 114 && row <= 118) return sizeof g_channelExtras;
    if (row >= 123) return sizeof g_hardwareConfig - 7;
    return sizeof g_commonConfig;
}

bool CProgNetScr::IsItemVisible(int row) {
    // The address rows disappear when no network is present; all other cases are left to the base
    // class.
    if (row >= kFirstIpRow && row <= kLastIpRow && !IsNetworkPresent()) return false;
    return CProgScreen::IsItemVisible(row);
}

// ---------------------------------------------------------------------------
// CProgNetParScr

int CProgNetParScr::GetEntryRow(int entry) {
    // Finds the row by counting entry rows from the top, as the positions are irregular: entry 0
    // is row 68, entry 15 is row 92 and entry 63 is row 140. A number outside 0-63 never matches
    // and gives -1.
    int e = 0;
    for (int r = 0; r < kRowCount; ++r) {
        if (!IsParEntryRow(r)) continue;
        if (e++ == entry) return r;
    }
    return -1;
}

const DialogItemDesc* CProgNetParScr::GetItem(int row) { return kParRows.Row(row); }

// One block serves the whole screen; the offset in each row, twice the entry number, selects the
// entry.
void* CProgNetParScr::GetItemData(int) { return g_networkParameters; }

unsigned CProgNetParScr::GetItemDataSize(int) { return sizeof g_networkParameters; }

void CProgNetParScr::Draw(bool full) {
    CProgScreen::Draw(full);
    g_graphics.SetColours(9, 0);
    for (int c = 0; c < 4; ++c) {
        const int dx = kParColumn * c;
        g_graphics.PutStringAt(kParCaptionA1.c_str(), 43 + dx, 23, kFontMedium);
        g_graphics.PutStringAt(kParCaptionA2.c_str(), 43 + dx, 39, kFontMedium);
        g_graphics.PutStringAt(kParCaptionB1.c_str(), 93 + dx, 23, kFontMedium);
        g_graphics.PutStringAt(kParCaptionB2.c_str(), 93 + dx, 39, kFontMedium);
        for (int j = 1; j <= 16; ++j) g_graphics.PutNumber2At(16 * c + j, 53 + dx, 40 + 19 * j, kFontMedium, false);
    }
}

// ---------------------------------------------------------------------------
// CProgOuterChannelScr

const DialogItemDesc* CProgOuterChannelScr::GetItem(int row) { return kOuterRows.Row(row); }

void* CProgOuterChannelScr::GetItemData(int) {
    // A page past the last has no records. It yields null here and size 0 in GetItemDataSize, and
    // IsItemVisible checks for that null before reading.
    if (GetPage() >= kPageCount) return nullptr;
    // Moves the start of the block to the page's first record, so the same row offsets work on
    // every page; page 3 starts at record 48.
    return &g_externConfigs[kChannelsPerPage * GetPage()];
}

unsigned CProgOuterChannelScr::GetItemDataSize(int) {
    return GetPage() < kPageCount ? kChannelsPerPage * sizeof(ExternChannelConfig) : 0u;
}

bool CProgOuterChannelScr::IsItemVisible(int row) {
    // Recovers the channel from the row number. Row 58 gives c = 27 / 12 = 2, and 31 + 3 + 24 = 58
    // confirms that it is that channel's unit field. This field is hidden for a status signal;
    // other rows go straight to the base class.
    const int c = (row - kFirstChannelRow) / kRowsPerChannel;
    if (row >= kFirstChannelRow && row < kRowCount && row == kFirstChannelRow + 3 + kRowsPerChannel * c) {
        const auto* record = static_cast<const ExternChannelConfig*>(GetItemData(row));
        if (record != nullptr && record[c].IsStatusSignal()) return false;
    }
    return CProgScreen::IsItemVisible(row);
}

// Paints the channel numbers, which run on across pages: the first line of page 2 shows 33. With i
// counted from 1, 38 + 24 * i equals ChannelY(i - 1), so both must change together. The mask
// limits the number to 128.
void CProgOuterChannelScr::Draw(bool full) {
    CProgScreen::Draw(full);
    g_graphics.SetColours(9, 0);
    for (int i = 1; i <= kChannelsPerPage; ++i)
        g_graphics.PutNumber3At(kChannelsPerPage * (GetPage() & 7) + i, 39, 38 + 24 * i, kFontMedium);
}

SoftKeyLabel CProgOuterChannelScr::GetSoftKeyLabel(int i) {
    // During editing the keys belong to the roll editor, so the page labels give way to its own.
    if (editing_) return CProgScrRoll::GetSoftKeyLabel(i);
    // Key 1 names the previous page and key 2 the next, wrapping at both ends. Adding kPageCount
    // before subtracting keeps the remainder from going negative on page 0, which leads to the
    // last page.
    if (i == 1) return GetNetworkPageLabel((GetPage() + kPageCount - 1) % kPageCount);
    if (i == 2) return GetNetworkPageLabel((GetPage() + 1) % kPageCount);
    return nullptr;
}
