#pragma once
// Channel categories of the channel selector rows (the row's count field,
// 1-16): which flat channel or object numbers a row may take, how many
// values its selector steps over, how a value is shown, and whether a
// chosen value counts as set for the rows it controls.
//
// Values here are the chosen number itself (a flat channel, an output
// number, an archive channel ...), without the none offset of rows that
// accept none: such rows store 0 for none and n + 1 for n.
#include <cstdint>

struct DialogItemDesc;

// Number of values of a category (the selector's range without none).
uint32_t GetCategoryRange(unsigned category);
// Whether the selector may stop on value (the acceptance test of the
// category, read from the live configuration and loop state).
bool IsCategoryValueAccepted(unsigned category, uint32_t value);
// Prints value as the category shows it, at the text cursor in font 1 and
// the current colours, padded to a fixed width so that a shorter value
// covers a longer one. A value outside the range shows the invalid mark.
void PutCategoryValue(unsigned category, uint32_t value);
// The stored value of a row counts as set (the boolean of a channel row
// for the rows it controls).
bool IsChannelSet(uint32_t storedValue, const DialogItemDesc* row);

// Characters PutCategoryValue fills.
inline constexpr int kCategoryValueChars = 6;
// What a selector or roller shows for a value outside its range.
void PutInvalidMark(int chars);
