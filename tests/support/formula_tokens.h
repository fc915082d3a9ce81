#pragma once
// Formula token strings written as text, as the formula editor shows them:
// function names (SIN, LN, EQ ...), the characters ( ) + - * / , digits,
// I P B W K Z and the point. Blanks are skipped; '_' is the blank token 52.
#include <cstdint>
#include <string_view>
#include <vector>

std::vector<uint8_t> FormulaTokens(std::string_view text);
