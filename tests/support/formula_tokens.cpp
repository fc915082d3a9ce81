/*
 * Turns formula text into token bytes, left to right. At each position blanks are handled first,
 * then function names, then single characters; a function's token is its index in the name table.
 * Anything else throws, so a mistyped test formula fails at once.
 */
#include "tests/support/formula_tokens.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "core/formula_compiler.h"

std::vector<uint8_t> FormulaTokens(std::string_view text) {
    std::vector<uint8_t> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        if (c == '_') {
            tokens.push_back(kTokenBlank);
            ++i;
            continue;
        }
        // The longest function name that starts here (GTE before GT).
        int best = -1;
        size_t bestLength = 0;
        for (int t = 0; t < kFunctionTokenCount; ++t) {
            std::string_view name(kFormulaTokens[t].name);
            while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
            // Names are tried before operand letters, or INT would start as the operand I. The
            // strict comparison also skips names that are empty once trimmed.
            if (name.size() > bestLength && text.substr(i, name.size()) == name) {
                best = t;
                bestLength = name.size();
            }
        }
        if (best >= 0) {
            tokens.push_back(static_cast<uint8_t>(best));
            i += bestLength;
            continue;
        }
        static constexpr char kPunctuation[] = "()+-*/,";
        // strchr also finds the terminating zero, hence the '\0' test. '*' is at index 4 and
        // becomes kTokenOpen + 4.
        if (const char* p = std::strchr(kPunctuation, c); p && c != '\0') {
            tokens.push_back(static_cast<uint8_t>(kTokenOpen + (p - kPunctuation)));
        } else if (const char* q = std::strchr(kOperandChars, c); q && c != '\0') {
            tokens.push_back(static_cast<uint8_t>(kTokenDigit0 + (q - kOperandChars)));
        } else {
            throw std::invalid_argument("not a formula character: " + std::string(1, c));
        }
        ++i;
    }
    return tokens;
}
