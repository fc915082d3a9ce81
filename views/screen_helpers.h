#pragma once
// Helpers shared by the operator screens that show objects in cells: the
// indicator grid, the bar graphs, the mimic diagrams, the alarm list, the
// trend value panel and the program screens. The state cache, the
// colours and letters of output cells, the stepping of settable calculated
// channels, the texts of a cell without a value and the program clocks.
#include <cstdint>
#include <initializer_list>

#include "display/show_mode.h"

class CAbstractInput;
class CChannelRef;
class COutput;
struct ProgramTime;

// Palette indices of the cell screens.
enum CellColour : uint8_t {
    kCellShadow = 8,
    kCellPlain = 15,      // a cell that is not operable; white
    kCellBlack = 16,
    kCellEnableOn = 19,   // green text of an enable output that is on
    kCellSelected = 22,   // olive grey
    kCellEnableAlarm = 26,
    kCellAlarm = 28,      // red
    kCellWarning = 29,    // yellow
    kCellOperable = 46,   // light grey
    kCellText = 47,       // navy
};

// ---------------------------------------------------------------------------
// State cache: the state code last drawn per cell or element, one array for
// a mode shown full screen or in the upper half, one for the lower half.

inline constexpr int kStateCacheSize = 480;
extern uint8_t g_itemStateCache[2][kStateCacheSize];

// Byte i of the array of a mode; an i outside the array gives a spare byte
// that nobody else reads.
uint8_t& GetStateCacheByte(bool lowerHalf, int i);
uint8_t& GetStateCacheByte(const CDoubledShowMode& mode, int i);
inline bool IsLowerHalf(const CDoubledShowMode& mode) { return mode.IsHalf() && !mode.IsUpper(); }

// What an item's changing parts showed when it was last drawn: its value,
// state and colours and, while it blinks, the blink phase. A partial draw
// repaints an item only when this changed, so an unchanged screen costs no
// drawing. Kept beside the state cache, one array per half.
class ItemContent {
public:
    static constexpr int kWords = 4;
    ItemContent& Add(uint32_t word) {
        if (count_ < kWords) words_[count_] = word;
        ++count_;
        return *this;
    }
    ItemContent& Add(float value);
    // Flags, one bit each in the order given.
    ItemContent& AddFlags(std::initializer_list<bool> flags);
    // Contents with words lost to a full array never compare equal, so an
    // item that says too much is always drawn.
    bool operator==(const ItemContent& other) const;

private:
    uint32_t words_[kWords] = {};
    int count_ = 0;
};

extern ItemContent g_itemContentCache[2][kStateCacheSize];

// true (and the content noted) when a full draw is under way or the item
// showed something else; false when its drawing can be skipped.
bool UpdateItemContent(const CDoubledShowMode& mode, int i, const ItemContent& shown, bool full);

// ---------------------------------------------------------------------------
// Outputs in cells

// 0x49 not in use, 0xFF on, 0 off; 0x49 for an n outside 0-134.
uint8_t GetOutputStateCode(unsigned n);
// Display code of the output's kind: blocking 0x80 (0x88 while blocked),
// discrete 0x82, signalling 0x43, other kinds 0x50.
uint8_t GetOutputTypeLetter(const COutput& output);
// The value background of an output cell: red for a blocking, green for an
// enable and yellow for any other output that is on and counts as an
// alarm; else the cell's own colour.
unsigned GetOutputCellColour(const COutput& output, unsigned background);

// A discrete output whose switch-on condition is empty: the operator
// switches it by hand.
bool IsHandSwitchedOutput(unsigned n);
// The operator's switch request: off when the output is on, else on; the
// output pass acts on it at its next run.
void RequestOutputToggle(unsigned n);

// ---------------------------------------------------------------------------
// Settable calculated channels (flat channels 188-211)

// Whether the channel's evaluator accepts a set value.
bool IsSettableCalculatedChannel(int channel);

// One step of the value of a settable calculated channel: direction 1 up,
// 2 down; fast while the key is held (the step grows with every call in
// the same direction); digits sets the finest step (0.001 for 5 digits),
// which grows tenfold per decade of the value. The evaluator keeps the new
// value inside the channel's range.
void StepCalculatedValue(int channel, int direction, bool fast, int digits);

// The acceleration shared by every screen that steps a value.
struct CalculatedStepState {
    uint32_t multiplier = 1;
    float step = 0.0f;
    int direction = 0;
};
extern CalculatedStepState g_calculatedStep;

// ---------------------------------------------------------------------------
// Cell texts (font 1, in the current colours)

// Whether a two-state channel's logic is inverted: byte 10 bit 3 of a
// network channel's record, byte 18 bit 7 of a discrete input's.
bool IsTwoStateInverted(CChannelRef ref);
// The mark of an acknowledge key in alarm, font 1: K, H and its alarm
// group's number (1-8).
void PutAcknowledgeKeyMarkAt(CChannelRef ref, int x, int y, bool transparent);

// A channel without a value: the not-in-use text when it is switched off,
// else ten stars.
void DrawNoValueText(int x, int y, bool off);
// The channel's two alarm-mark characters: H or L (blinking once a second
// while not silenced), then the same again for an LL/HH limit, else a blank.
void PutAlarmMarksAt(const CAbstractInput& input, int x, int y, int font = 1);
// Whether blinking texts are in their dark half (the hundredths of the
// current second below 50).
bool IsBlinkDark();

// ---------------------------------------------------------------------------
// Program clocks

// hh:mm:ss of a clock (already rounded) at (x, y).
void PutProgramClockAt(const ProgramTime& time, int x, int y, int font = 1);
// The number of a program at the cursor: program 0 as its fixed text,
// others as two digits.
void PutProgramNumber(int program, int font = 1);
// The pause clock is shown: pausing allowed and the program paused.
bool IsProgramPauseShown();

// ---------------------------------------------------------------------------
// Group screens (grid screens, bar groups)

SoftKeyLabel GetNextKindLabel();
SoftKeyLabel GetPreviousGroupLabel();
SoftKeyLabel GetNextGroupLabel();
// Soft keys 9-11 (i 3-5): the next kind of screen unless one kind alone has
// groups, the previous and the next group unless there is only one group;
// null for any other i.
SoftKeyLabel GetGroupSoftKeyLabel(int i, int groupCount);
// The index one step (-1 back, +1 on) from index among count groups, round
// at the ends; index itself without groups.
int StepGroupIndex(int index, int step, int count);
// A group record's 19-character name as the screen's title.
const char* GetGroupTitle(const uint8_t (&name)[19]);
// The labels of working a settable value: step it, type it.
SoftKeyLabel GetAdjustLabel();
SoftKeyLabel GetTypeValueLabel();
