#include "core/parse_decimal.h"

#include <cfloat>
#include <cstdint>

namespace {

// 10 to the n by repeated squaring.
double Pow10(int n) {
    double result = 1.0;
    double square = 10.0;
    while (n > 0) {
        if (n & 1) result *= square;
        square *= square;
        n >>= 1;
    }
    return result;
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Digits beyond this many significant ones only scale the value: 19 digits
// always fit an unsigned 64-bit mantissa.
constexpr int kMaxSignificant = 19;
// Larger scales are far outside the double range either way.
constexpr int kScaleLimit = 100000;

}  // namespace

double ParseDecimal(const unsigned char* text) {
    if (text == nullptr) return 0.0;
    const unsigned char* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    uint64_t mantissa = 0;
    int significant = 0;
    int scale = 0;  // the value is mantissa x 10^scale
    for (; IsDigit(*p); ++p) {
        if (significant < kMaxSignificant) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            if (mantissa != 0) ++significant;
        } else if (scale < kScaleLimit) {
            ++scale;  // an integer digit past the mantissa still counts
        }
    }
    if (*p == '.') {
        ++p;
        for (; IsDigit(*p); ++p) {
            if (significant < kMaxSignificant) {
                mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
                if (mantissa != 0) ++significant;
                if (scale > -kScaleLimit) --scale;
            }
        }
    }
    double value = static_cast<double>(mantissa);
    if (mantissa != 0 && scale != 0) {
        if (scale > 0) {
            value *= Pow10(scale);
            if (value > DBL_MAX) value = DBL_MAX;
        } else {
            value /= Pow10(-scale);  // an infinite divisor gives 0
        }
    }
    return negative ? -value : value;
}

double ParseDecimal(const char* text) { return ParseDecimal(reinterpret_cast<const unsigned char*>(text)); }
