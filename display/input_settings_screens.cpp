/*
 * Builds the row tables behind the input channel settings screens and answers the screens'
 * questions about rows, records and access. Row groups are joined into drafts and laid out at
 * compile time, then held as constant tables that a screen's GetItem reads by row number. A row
 * names a byte and a mask; GetItemData and GetItemDataSize supply the record they apply to, either
 * the channel settings or, from a screen's first extra row on, the extra settings. Row numbers are
 * the shared key: controlling rows, access lists and the extra-row boundary refer to them, so
 * inserting a row means renumbering these together. The subtype menu comes last in the tables that
 * have it, so that an item count can leave it out.
 */
#include "display/input_settings_screens.h"

#include <array>

#include "core/config_records.h"
#include "core/general_settings.h"
#include "core/input_channels.h"
#include "core/status_bytes.h"
#include "display/channel_settings_rows.h"
#include "display/char_table.h"
#include "display/graphics.h"
#include "display/settings_categories.h"

namespace {

using namespace channel_rows;

// ---------------------------------------------------------------------------
// Texts

// Header line.
constexpr const char* kHeading = "Входной канал"_st;
constexpr const char* kTypeCaption = "Тип:"_st;

// Labels (at most 19 characters).
constexpr const char* kAsDiscrete = "Дискретный вход"_st;
constexpr const char* kSignal = "Сигнал"_st;
constexpr const char* kSensor = "Датчик"_st;
constexpr const char* kView = "Вид на экране"_st;
// One label for two rollers: in the voltage table the off delay (row 16) and the averaging (row
// 17) both follow it. It uses the full 19 characters.
constexpr const char* kOffDelayAveraging = "Задерж.откл./усред."_st;
constexpr const char* kAveraging = "Усреднение, с"_st;
constexpr const char* kBelow = "Расшир. вниз, мА"_st;
constexpr const char* kAbove = "Расшир. вверх, мА"_st;
constexpr const char* kRangeFault = "Выход - отказ"_st;
constexpr const char* kSquareRoot = "Корень"_st;
constexpr const char* kSpan = "Коррекция наклона"_st;
constexpr const char* kZero = "Коррекция нуля"_st;
constexpr const char* kHysteresisGiven = "Гистерезис, %"_st;
// Covers two fields as well: voltage rows 50 and 51, the hysteresis and the span correction, which
// have no labels of their own there.
constexpr const char* kHysteresisSpan = "Гист.,% / наклон"_st;
constexpr const char* kSubtypeLabel = "Подтип входа"_st;
constexpr const char* kAckKey = "Кнопка квитирования"_st;
constexpr const char* kAlarmGroup = "Группа квитир."_st;
constexpr const char* kContact = "Контакт"_st;
constexpr const char* kAlarmKind = "Вид тревоги"_st;
constexpr const char* kStateText = "Текст состояния"_st;
constexpr const char* kRunCounter = "Счёт наработки"_st;
constexpr const char* kFunction = "Функция чтения"_st;
constexpr const char* kRegister = "Адрес регистра"_st;
constexpr const char* kLocal = "Свой интерфейс"_st;
constexpr const char* kDevice = "Адрес устройства"_st;
constexpr const char* kInterface = "Интерфейс"_st;
constexpr const char* kFormat = "Формат значения"_st;
constexpr const char* kByteOrder = "Порядок байтов"_st;
constexpr const char* kValueOption = "Со знаком"_st;
constexpr const char* kPulsesPerUnit = "Импульсов на ед."_st;
constexpr const char* kTotalising = "Суммирование"_st;
// The short name is explained on the screen itself, by the two note lines in rows 63 and 64 of the
// pulse table; a label has no room for it.
constexpr const char* kOvrStep = "Импульсов на OVR"_st;
constexpr const char* kResetOutput = "Выход сброса"_st;

// Headings.
constexpr const char* kCheckHeading = "Контроль"_st;
constexpr const char* kProcessingHeading = "Обработка"_st;
constexpr const char* kCorrectionHeading = "Коррекция"_st;
constexpr const char* kHysteresisHeading = "Гистерезис"_st;
constexpr const char* kNetworkHeading = "Чтение по сети"_st;
constexpr const char* kCounterHeading = "Счётчик импульсов"_st;
constexpr const char* kOvrNote1 = "OVR - шаг суммы"_st;
constexpr const char* kOvrNote2 = "в формулах"_st;

// Type names at (291,24), 21 characters each.
constexpr auto kTypeNames = std::array{
    PadDisplayText<21>("не настроен"_dt),         PadDisplayText<21>("дискретный"_dt),
    PadDisplayText<21>("термопара"_dt),           PadDisplayText<21>("термометр сопр. 100П"_dt),
    PadDisplayText<21>("термометр сопр."_dt),     PadDisplayText<21>("токовый"_dt),
    PadDisplayText<21>("пневматический"_dt),      PadDisplayText<21>("неизвестный"_dt),
    PadDisplayText<21>("цифровой"_dt),            PadDisplayText<21>("цифровой дискретный"_dt),
    PadDisplayText<21>("импульсный"_dt),          PadDisplayText<21>("напряжения"_dt),
};

constexpr auto kNextModuleRow1 = "След"_dt;
constexpr auto kNextModuleRow2 = "мо-"_dt;
constexpr auto kNextModuleRow3 = "дуль"_dt;
// The words are split by hand over entries 1 to 3, with null for the lines without text. The
// entries point into the three constants above, which live as long as the program, so
// GetSoftKeyLabel can hand the array out without a copy.
const char* const kNextModuleLabel[kSoftKeyRows] = {nullptr, kNextModuleRow1.c_str(), kNextModuleRow2.c_str(),
                                                     kNextModuleRow3.c_str(), nullptr, nullptr};

// ---------------------------------------------------------------------------
// Menus

constexpr const char* kCurrentSignalTexts[] = {"4-20 мА"_st, "0-20 мА"_st, "1-5 мА"_st, "0-5 мА"_st};
// The position of a text is the number stored in bits 0-3 of byte 40: the first signal is 0, the
// last 3. Reordering the texts would change the meaning of settings already stored.
constexpr MenuOptions kCurrentSignalMenu{kCurrentSignalTexts};
constexpr const char* kVoltageSignalTexts[] = {"0-100 мВ"_st, "0-1 В"_st, "1-5 В"_st, "0-10 В"_st};
constexpr MenuOptions kVoltageSignalMenu{kVoltageSignalTexts};
constexpr const char* kThermocoupleTexts[] = {"ТХК (L)"_st,  "ТХКн (E)"_st, "ТХА (K)"_st,  "ТПП (R)"_st,
                                              "ТПП (S)"_st,  "ТПР (B)"_st,  "ТЖК (J)"_st,  "ТМК (T)"_st,
                                              "ТНН (N)"_st,  "ТВР (А-1)"_st, "ТВР (А-2)"_st, "ТВР (А-3)"_st};
// Twelve sensors, positions 0-11. The resistance thermometers use the same four-bit field, so a
// stored number has a meaning only together with the input type: 2 is "ТХА (K)" here and "100П" in
// the next list.
constexpr MenuOptions kThermocoupleMenu{kThermocoupleTexts};
constexpr const char* kResistTexts[] = {"10П"_st,  "50П"_st,  "100П"_st, "500П"_st, "Pt10"_st,
                                        "Pt50"_st, "Pt100"_st, "Pt500"_st, "10М"_st,  "50М"_st,
                                        "100М"_st, "Cu50"_st, "Cu100"_st, "100Н"_st, "Ni100"_st};
// Fifteen sensors take positions 0-14 of a four-bit field, which leaves room for one more. Beyond
// that the mask in TemperatureRows would have to grow, and bits 5-7 of the same byte already hold
// the subtype.
constexpr MenuOptions kResistMenu{kResistTexts};
// Subtype codes 0-3 of a universal module channel.
constexpr const char* kSubtypeTexts[] = {"термопара"_st, "термосопр."_st, "термосопр.2"_st, "ток"_st};
// The field in bits 5-7 could hold 0-7, but this menu offers 0-3, the codes with bit 7 clear. The
// current/voltage menu below deals with bit 7.
constexpr MenuOptions kSubtypeMenu{kSubtypeTexts};
// Bit 7 of the subtype: current or voltage.
constexpr const char* kCurrentVoltageTexts[] = {"ток"_st, "напряжение"_st};
// Position 0 stands for a clear bit 7 and position 1 for a set one, so the text shown follows that
// one bit whatever bits 5 and 6 hold.
constexpr MenuOptions kCurrentVoltageMenu{kCurrentVoltageTexts};
constexpr const char* kDiscreteFunctionTexts[] = {"0x1"_st, "0x2"_st};
constexpr MenuOptions kDiscreteFunctionMenu{kDiscreteFunctionTexts};
constexpr const char* kAnalogFunctionTexts[] = {"0x3"_st, "0x4"_st};
constexpr MenuOptions kAnalogFunctionMenu{kAnalogFunctionTexts};
constexpr const char* kInterfaceTexts[] = {"i1"_st, "i2"_st, "i3"_st, "i4"_st, "i5"_st, "i6"_st, "i7"_st, "i8"_st};
constexpr MenuOptions kInterfaceMenu{kInterfaceTexts};
constexpr const char* kByteOrderTexts[] = {"0-1-2-3"_st, "2-3-0-1"_st, "1-0-3-2"_st, "3-2-1-0"_st};
constexpr MenuOptions kByteOrderMenu{kByteOrderTexts};
constexpr const char* kFormatTexts[] = {"плавающий"_st, "целый"_st};
// In the digital table this menu is row 76, and the byte order and both range extension rows name
// it as their controlling row. That is why its row there redraws on commit.
constexpr MenuOptions kFormatMenu{kFormatTexts};

// ---------------------------------------------------------------------------
// Rows every screen shares

constexpr int kSwitchedOnRow = 3;  // +10 bit 5: every other field needs it

constexpr RowDraft Averaging() { return Roller(42, kWholeByte, 25, ShowAveraging, kAveragingChars); }
constexpr RowDraft Extension(bool above) {
    // Both extensions share byte 44: the low half is for the one below the range, the high half
    // for the one above. 15 is the largest number four bits hold, so neither value can spill into
    // the other's half.
    return Roller(44, above ? Bits(4, 7) : Bits(0, 3), 15, ShowTenths, kTenthsChars);
}
// ShowCorrection is more than a display choice here: IsCorrectionRow recognises the span and zero
// rows by that function, and CanSelectByAccess opens them on the strength of it. Giving these rows
// another display function would close them to access level 3; using this one for another roller
// would open that roller.
constexpr RowDraft SpanCorrection() { return Roller(38, kWholeByte, 198, ShowCorrection, kCorrectionChars); }
constexpr RowDraft ZeroCorrection() { return Roller(39, kWholeByte, 198, ShowCorrection, kCorrectionChars); }
// Byte 43 is shared with the next row: bit 7 says whether a hysteresis is given, bits 0-6 hold its
// value, and the limit of 50 fits in those seven bits. The box redraws on commit because the value
// row depends on it.
constexpr RowDraft HysteresisGiven() { return Check(43, 7).Act(kCommitRedraw); }
constexpr RowDraft Hysteresis() { return Roller(43, Bits(0, 6), 50, ShowTenths, kTenthsChars); }
// The subtype menu sits on the header line, where the type name would be.
constexpr RowDraft SubtypeAt(const MenuOptions& options, uint8_t mask) {
    // The type name starts at x 291 on this same line, y 24, so the two can't be shown together:
    // Draw writes the name for base types up to 10, and GetItemCount drops this row for the same
    // types. Committing enters the mode again because another subtype can call for another table.
    return Menu(40, mask, options).Act(kCommitEnterAgain).At(304, 24);
}

// ---------------------------------------------------------------------------
// Groups of rows several tables share, written from the number of their
// first row (or of the row that controls them).

constexpr auto HeaderRows() {
    // Each table starts with these four rows, which puts the check box on row 3, the number passed
    // to LayOutRows as kSwitchedOnRow. A row added in front would move the box and leave the other
    // fields tied to the wrong row.
    return std::to_array<RowDraft>({
        Hdr(35, kHeading), Hdr(251, kTypeCaption),  // 0, 1
        Lbl(kOn), Check(10, 5).Act(kCommitRedraw),  // 2, 3
    });
}

constexpr auto AveragingToSignallingRows() {
    // Eight rows, the last of them the signalling-off box, whose number the AlarmRows call after
    // it needs. Starting at row 18 the group ends at 25, hence AlarmRows(25) for current inputs;
    // starting at 12 it ends at 19, hence AlarmRows(19) in the digital and pulse head.
    return JoinRows(std::to_array<RowDraft>({Lbl(kAveraging), Averaging()}), ArchiveToSignallingRows());
}

// The framed alarm rows after the signalling-off box (row signalling).
constexpr auto AlarmRows(int signalling) { return channel_rows::AlarmRows(signalling, 20); }

// From the heading; squareRoot: the row that hides the span correction, -1 none.
constexpr auto CorrectionRows(int squareRoot) {
    // The temperature tables have no square root row and pass -1, so their span row gets no extra
    // controller. With 52, as for current inputs, the span correction in row 55 depends on the box
    // in row 52.
    const RowDraft span = squareRoot >= 0 ? SpanCorrection().Off(squareRoot) : SpanCorrection();
    return std::to_array<RowDraft>({Head(kCorrectionHeading), Lbl(kSpan), span, Lbl(kZero), ZeroCorrection()});
}

constexpr auto HysteresisRows(int heading) {
    // The argument must be the row the heading really lands on, since the value is tied to the box
    // three rows further down. For heading 58 the box is row 61 and the value row 62.
    return std::to_array<RowDraft>({
        Head(kHysteresisHeading), Empty(), Lbl(kHysteresisGiven),
        HysteresisGiven(), Hysteresis().On(heading + 3),
    });
}

// A read through a local interface or from a device address (row local).
constexpr auto ReadSourceRows(int local) {
    // The argument is the number of the check box, the second row of the group, not the first: 44
    // means rows 43-48. Device address and interface are two readings of the same byte 0, and bit
    // 7 of byte 1 decides which applies. Hence one row has Off(local), the other On(local), and
    // the box redraws both on commit. The bytes belong to the extra settings, so the group has to
    // lie beyond the screen's first extra row.
    return std::to_array<RowDraft>({
        Lbl(kLocal), Check(1, 7).Act(kCommitRedraw),
        Lbl(kDevice), Roller(0, kWholeByte, 254).Off(local),
        Lbl(kInterface), Menu(0, kWholeByte, kInterfaceMenu).On(local),
    });
}

// ---------------------------------------------------------------------------
// The tables. Row numbers are in the comments; the statics and boxes of each
// table are checked against the row lists they were written from.

// Current inputs (type 10).
constexpr auto kCurrentWritten = JoinRows(
    HeaderRows(),                                                                // 0-3
    std::to_array<RowDraft>({Lbl(kAsDiscrete), Check(41, 3).Act(kCommitEnterAgain)}),  // 4, 5
    TagAndUnitRows(),                                                            // 6-9
    std::to_array<RowDraft>({
        Lbl(kSignal), Menu(40, Bits(0, 3), kCurrentSignalMenu).Act(kCommitRedraw),  // 10, 11
        Lbl(kView), Menu(41, Bits(5, 6), kScreenSelectorMenu),                  // 12, 13
    }),
    DelayRows(),                                                                 // 14-17
    AveragingToSignallingRows(),                                                 // 18-25
    AlarmRows(25),                                                               // 26-35
    std::to_array<RowDraft>({
        Col(),
        Head(kRangeHeading), Box(), Box(),                                      // 36-38
        Lbl(kLow), RangeLow(),                                                  // 39, 40
        Lbl(kBelow), Extension(false).Off(11),                                  // 41, 42
        Head(kCheckHeading), Lbl(kRangeFault), Check(41, 2),                    // 43-45
        Lbl(kHigh), RangeHigh(),                                                // 46, 47
        Lbl(kAbove), Extension(true).Off(11),                                   // 48, 49
        Head(kProcessingHeading), Lbl(kSquareRoot), Check(41, 0).Act(kCommitRedraw),  // 50-52
    }),
    CorrectionRows(52),                                                          // 53-57
    HysteresisRows(58),                                                          // 58-62
    LimitRows(63),                                                               // 63-77
    std::to_array<RowDraft>({SubtypeAt(kSubtypeMenu, Bits(5, 7))}));             // 78
// The count of 79 covers rows 0-78. Col() marks a new column and takes no number: the range
// heading after it is row 36, directly after alarm row 35. The extension rows 42 and 49 depend on
// the signal menu in row 11.
constexpr auto kCurrentDrafts = LayOutRows<79>(kCurrentWritten, kSettingsLayout, kSwitchedOnRow);
// Pins the numbering at compile time. A row inserted or removed in the middle shifts the labels
// after it and breaks the build, a reminder that numbers such as Off(11), CorrectionRows(52) and
// the access list in CInpCScreen must move as well.
static_assert(RowTypesAre(kCurrentDrafts, kRowStatic,
                          "0-2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 28, 30, 32, 34, 36, 39, 41, 43-44, 46, 48,"
                          "50-51, 53-54, 56, 58-60, 63, 66, 69, 72, 75"));
static_assert(RowTypesAre(kCurrentDrafts, kRowBox, "26-27, 37-38, 64-65"));

// Discrete inputs (types 1, 2 and 3): rows 0-38 of both discrete screens.
constexpr auto kDiscreteHead = JoinRows(
    HeaderRows(),                                                                // 0-3
    std::to_array<RowDraft>({
        Lbl(kTag), Text(0, 9),                                                  // 4, 5
        Lbl(kUnit), UnitRoller().Off(13),                                       // 6, 7
    }),
    DelayRows(),                                                                 // 8-11
    std::to_array<RowDraft>({
        Lbl(kAckKey), Check(18, 2).Act(kCommitRedraw),                          // 12, 13
        Lbl(kAlarmGroup), Menu(18, Bits(3, 5), kAlarmGroupMenu).On(13),         // 14, 15
        Lbl(kContact), Menu(18, Bit(7), kContactMenu),                          // 16, 17
        Lbl(kNoJournal), Check(10, 0),                                          // 18, 19
        Lbl(kNoSignalling), Check(10, 4).Off(13).Act(kCommitRedraw),            // 20, 21
    }),
    AlarmRows(21),                                                               // 22-31
    std::to_array<RowDraft>({
        Col(), Box(),                                                           // 32
        Lbl(kAlarmKind), Menu(18, Bits(0, 1), kAlarmKindMenu).Off(13),          // 33, 34
        Lbl(kStateText), Text(13, 5).Off(13),                                   // 35, 36
        Lbl(kRunCounter), Check(18, 6).Off(13),                                 // 37, 38
    }));

// The three rows after the common head depend on the channel's own type, so they stand at the end
// where CInpDScreen::GetItemCount can cut them off. Row 39 is the same bit 3 of byte 41 as row 5
// of the current table; it enters the mode again on commit, because the bit decides between the
// two screens.
constexpr auto kDiscreteDrafts = LayOutRows<42>(
    JoinRows(kDiscreteHead, std::to_array<RowDraft>({
        Check(41, 3).Act(kCommitEnterAgain).Nl(),                               // 39
        Lbl(kSubtypeLabel), Menu(40, Bits(5, 7), kSubtypeMenu).Act(kCommitEnterAgain),  // 40, 41
    })),
    kSettingsLayout, kSwitchedOnRow);
static_assert(RowTypesAre(kDiscreteDrafts, kRowStatic,
                          "0-2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 24, 26, 28, 30, 33, 35, 37, 40"));
static_assert(RowTypesAre(kDiscreteDrafts, kRowBox, "22-23, 32"));

// Discrete inputs of a bypassed module slot (type 2): rows from 40 edit the
// network read request.
constexpr auto kDiscreteNetDrafts = LayOutRows<49>(
    JoinRows(kDiscreteHead,
             std::to_array<RowDraft>({
                 Head(kNetworkHeading),                                          // 39
                 Menu(1, Bits(0, 1), kDiscreteFunctionMenu).Nl(),                // 40
                 Lbl(kRegister), Hex(2, 4),                                      // 41, 42
             }),
             ReadSourceRows(44)),                                                // 43-48
    kSettingsLayout, kSwitchedOnRow);
// The heading in row 39 has no data, so row 40, the function menu, is the first to use the extra
// settings. The entry in kScreenTables gives the same 40; if the two drift apart, byte offsets
// meant for one record are applied to the other.
static_assert(RowTypesAre(kDiscreteNetDrafts, kRowStatic,
                          "0-2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 24, 26, 28, 30, 33, 35, 37, 39, 41, 43, 45, 47"));
static_assert(RowTypesAre(kDiscreteNetDrafts, kRowBox, "22-23, 32"));

// Digital-interface (type 7) and pulse inputs (type 8) share rows 0-34.
constexpr auto kDigitalPulseHead = JoinRows(HeaderRows(),                        // 0-3
                                            TagAndUnitRows(),                    // 4-7
                                            DelayRows(),                         // 8-11
                                            AveragingToSignallingRows(),         // 12-19
                                            AlarmRows(19),                       // 20-29
                                            std::to_array<RowDraft>({
                                                Head(kRangeHeading), Box(), Box(),  // 30-32
                                                Lbl(kLow), RangeLow(),           // 33, 34
                                            }));

// Digital-interface inputs: rows from 75 edit the network read request.
constexpr auto kDigitalDrafts = LayOutRows<91>(
    JoinRows(kDigitalPulseHead,
             std::to_array<RowDraft>({
                 Lbl(kBelow), Extension(false).Off(76),                          // 35, 36
                 Head(kCheckHeading), Lbl(kRangeFault), Check(41, 2),            // 37-39
                 Lbl(kHigh), RangeHigh(),                                        // 40, 41
                 Lbl(kAbove), Extension(true).Off(76),                           // 42, 43
                 Head(kProcessingHeading), Lbl(kSquareRoot), Check(41, 0).Act(kCommitRedraw),  // 44-46
             }),
             CorrectionRows(46),                                                 // 47-51
             std::to_array<RowDraft>({Col()}),
             HysteresisRows(52),                                                 // 52-56
             LimitRows(57),                                                      // 57-71
             std::to_array<RowDraft>({
                 Head(kNetworkHeading), Box(), Box(),                            // 72-74
                 Lbl(kFormat), Menu(1, Bit(5), kFormatMenu).Act(kCommitRedraw),  // 75, 76
                 Lbl(kByteOrder), Menu(1, Bits(3, 4), kByteOrderMenu).Off(76),   // 77, 78
                 Lbl(kFunction), Menu(1, Bits(0, 1), kAnalogFunctionMenu),       // 79, 80
                 Lbl(kRegister), Hex(2, 4),                                      // 81, 82
                 Lbl(kValueOption), Check(1, 6),                                 // 83, 84
             }),
             ReadSourceRows(86)),                                                // 85-90
    kSettingsLayout, kSwitchedOnRow);
// Rows 75 and up use the extra settings and count their bytes from 0 again: byte 1 packs the
// function (bits 0-1), byte order (3-4), format (5), sign option (6) and local interface flag (7).
// The masks must not overlap, or one field would overwrite another.
static_assert(RowTypesAre(kDigitalDrafts, kRowStatic,
                          "0-2, 4, 6, 8, 10, 12, 14, 16, 18, 22, 24, 26, 28, 30, 33, 35, 37-38, 40, 42, 44-45,"
                          "47-48, 50, 52-54, 57, 60, 63, 66, 69, 72, 75, 77, 79, 81, 83, 85, 87, 89"));
static_assert(RowTypesAre(kDigitalDrafts, kRowBox, "20-21, 31-32, 58-59, 73-74"));

// Pulse inputs.
constexpr auto kPulseDrafts = LayOutRows<65>(
    JoinRows(kDigitalPulseHead,
             std::to_array<RowDraft>({
                 Lbl(kHigh), RangeHigh(),                                        // 35, 36
                 Col(),
             }),
             LimitRows(37),                                                      // 37-51
             std::to_array<RowDraft>({
                 Head(kCounterHeading), Box(), Box(),                            // 52-54
                 Lbl(kPulsesPerUnit), Decimal(39, 4),                            // 55, 56
                 Lbl(kTotalising), Check(38, 0).Act(kCommitRedraw),              // 57, 58
                 Lbl(kOvrStep), Decimal(43, 5).On(58),                           // 59, 60
                 Lbl(kResetOutput), Channel(41, 9, true).On(58),                 // 61, 62
                 Head(kOvrNote1), Head(kOvrNote2),                               // 63, 64
             })),
    kSettingsLayout, kSwitchedOnRow);
// Bytes 38, 39, 41 and 43 mean something else here than in the analogue tables: byte 38 holds the
// totalising flag instead of the span correction, for instance. The rows carry no check of the
// type, so a pulse channel has to be shown with this table. The step and the reset output, rows 60
// and 62, depend on the totalising box in row 58.
static_assert(RowTypesAre(kPulseDrafts, kRowStatic,
                          "0-2, 4, 6, 8, 10, 12, 14, 16, 18, 22, 24, 26, 28, 30, 33, 35, 37, 40, 43, 46, 49, 52, 55,"
                          "57, 59, 61, 63-64"));
static_assert(RowTypesAre(kPulseDrafts, kRowBox, "20-21, 31-32, 38-39, 53-54"));

// Pneumatic inputs (type 5).
constexpr auto kPneumaticDrafts = LayOutRows<68>(
    JoinRows(HeaderRows(),                                                       // 0-3
             TagAndUnitRows(),                                                   // 4-7
             std::to_array<RowDraft>({Lbl(kView), Menu(41, Bits(5, 6), kScreenSelectorMenu)}),  // 8, 9
             DelayRows(),                                                        // 10-13
             AveragingToSignallingRows(),                                        // 14-21
             AlarmRows(21),                                                      // 22-31
             std::to_array<RowDraft>({
                 Col(),
                 Head(kRangeHeading), Box(), Box(),                              // 32-34
                 Lbl(kLow), RangeLow(),                                          // 35, 36
                 Lbl(kHigh), RangeHigh(),                                        // 37, 38
                 Lbl(kRangeFault), Check(41, 2),                                 // 39, 40
                 Lbl(kSquareRoot), Check(41, 0).Act(kCommitRedraw),              // 41, 42
             }),
             CorrectionRows(42),                                                 // 43-47
             HysteresisRows(48),                                                 // 48-52
             LimitRows(53)),                                                     // 53-67
    kSettingsLayout, kSwitchedOnRow);
// There is no separate processing heading: the square root box is row 42, directly before the
// correction group that takes its number. The span correction it controls is row 45.
static_assert(RowTypesAre(kPneumaticDrafts, kRowStatic,
                          "0-2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 24, 26, 28, 30, 32, 35, 37, 39, 41, 43-44, 46,"
                          "48-50, 53, 56, 59, 62, 65"));
static_assert(RowTypesAre(kPneumaticDrafts, kRowBox, "22-23, 33-34, 54-55"));

// Thermocouples (type 4) and resistance thermometers (type 6): the same rows
// but for the sensor menu.
constexpr auto TemperatureRows(const MenuOptions& sensors) {
    // Sensor and subtype share byte 40, the sensor in bits 0-3 and the subtype in bits 5-7, so
    // changing one leaves the other alone. Both instances have the same numbering, which is why
    // they can share one list of statics and one access list.
    return JoinRows(HeaderRows(),                                                // 0-3
                    TagAndUnitRows(),                                            // 4-7
                    std::to_array<RowDraft>({
                        Lbl(kSensor), Menu(40, Bits(0, 3), sensors),             // 8, 9
                        Lbl(kView), Menu(41, Bits(5, 6), kScreenSelectorMenu),   // 10, 11
                    }),
                    DelayRows(),                                                 // 12-15
                    AveragingToSignallingRows(),                                 // 16-23
                    AlarmRows(23),                                               // 24-33
                    std::to_array<RowDraft>({
                        Col(),
                        Head(kRangeHeading), Box(), Box(),                       // 34-36
                        Lbl(kLow), RangeLow(),                                   // 37, 38
                        Lbl(kHigh), RangeHigh(),                                 // 39, 40
                        Lbl(kRangeFault), Check(41, 2),                          // 41, 42
                    }),
                    CorrectionRows(-1),                                          // 43-47
                    HysteresisRows(48),                                          // 48-52
                    LimitRows(53),                                               // 53-67
                    std::to_array<RowDraft>({SubtypeAt(kSubtypeMenu, Bits(5, 7))}));  // 68
}
constexpr auto kThermocoupleDrafts =
    LayOutRows<69>(TemperatureRows(kThermocoupleMenu), kSettingsLayout, kSwitchedOnRow);
constexpr auto kResistDrafts = LayOutRows<69>(TemperatureRows(kResistMenu), kSettingsLayout, kSwitchedOnRow);
// One list for both tables: the sensor menu changes the texts offered in row 9, not the number or
// kind of the rows.
constexpr const char* kTemperatureStatics =
    "0-2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 26, 28, 30, 32, 34, 37, 39, 41, 43-44, 46, 48-50, 53, 56, 59, 62, 65";
static_assert(RowTypesAre(kThermocoupleDrafts, kRowStatic, kTemperatureStatics));
static_assert(RowTypesAre(kThermocoupleDrafts, kRowBox, "24-25, 35-36, 54-55"));
static_assert(RowTypesAre(kResistDrafts, kRowStatic, kTemperatureStatics));
static_assert(RowTypesAre(kResistDrafts, kRowBox, "24-25, 35-36, 54-55"));

// Voltage inputs (type 9): their own order of the first rows.
constexpr auto kVoltageDrafts = LayOutRows<71>(
    JoinRows(HeaderRows(),                                                       // 0-3
             TagAndUnitRows(),                                                   // 4-7
             std::to_array<RowDraft>({
                 Lbl(kSignal), Menu(40, Bits(0, 3), kVoltageSignalMenu).Act(kCommitRedraw),  // 8, 9
                 Lbl(kView), Menu(41, Bits(5, 6), kScreenSelectorMenu),          // 10, 11
                 Lbl(kOnDelay), OnDelay(),                                       // 12, 13
                 Empty(), Lbl(kOffDelayAveraging), OffDelay(), Averaging(),      // 14-17
                 Lbl(kArchive), ArchiveMode(),                                   // 18, 19
                 Lbl(kNoJournal), Check(10, 0),                                  // 20, 21
                 Lbl(kNoSignalling), Box(), Check(10, 4).Act(kCommitRedraw),     // 22-24
                 Box(),                                                          // 25
                 Lbl(kLatching), Check(10, 2).Off(24),                           // 26, 27
                 Empty(), Lbl(kRelay), Relay().Off(24),                          // 28-30
                 JumpMode().Off(24).Nl(),                                        // 31
                 Lbl(kJumpObject), JumpObject(20).On(31),                        // 32, 33
                 Col(),
                 Head(kRangeHeading), Box(), Box(),                              // 34-36
                 Lbl(kLow), RangeLow(),                                          // 37, 38
                 Lbl(kRangeFault), Check(41, 2),                                 // 39, 40
                 Lbl(kHigh), RangeHigh(),                                        // 41, 42
                 Head(kProcessingHeading), Lbl(kSquareRoot), Check(41, 0).Act(kCommitRedraw),  // 43-45
                 Head(kHysteresisHeading), Lbl(kHysteresisGiven), HysteresisGiven(),  // 46-48
                 Lbl(kHysteresisSpan), Hysteresis().On(48), SpanCorrection().Off(45),  // 49-51
                 Head(kCorrectionHeading), Lbl(kZero), ZeroCorrection(),         // 52-54
             }),
             LimitRows(55),                                                      // 55-69
             std::to_array<RowDraft>({SubtypeAt(kCurrentVoltageMenu, Bit(7))})),  // 70
    kSettingsLayout, kSwitchedOnRow);
// The alarm rows are written out here because labels and fields come in another order than in the
// common groups: the signalling-off box is row 24, between frame boxes 23 and 25, and the rows
// that depend on it name 24 directly. The subtype menu in row 70 edits bit 7 alone, which is
// enough to turn code 7 into 3, voltage into current.
static_assert(RowTypesAre(kVoltageDrafts, kRowStatic,
                          "0-2, 4, 6, 8, 10, 12, 14-15, 18, 20, 22, 26, 28-29, 32, 34, 37, 39, 41, 43-44, 46-47,"
                          "49, 52-53, 55, 58, 61, 64, 67"));
static_assert(RowTypesAre(kVoltageDrafts, kRowBox, "23, 25, 35-36, 56-57"));

// The module-20 subtype row: bit 7 chooses current (subtype 3) or voltage (7).
constexpr std::array<RowDraft, 1> kAlternativeSubtypeDraft = [] {
    // The mask covers bit 7 so that the row can show which of the two choices applies: code 3
    // (binary 011) has it clear, code 7 (111) has it set. Writing needs all three bits and is done
    // in OnMenuResult.
    std::array<RowDraft, 1> rows{SubtypeAt(kCurrentVoltageMenu, Bit(7))};
    // This draft doesn't pass through LayOutRows, so its controlling row is set by hand. The field
    // counts from one: row 3 is stored as 4.
    rows[0].row.controllingRow = kSwitchedOnRow + 1;
    return rows;
}();

// These tables have static storage, so the row pointers that GetItem returns stay valid after the
// call, and the lambdas in kScreenTables can use them without capturing anything.
const RowTable<79> kCurrentRows(kCurrentDrafts);
const RowTable<42> kDiscreteRows(kDiscreteDrafts);
const RowTable<49> kDiscreteNetRows(kDiscreteNetDrafts);
const RowTable<91> kDigitalRows(kDigitalDrafts);
const RowTable<65> kPulseRows(kPulseDrafts);
const RowTable<68> kPneumaticRows(kPneumaticDrafts);
const RowTable<69> kThermocoupleRows(kThermocoupleDrafts);
const RowTable<69> kResistRows(kResistDrafts);
const RowTable<71> kVoltageRows(kVoltageDrafts);
const RowTable<1> kAlternativeSubtypeRow(kAlternativeSubtypeDraft);

// The module's own subtype codes that the alternative row writes.
constexpr int kSubtypeCurrentChoice = 4;  // index 3 into bits 5-7
// 8 becomes 7, or 0xE0 in the byte. It differs from the current choice in bit 7 alone, the bit the
// row displays.
constexpr int kSubtypeVoltageChoice = 8;  // index 7

// Taken from LimitRows(37): a heading, two boxes, then a label and two fields four times over. The
// fields are at offsets 4-5, 7-8, 10-11 and 13-14, which gives 41-42, 44-45, 47-48 and 50-51. The
// access lists of the other screens follow the same offsets from their own first limit row.
constexpr const char* kRestrictedPulse = "41-42, 44-45, 47-48, 50-51";

// One entry per table: a name, the row count, access to a row and the first row that edits the
// extra settings, or -1 where there is none. The counts repeat the RowTable sizes and have to
// change with them, since a caller walking the rows relies on them.
const InputScreenTable kScreenTables[] = {
    {"current", 79, [](int r) { return kCurrentRows.Row(r); }, -1},
    {"discrete", 42, [](int r) { return kDiscreteRows.Row(r); }, -1},
    {"discrete digital", 49, [](int r) { return kDiscreteNetRows.Row(r); }, 40},
    {"digital", 91, [](int r) { return kDigitalRows.Row(r); }, 75},
    {"pulse", 65, [](int r) { return kPulseRows.Row(r); }, -1},
    {"pneumatic", 68, [](int r) { return kPneumaticRows.Row(r); }, -1},
    {"thermocouple", 69, [](int r) { return kThermocoupleRows.Row(r); }, -1},
    {"resistance", 69, [](int r) { return kResistRows.Row(r); }, -1},
    {"voltage", 71, [](int r) { return kVoltageRows.Row(r); }, -1},
};

}  // namespace

// The count comes from the array itself, so a new entry is included without further change. The
// caller gets a pointer to static data and must not free it.
const InputScreenTable* GetInputScreenTables(int& count) {
    count = static_cast<int>(sizeof kScreenTables / sizeof kScreenTables[0]);
    return kScreenTables;
}

// Screens return this pointer from GetItem and OnMenuResult compares against it, so the row is
// recognised by its address, not by its contents. Handing out a copy would break that test.
const DialogItemDesc* GetAlternativeSubtypeRow() { return kAlternativeSubtypeRow.Row(0); }

// A null row is simply not a correction row. The type is tested before the display function is
// fetched, because that function is a property of rollers.
bool IsCorrectionRow(const DialogItemDesc* row) {
    return row != nullptr && row->type == kRowRoller && GetRowRollerDisplay(row) == &ShowCorrection;
}

// ---------------------------------------------------------------------------
// CInpEmptyScreen

uint8_t CInpEmptyScreen::GetBaseTypeCode() const { return GetChannelInputType(GetChannel(), false, true); }

// Turns a type code into an index of kTypeNames. Each path returns 0-11, within the twelve names,
// so Draw can index the array without a check; a new type needs both a name there and a case here.
int CInpEmptyScreen::GetTypeNameIndex(uint8_t type, uint8_t subtype) {
    switch (type) {
    case 0: return 0;
    case 1: return 1;
    case 4: return 2;
    // The subtype matters for this type alone: 1 selects the name with "100П", any other value the
    // general one.
    case 6: return subtype == 1 ? 3 : 4;
    // Type 3 is edited on a discrete screen but keeps the name of a current input, the same as
    // type 10.
    case 3:
    case 10: return 5;
    case 5: return 6;
    case 7: return 8;
    case 2: return 9;
    case 8: return 10;
    case 9: return 11;
    // Index 7 is the name for an unknown type.
    default: return 7;
    }
}

// Puts the channel label and, where there is no subtype menu, the type name on the header line,
// then leaves the rows to the base class. The name is written at a fixed width of 21 characters,
// so a short one also covers the remains of a longer one.
void CInpEmptyScreen::Draw(bool full) {
    const CChannelRef ref = GetChannel();
    g_graphics.SetColours(9, 0);
    g_graphics.PutInputLabelAt(ref, 155, 24, kFontMedium);
    if (GetBaseTypeCode() <= 10) {
        // The configuration may be null; the subtype then counts as 0, which gives type 6 its
        // general name.
        const InputConfig* config = GetInputConfig(ref);
        const int name = GetTypeNameIndex(GetChannelInputType(ref, false, false), config ? config->GetSubtype() : 0);
        g_graphics.SetColours(9, 0);
        g_graphics.PutPaddedAt(kTypeNames[static_cast<std::size_t>(name)].c_str(), 21, 291, 24, kFontMedium, false);
    }
    CProgScreen::Draw(full);
}

// Without a base count there are no rows at all, and the early return keeps the subtraction from
// giving -1. With a base count of 79, a type up to 10 gets 78 rows, so that the subtype menu in
// row 78 is out of reach; a higher type gets all 79.
int CInpEmptyScreen::GetItemCount() {
    const int base = GetBaseItemCount();
    if (base <= 0) return 0;
    return GetBaseTypeCode() <= 10 ? base - 1 : base;
}

// Chooses the record by row number: a negative first extra row means that the screen has none, and
// its rows all use the channel settings. On the digital screen, with a boundary of 75, row 74
// still belongs to the channel settings and row 75 to the extra ones.
void* CInpEmptyScreen::GetItemData(int row) {
    const int extra = GetExtraFirstRow();
    if (extra >= 0 && row >= extra) return GetChannelExtraSettings(GetChannel());
    return GetChannelSettings(GetChannel());
}

// Must split the rows at the same boundary as GetItemData, or a size would be paired with the
// wrong record. A channel without extra settings reports 0 bytes there, matching the null data
// pointer.
unsigned CInpEmptyScreen::GetItemDataSize(int row) {
    const int extra = GetExtraFirstRow();
    if (extra >= 0 && row >= extra) return GetChannelExtraSettings(GetChannel()) ? sizeof(ChannelExtraEntry) : 0u;
    return GetChannelSettingsSize(GetChannel());
}

// True for the last row of the full table on a module with code 20. The test of base keeps a row
// number of -1 from matching when there is no table. It uses the base count, not GetItemCount,
// which may already have dropped that row.
bool CInpEmptyScreen::IsAlternativeSubtypeRow(int row) {
    const int base = GetBaseItemCount();
    return base > 0 && row == base - 1 && GetChannelModuleCode(GetChannel()) == 20;
}

// Key 0 offers the next module while nothing is being edited; during editing it gets its label
// from the base class like the other keys.
SoftKeyLabel CInpEmptyScreen::GetSoftKeyLabel(int i) {
    if (!editing_ && i == 0) return kNextModuleLabel;
    return CProgScrRoll::GetSoftKeyLabel(i);
}

// Special handling for the alternative subtype row; results of the other menus go to the base
// class unchanged. The base class would write through the row's own mask, bit 7, and leave bits 5
// and 6 as they were: starting from code 0, voltage would give 4 instead of 7.
void CInpEmptyScreen::OnMenuResult(int choice) {
    if (GetItem(currentRow_) != GetAlternativeSubtypeRow()) {
        CProgScreen::OnMenuResult(choice);
        return;
    }
    if (choice == 1 || choice == 2) {
        // Works on a copy, because the shared row must keep its one-bit mask for display. The
        // wider mask lets SetMenuIndex replace the whole subtype code.
        DialogItemDesc subtype = *GetAlternativeSubtypeRow();
        subtype.mask = Bits(5, 7);
        SetMenuIndex(&subtype, GetRowRecord(currentRow_), choice == 1 ? kSubtypeCurrentChoice : kSubtypeVoltageChoice);
        // Redrawn before the commit, since this row's commit action enters the mode again and the
        // screen may change with it.
        DrawItem(currentRow_, true, true, false);
    }
    // Reached for any choice, also one that is neither 1 nor 2; nothing is written in that case,
    // but the row is still committed.
    CommitItem(currentRow_);
}

// Opens extra rows for the access levels and otherwise leaves the decision to the base class, so
// it can add to what may be selected but takes nothing away. The row must lie within the current
// item count before GetItem is asked for it.
bool CInpEmptyScreen::CanSelectByAccess(const char* restrictedRows) {
    if (currentRow_ < GetItemCount()) {
        // Level 2 opens the rows of the given list, which uses the same notation as the table
        // checks, for example "57-58, 60-61". A null list opens none.
        if (IsStatusSet(g_configStatus, kConfigAccessLevel2) && restrictedRows != nullptr && row_detail::Listed(restrictedRows, currentRow_))
            return true;
        // Level 3 opens the corrections by what the row is, not by number, so the span and zero
        // rows are found wherever a table places them.
        if (IsStatusSet(g_configStatus, kConfigAccessLevel3) && IsCorrectionRow(GetItem(currentRow_))) return true;
    }
    return CProgScreen::CanSelectCurrent();
}

// ---------------------------------------------------------------------------
// The screens

const DialogItemDesc* CInpDScreen::GetItem(int row) {
    // The replacement is checked first, as it takes the place of the table's own subtype menu
    // under the same row number.
    if (IsAlternativeSubtypeRow(row)) return GetAlternativeSubtypeRow();
    return kDiscreteRows.Row(row);
}

// Replaces the common count, because here up to three rows depend on the type. Types above 10 get
// rows 0-41 with the subtype menu, type 10 gets rows 0-40 and so keeps the box in row 39 that
// leads back to the current input, and the others end with the common head at row 38.
int CInpDScreen::GetItemCount() {
    const uint8_t own = GetBaseTypeCode();
    if (own > 10) return 42;
    return own == 10 ? 41 : 39;
}

const DialogItemDesc* CInpDDgScreen::GetItem(int row) { return kDiscreteNetRows.Row(row); }

const DialogItemDesc* CInpTCScreen::GetItem(int row) { return kThermocoupleRows.Row(row); }
// The fields of LimitRows(53): 53 + 4 is 57, the first row listed. The resistance and pneumatic
// screens also start their limits at 53 and use the same list.
bool CInpTCScreen::CanSelectCurrent() { return CanSelectByAccess("57-58, 60-61, 63-64, 66-67"); }

const DialogItemDesc* CInpPScreen::GetItem(int row) { return kPneumaticRows.Row(row); }
bool CInpPScreen::CanSelectCurrent() { return CanSelectByAccess("57-58, 60-61, 63-64, 66-67"); }

const DialogItemDesc* CInpTRScreen::GetItem(int row) { return kResistRows.Row(row); }
bool CInpTRScreen::CanSelectCurrent() { return CanSelectByAccess("57-58, 60-61, 63-64, 66-67"); }

const DialogItemDesc* CInpDgScreen::GetItem(int row) { return kDigitalRows.Row(row); }
// Four rows further down than on the temperature screens, as the limits start at row 57 here.
bool CInpDgScreen::CanSelectCurrent() { return CanSelectByAccess("61-62, 64-65, 67-68, 70-71"); }

const DialogItemDesc* CInpIScreen::GetItem(int row) { return kPulseRows.Row(row); }
// The level 3 test comes first and so wins even when the level 2 bit is set as well; the common
// test would go on to the list and then to the base class.
bool CInpIScreen::CanSelectCurrent() {
    // The pulse inputs have no corrections for the calibration level.
    if (IsStatusSet(g_configStatus, kConfigAccessLevel3)) return false;
    return CanSelectByAccess(kRestrictedPulse);
}

const DialogItemDesc* CInpVScreen::GetItem(int row) { return kVoltageRows.Row(row); }
// The limits of the voltage table start at row 55, so the list starts at 59.
bool CInpVScreen::CanSelectCurrent() { return CanSelectByAccess("59-60, 62-63, 65-66, 68-69"); }

// On a module with code 20 the last row offers current or voltage instead of the four subtypes of
// the normal menu; the other rows are the same for both kinds of module.
const DialogItemDesc* CInpCScreen::GetItem(int row) {
    if (IsAlternativeSubtypeRow(row)) return GetAlternativeSubtypeRow();
    return kCurrentRows.Row(row);
}
// Limits from row 63, so the first fields are 67 and 68 and the last 76 and 77, just before the
// subtype menu in row 78.
bool CInpCScreen::CanSelectCurrent() { return CanSelectByAccess("67-68, 70-71, 73-74, 76-77"); }
