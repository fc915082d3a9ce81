/*
 * Paints the hardware status page: a left table of boards, I/O slots, modules and output modules,
 * a right table of network nodes, and below them the active alarm causes and operating conditions.
 * A full draw first lays down bands, labels and rules, then the changing cells; any other draw
 * rewrites only the changing cells. These cells therefore set their own colours and pad their text
 * to a fixed width, so that new text covers old without clearing. The hardware rows read the
 * working copy, and only the I/O slots are also compared with the stored configuration to get a
 * state and its colour.
 */
#include "views/device_state_screen.h"

#include <cstring>

#include "core/annunciator.h"
#include "core/config_image.h"
#include "core/config_records.h"
#include "core/general_settings.h"
#include "core/state_reset.h"
#include "core/status_bytes.h"
#include "display/char_table.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "display/menus.h"
#include "display/mode_factory.h"

// The index is the row in the right table, not the node number: entry 7 belongs to the row
// labelled 22, entry 16 to i1. Nonzero means present.
uint8_t g_networkNodePresent[kNetworkNodeCount];

namespace {

const StateReset kStateReset([] { Renew(g_networkNodePresent); });

// Both tables share this row count. On the left it is 4 boards + 4 slots + 11 modules + 5 output
// modules = 24, on the right 7 + 9 + 8 = 24, so a change to one group has to be balanced in both.
constexpr int kRows = 24;
constexpr int kRowHeight = 13;
constexpr int kTableTop = 51;
constexpr int kLeftX0 = 29, kLeftX1 = 347;
constexpr int kRightX0 = 369, kRightX1 = 638;
constexpr unsigned kRowEven = kColourWorkArea;
constexpr unsigned kRowOdd = 22;
constexpr unsigned kTextEmpty = 17;

// Rows of the hardware table.
constexpr int kFirstSlotRow = 4;
constexpr int kFirstModuleRow = 8;
constexpr int kFirstOutputModuleRow = 19;
constexpr int kModuleRows = 11;
constexpr int kOutputModuleRows = 5;

constexpr int kNameWidth = 20;    // characters from x 158 to the column line at 283
// At the six pixels per character that 30 characters between x 397 and 577 imply, nine characters
// take 54 pixels: 290 to 344 on the left and 581 to 635 on the right, both inside their tables.
constexpr int kStatusWidth = 9;
constexpr int kNodeWidth = 30;    // characters from x 397 to the column line at 577

// Status texts by position state (state 1 is never reached).
constexpr auto kState0 = "Норма"_dt;
constexpr auto kState1 = "Отказ"_dt;
constexpr auto kState2 = "Не тот"_dt;
constexpr auto kState3 = "Нет"_dt;
constexpr auto kState4 = "Пусто"_dt;
constexpr auto kState5 = "Лишний"_dt;
// Indexed directly by SlotState, as is kStateColours, so both arrays must keep the order of its
// enumerators. The pointers refer to the constants above, which have to stay at namespace scope.
const char* const kStateTexts[6] = {kState0.c_str(), kState1.c_str(), kState2.c_str(),
                                    kState3.c_str(), kState4.c_str(), kState5.c_str()};
constexpr unsigned kStateColours[6] = {kColourBlack, kColourRed, kColourRed, kColourRed, kTextEmpty, kColourRed};

// I/O slot types 0-6 (type 5, the current-input board, has its own texts).
constexpr auto kSlot0 = "нет модуля"_dt;
constexpr auto kSlot1 = "5 реле"_dt;
constexpr auto kSlot2 = "10 реле"_dt;
constexpr auto kSlot3 = "10 транзисторов"_dt;
constexpr auto kSlot4 = "8 ток. выходов"_dt;
constexpr auto kSlot6 = "10 симисторов"_dt;
// Entry 5 is null because DrawSlotRow returns for that type before it looks here; any other use of
// the table needs the same exception.
const char* const kSlotTypeNames[7] = {kSlot0.c_str(), kSlot1.c_str(), kSlot2.c_str(), kSlot3.c_str(),
                                       kSlot4.c_str(), nullptr,        kSlot6.c_str()};
constexpr auto kSlotPrefix = "Мод. "_dt;
constexpr auto kInputBoardCode = "ТВ"_dt;
constexpr auto kInputBoardName = "плата токовых входов"_dt;
constexpr auto kUnknownType = "неизвестный тип"_dt;

// Output modules by their type code 0-6 (the outputs they carry).
constexpr auto kOutputs0 = "нет модуля"_dt;
constexpr auto kOutputs5 = "5 выходов"_dt;
constexpr auto kOutputs10 = "10 выходов"_dt;
constexpr auto kOutputs12 = "12 выходов"_dt;
constexpr auto kOutputs15 = "15 выходов"_dt;
constexpr auto kOutputs20 = "20 выходов"_dt;
// The code is not a count and does not rise with it: codes 2 and 3 both mean 10 outputs, while 4,
// 5 and 6 mean 20, 15 and 12.
const char* const kOutputModuleNames[7] = {kOutputs0.c_str(),  kOutputs5.c_str(),  kOutputs10.c_str(),
                                           kOutputs10.c_str(), kOutputs20.c_str(), kOutputs15.c_str(),
                                           kOutputs12.c_str()};

constexpr auto kVersionPrefix = " версия "_dt;
constexpr auto kTitleLeft = "Оборудование"_dt;
constexpr auto kTitleRight = "Узлы сети"_dt;
constexpr auto kColumnPosition = "Поз."_dt;
constexpr auto kColumnNumber = "Ном"_dt;
constexpr auto kColumnType = "Тип"_dt;
constexpr auto kColumnName = "Наименование"_dt;
constexpr auto kColumnState = "Сост."_dt;
constexpr auto kColumnNode = "Описание"_dt;
constexpr auto kOutputBoardText = "ТВ"_dt;  // a current-output board at a position
constexpr auto kPrefixModules = "Мод."_dt;
constexpr auto kPrefixAnalog = "анал."_dt;
constexpr auto kPrefixInputs = "вход."_dt;
constexpr auto kPrefixDiscrete = "дискр"_dt;
constexpr auto kPrefixOutputs = "вых."_dt;
constexpr auto kNodeAbsent = "узел не подключён"_dt;
constexpr auto kAnnunciatorHeading = "Причины тревог:"_dt;
constexpr auto kAnnunciatorCaption = "Активны сейчас:"_dt;
constexpr auto kBlockingOff = "Блокировка запрещена"_dt;
constexpr auto kEnableOn = "Включены выходы разрешения"_dt;
constexpr auto kProgramRunning = "Выполняется программа"_dt;
constexpr auto kQuietOn = "Звук отключён"_dt;

// Two-digit position labels in row order: row 8 shows 11, row 13 shows 21 and row 18 shows 33.
constexpr uint8_t kModuleCodes[kModuleRows] = {11, 12, 13, 14, 15, 21, 22, 23, 31, 32, 33};
constexpr uint8_t kSlotDigits[4] = {1, 2, 5, 6};
constexpr uint8_t kUnknownModule = 255;

int RowY(int row) { return kTableTop + kRowHeight * row; }
unsigned RowColour(int row) { return row % 2 == 0 ? kRowEven : kRowOdd; }

void FillRows(int x0, int x1) {
    // Row 0 runs from y 51 to 63 and row 1 starts at 64, so adjoining bands neither overlap nor
    // leave a gap.
    for (int r = 0; r < kRows; ++r) g_graphics.FillRect(x0, RowY(r), x1, RowY(r) + 12, RowColour(r), true);
}

void PutDigitChar(unsigned digit) {
    // Values above 9 become an asterisk, which keeps the field one character wide whatever the
    // configuration holds.
    g_graphics.PutChar(digit <= 9 ? static_cast<uint8_t>('0' + digit) : static_cast<uint8_t>('*'), kFontSmall,
                       false);
}

// The name part of a type text: what follows its two-character code.
const char* TypeName(const char* text) {
    // Texts without a name part give an empty string. Otherwise the result points into the
    // caller's text after the code and its spaces, so it lives only as long as that text, which
    // must not be null.
    if (std::strlen(text) <= 2) return "";
    const char* name = text + 2;
    while (*name == ' ') ++name;
    return name;
}

// Row label texts at x 35 and 76 of the hardware table.
void DrawRowLabels(int row) {
    const int y = RowY(row) + 3;
    g_graphics.SetColours(kColourBlack, RowColour(row));
    if (row < kFirstSlotRow) {
        g_graphics.SetCursor(35, y);
        g_graphics.PutString("BX", kFontSmall, false);
        PutDigitChar(static_cast<unsigned>(row + 1));
        // Labels are painted only by a full draw, although this test reads the working copy. If
        // the board code crosses 81 later, the label changes at the next full draw, not with the
        // changing cells.
        const bool outputBoard = row == 2 && g_hardwareWorkingCopy.boardCodes[2] >= 81;
        if (outputBoard) g_graphics.PutStringAt(kOutputBoardText.c_str(), 76, y, kFontSmall);
        else g_graphics.PutNumber2At(row + 1, 76, y, kFontSmall, false);
    } else if (row < kFirstModuleRow) {
        const int slot = row - kFirstSlotRow;
        g_graphics.SetCursor(35, y);
        g_graphics.PutChar('B', kFontSmall, false);
        g_graphics.PutChar(144, kFontSmall, false);
        g_graphics.PutChar('X', kFontSmall, false);
        PutDigitChar(kSlotDigits[slot]);
        // The fourth slot with type 4, the current outputs, takes the same label as such a board
        // in row 2; otherwise the slots are labelled W1 to W4.
        if (slot == 3 && g_hardwareWorkingCopy.slotTypes[3] == 4) {
            g_graphics.PutStringAt(kOutputBoardText.c_str(), 76, y, kFontSmall);
        } else {
            g_graphics.PutCharAt('W', 76, y, kFontSmall, false);
            PutDigitChar(static_cast<unsigned>(slot + 1));
        }
    } else if (row < kFirstOutputModuleRow) {
        g_graphics.PutNumber2At(kModuleCodes[row - kFirstModuleRow], 76, y, kFontSmall, false);
    } else {
        g_graphics.PutCharAt('W', 76, y, kFontSmall, false);
        // Continues the W numbering of the slots: row 19 becomes W5 and row 23 becomes W9.
        PutDigitChar(static_cast<unsigned>(row - kFirstOutputModuleRow + 5));
    }

    const char* prefix = nullptr;
    // One group heading is spread over consecutive rows and read downwards, as in rows 8 to 10.
    // Row 20 is absent here because DrawStatic writes its word itself.
    switch (row) {
    case 8: case 13: case 19: prefix = kPrefixModules.c_str(); break;
    case 9: prefix = kPrefixAnalog.c_str(); break;
    case 10: prefix = kPrefixInputs.c_str(); break;
    case 14: prefix = kPrefixDiscrete.c_str(); break;
    default: break;
    }
    if (prefix != nullptr) g_graphics.PutStringAt(prefix, 29, y, kFontSmall);
}

// Node labels: 1-7, 22-30, then i1-i8.
void DrawNodeLabel(int row) {
    const int y = RowY(row) + 3;
    g_graphics.SetColours(kColourBlack, RowColour(row));
    if (row < 7) {
        // One digit each, unlike the two-digit board numbers on the left.
        g_graphics.SetCursor(371, y);
        PutDigitChar(static_cast<unsigned>(row + 1));
    } else if (row < 16) {
        // Row 7 gives 22 and row 15 gives 30; the next branch then starts at row 16 with i1.
        g_graphics.PutNumber2At(row + 15, 371, y, kFontSmall, false);
    } else {
        g_graphics.PutCharAt('i', 371, y, kFontSmall, false);
        PutDigitChar(static_cast<unsigned>(row - 15));
    }
}

// The dynamic cells of a hardware row: text from x, the name at 158 padded
// to its column, the status text at 290, in the state's colour.
void DrawName(int row, const char* prefix, const char* name, SlotState state) {
    const int y = RowY(row) + 2;
    g_graphics.SetColours(kStateColours[state], RowColour(row));
    g_graphics.SetCursor(158, y);
    int used = 0;
    if (prefix != nullptr) {
        const int n = static_cast<int>(std::strlen(prefix));
        g_graphics.PutString(prefix, kFontSmall, false);
        // The prefix uses up part of the 20-character field. The slot prefix has five characters,
        // which leaves 15, exactly the length of the transistor module's name. Counting with
        // strlen relies on display texts holding one byte per character.
        used = n;
    }
    g_graphics.PutPadded(name, kNameWidth - used, kFontSmall, false);
    g_graphics.PutPaddedAt(kStateTexts[state], kStatusWidth, 290, y, kFontSmall, false);
}

void DrawBoardRow(int row) {
    const unsigned code = GetBoardDisplayCode(g_hardwareWorkingCopy, static_cast<unsigned>(row));
    // A code outside the table and an empty table entry both end as null, so the one check on text
    // covers the two cases below.
    const char* text = code < kBoardTypeCount ? kBoardTypeTexts[code] : nullptr;
    g_graphics.SetColours(kColourBlack, RowColour(row));
    g_graphics.SetCursor(107, RowY(row) + 2);
    if (text != nullptr) g_graphics.PutCode2(text, kFontSmall);
    else g_graphics.PutString("??", kFontSmall, false);
    g_graphics.PutSpaces(1, kFontSmall);
    DrawName(row, nullptr, text != nullptr ? TypeName(text) : kUnknownType.c_str(), kSlotNormal);
}

void DrawSlotRow(int slot) {
    const int row = kFirstSlotRow + slot;
    const unsigned type = g_hardwareWorkingCopy.slotTypes[slot];
    // The type and name shown are those of the working copy; the state only says how they relate
    // to the stored configuration.
    const SlotState state = GetSlotState(slot);
    const int y = RowY(row) + 2;
    g_graphics.SetColours(kStateColours[state], RowColour(row));
    if (type == 5) {
        g_graphics.PutPaddedAt(kInputBoardCode.c_str(), 2, 112, y, kFontSmall, false);
        DrawName(row, nullptr, kInputBoardName.c_str(), state);
        return;
    }
    g_graphics.SetCursor(112, y);
    // Type 5 has its own letters and has already returned, so higher types move down by one to
    // close the gap: type 4 shows 4 and type 6 shows 5.
    PutDigitChar(type > 4 ? type - 1 : type);
    g_graphics.PutSpaces(1, kFontSmall);
    const char* name = type < 7 ? kSlotTypeNames[type] : kUnknownType.c_str();
    // Type 0 gets no prefix, so the text for an empty slot does not begin with the word for a
    // module.
    DrawName(row, type != 0 ? kSlotPrefix.c_str() : nullptr, name, state);
}

void DrawModuleRow(int position) {
    const int row = kFirstModuleRow + position;
    uint8_t code = GetModuleDisplayCode(g_hardwareWorkingCopy, static_cast<unsigned>(position));
    // Folding every out-of-range code into one value lets a single test guard the lookup in
    // kModuleTypeTexts below.
    if (code >= kModuleTypeCount) code = kUnknownModule;
    g_graphics.SetColours(kColourBlack, RowColour(row));
    g_graphics.SetCursor(100, RowY(row) + 2);
    if (code == kUnknownModule) {
        g_graphics.PutSpaces(8, kFontSmall);
        DrawName(row, nullptr, kUnknownType.c_str(), kSlotNormal);
        return;
    }
    const char* text = kModuleTypeTexts[code];
    g_graphics.PutCode2(text, kFontSmall);
    // Code and spaces together fill eight characters, 2 + 6 or 1 + 7, matching the eight spaces of
    // the unknown case. A shorter code thus leaves nothing of a longer one behind.
    g_graphics.PutSpaces(text[1] != ' ' ? 6 : 7, kFontSmall);
    DrawName(row, nullptr, TypeName(kModuleTypeTexts[code]), kSlotNormal);
}

void DrawOutputModuleRow(int k) {
    const int row = kFirstOutputModuleRow + k;
    // With modules bypassed, the stored option is ignored and the row reads as type 0, no module.
    const unsigned n = g_commonConfig.AreModulesBypassed() ? 0u : g_hardwareWorkingCopy.moduleOptions[k];
    g_graphics.SetColours(kColourBlack, RowColour(row));
    g_graphics.SetCursor(112, RowY(row) + 2);
    PutDigitChar(n);
    g_graphics.PutSpaces(1, kFontSmall);
    DrawName(row, nullptr, n < 7 ? kOutputModuleNames[n] : kUnknownType.c_str(), kSlotNormal);
}

void DrawNodeRow(int node) {
    const int y = RowY(node) + 2;
    g_graphics.SetColours(kColourBlack, RowColour(node));
    // Both branches address the same two fields with the same widths, so a node that appears or
    // drops out is handled by redrawing its row.
    if (g_networkNodePresent[node] != 0) {
        // The controller keeps no description of a node.
        g_graphics.PutPaddedAt(nullptr, kNodeWidth, 397, y, kFontSmall, false);
        g_graphics.PutPaddedAt(kStateTexts[kSlotNormal], kStatusWidth, 581, y, kFontSmall, false);
    } else {
        g_graphics.PutPaddedAt(kNodeAbsent.c_str(), kNodeWidth, 397, y, kFontSmall, false);
        g_graphics.PutPaddedAt(nullptr, kStatusWidth, 581, y, kFontSmall, false);
    }
}

void DrawAnnunciatorList() {
    const uint32_t active = g_annunciator.GetActive();
    int lines = 0;
    g_graphics.SetColours(kColourRed, kColourWorkArea);
    for (int bit = 0; bit < 8; ++bit) {
        if ((active & (1u << bit)) == 0) continue;
        // Active causes are packed without gaps: with bits 1 and 4 set, they stand at y 396 and
        // 406 and the area is cleared from 416. All eight bits fill up to 476, still above the
        // lower edge at 479.
        g_graphics.PutPaddedAt(GetAnnunciatorBitName(bit), 35, 377, 396 + 10 * lines, kFontSmall, false);
        ++lines;
    }
    g_graphics.FillRect(377, 396 + 10 * lines, 639, 479, kColourWorkArea, true);
    // The count and caption sit above the list but are written after it, because they depend on
    // the number of lines found. A count of zero is black.
    g_graphics.SetColours(lines > 0 ? kColourRed : kColourBlack, kColourWorkArea);
    g_graphics.PutNumber2At(lines, 533, 374, kFontSmall, false);
    g_graphics.SetColours(kColourRed, kColourWorkArea);
    g_graphics.PutPaddedAt(lines > 0 ? kAnnunciatorCaption.c_str() : nullptr, 20, 377, 384, kFontSmall, false);
}

void DrawConditions() {
    // One element for each of the four conditions below; another condition needs a larger array.
    const char* lines[4] = {};
    int n = 0;
    // The sense is reversed here: this line appears when blocking is off, while the other three
    // appear when their condition holds.
    if (!g_commonConfig.IsBlockingEnabled()) lines[n++] = kBlockingOff.c_str();
    if (display_state::CountActiveEnableOutputs() > 0) lines[n++] = kEnableOn.c_str();
    if (display_state::IsCycleProgramRunning()) lines[n++] = kProgramRunning.c_str();
    if (IsQuiet()) lines[n++] = kQuietOn.c_str();
    g_graphics.SetColours(kColourBlue, kColourWorkArea);
    // 28 characters of six pixels from x 29 reach x 197, the right edge of the rectangle that
    // clears the unused lines below.
    for (int i = 0; i < n; ++i) g_graphics.PutPaddedAt(lines[i], 28, 29, 396 + 10 * i, kFontSmall, false);
    g_graphics.FillRect(29, 396 + 10 * n, 197, 479, kColourWorkArea, true);
}

}  // namespace

SlotState GetSlotState(int slot) {
    // An index outside the four slots counts as normal instead of reading past the arrays.
    if (slot < 0 || slot > 3) return kSlotNormal;
    const uint8_t detected = g_hardwareWorkingCopy.slotTypes[slot];
    const uint8_t configured = g_hardwareConfig.slotTypes[slot];
    // Equal types are normal, or empty if both are 0. Otherwise, with the working copy's type
    // first, 0 against 3 is missing, 3 against 0 is not configured, and 1 against 2 is the wrong
    // module.
    if (detected == configured) return detected != 0 ? kSlotNormal : kSlotEmpty;
    if (detected == 0) return kSlotMissing;
    return configured == 0 ? kSlotNotConfigured : kSlotWrongModule;
}

void PutFirmwareVersion(bool wideMajor, int font) {
    // Writing goes on from the current cursor, which the caller must have placed. The narrow form
    // spends a single character on the major number and shows an asterisk above 9.
    if (wideMajor) g_graphics.PutNumber2(kImageFirmwareVersion[0], font, false);
    else g_graphics.PutChar(kImageFirmwareVersion[0] <= 9 ? static_cast<uint8_t>('0' + kImageFirmwareVersion[0]) : '*', font, false);
    g_graphics.PutChar('.', font, false);
    g_graphics.PutNumber2(kImageFirmwareVersion[1], font, false);
    g_graphics.PutChar('.', font, false);
    // The image header carries two version bytes; the build number is 0.
    g_graphics.PutNumber2(0, font, false);
}

const char* CStateMode::GetTitle() const { return GetModeTitle(kModeState); }

void CStateMode::Draw(bool full, bool clear) {
    if (clear) ClearArea();
    // DrawStatic prints its first texts without choosing colours and depends on this call. It also
    // has to run before DrawDynamic, because its row bands would paint over the cells.
    g_graphics.SetColours(kColourBlack, kColourWorkArea);
    if (full) DrawStatic();
    DrawDynamic();
}

void CStateMode::DrawStatic() {
    g_graphics.SetCursor(29, 11);
    g_graphics.PutDeviceCode(g_hardwareConfig, true, g_commonConfig.AreModulesBypassed(), kFontSmall);
    g_graphics.PutChar(' ', kFontSmall, false);
    g_graphics.PutChar('N', kFontSmall, false);
    for (int i = 0; i < 5; ++i) {
        const uint8_t c = static_cast<uint8_t>(g_deviceIdText[i]);
        // Zero bytes are printed as spaces, so the identifier always takes five characters and the
        // version text after it keeps its place.
        g_graphics.PutChar(c != 0 ? c : static_cast<uint8_t>(' '), kFontSmall, false);
    }
    g_graphics.PutString(kVersionPrefix.c_str(), kFontSmall, false);
    PutFirmwareVersion(false, kFontSmall);

    g_graphics.PutStringAt(kTitleLeft.c_str(), 29, 22, kFontSmall);
    g_graphics.PutStringAt(kTitleRight.c_str(), kRightX0, 22, kFontSmall);
    g_graphics.PutStringAt(kColumnPosition.c_str(), 31, 37, kFontSmall);
    g_graphics.PutStringAt(kColumnNumber.c_str(), 71, 37, kFontSmall);
    g_graphics.PutStringAt(kColumnType.c_str(), 101, 37, kFontSmall);
    g_graphics.PutStringAt(kColumnName.c_str(), 158, 37, kFontSmall);
    g_graphics.PutStringAt(kColumnState.c_str(), 290, 37, kFontSmall);
    g_graphics.PutStringAt("N", 375, 37, kFontSmall);
    g_graphics.PutStringAt(kColumnNode.c_str(), 397, 37, kFontSmall);
    g_graphics.PutStringAt(kColumnState.c_str(), 581, 37, kFontSmall);
    g_graphics.PutStringAt(kAnnunciatorHeading.c_str(), 377, 374, kFontSmall);

    // The bands must come before the labels and the column lines, which are drawn on top of them.
    FillRows(kLeftX0, kLeftX1);
    FillRows(kRightX0, kRightX1);
    for (int r = 0; r < kRows; ++r) {
        DrawRowLabels(r);
        DrawNodeLabel(r);
    }
    g_graphics.SetColours(kColourBlack, RowColour(20));
    // Row 20 starts at y 311, so this word lies two pixels below its top and continues the heading
    // begun in row 19.
    g_graphics.PutStringAt(kPrefixOutputs.c_str(), 29, 313, kFontSmall);

    for (int y : {32, 48, 369}) {
        g_graphics.DrawHLine(kLeftX0, 346, y, kColourBlack, true);
        g_graphics.DrawHLine(kRightX0, kRightX1, y, kColourBlack, true);
    }
    // The lines fill the height between the rules at y 32 and 369. Only a full draw paints them,
    // so a cell text that outgrew its column would damage a line until the next one.
    for (int x : {68, 97, 151, 283, 389, 577}) g_graphics.DrawVLine(x, 33, 368, kColourBlack, true);
}

// Each helper sets its own colours and positions, so the order of these calls is free. Node
// entries map straight to table rows, so their count must not exceed kRows or they would run into
// the lists below.
void CStateMode::DrawDynamic() {
    for (int r = 0; r < kFirstSlotRow; ++r) DrawBoardRow(r);
    for (int s = 0; s < 4; ++s) DrawSlotRow(s);
    for (int p = 0; p < kModuleRows; ++p) DrawModuleRow(p);
    for (int k = 0; k < kOutputModuleRows; ++k) DrawOutputModuleRow(k);
    for (int n = 0; n < kNetworkNodeCount; ++n) DrawNodeRow(n);
    DrawAnnunciatorList();
    DrawConditions();
}
