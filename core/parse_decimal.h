#pragma once
// The decimal number parser shared by the real-number editor and the formula
// compiler.

// Blanks, an optional '+' or '-', digits, an optional '.' and more digits;
// no exponent (parsing stops at the first other character). No digit at all
// gives 0. Any number of digits is read without overflow: the result is
// always finite, a value beyond the double range gives the largest double of
// its sign. text may be null (0).
double ParseDecimal(const char* text);
double ParseDecimal(const unsigned char* text);
