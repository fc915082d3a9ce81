#pragma once
// Bit helpers and the two flag-set types that hold every status word of the
// controller, plus the roller steps shared by the screens and archives.
#include <concepts>
#include <cstdint>
#include <type_traits>

// Returns v with bit n set; a bit beyond the width of v leaves it as it is.
template <std::integral T>
constexpr T SetBit(T v, unsigned n) {
    if (n >= sizeof(T) * 8) return v;
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(v) | static_cast<U>(U{1} << n));
}

// Returns v with bit n cleared.
template <std::integral T>
constexpr T ClearBit(T v, unsigned n) {
    if (n >= sizeof(T) * 8) return v;
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(v) & static_cast<U>(~static_cast<U>(U{1} << n)));
}

// Tests bit n of the low byte only: the status bytes are tested this way, so
// bits 8 and up never test true.
template <std::integral T>
constexpr bool TestBit(T v, unsigned n) {
    if (n >= 8) return false;
    const auto low = static_cast<unsigned>(static_cast<std::make_unsigned_t<T>>(v) & 0xFFu);
    return ((low >> n) & 1u) != 0;
}

template <std::integral T>
constexpr bool IsBitSet(T v, unsigned n) { return TestBit(v, n); }

template <std::integral T>
constexpr bool IsBitClear(T v, unsigned n) { return !TestBit(v, n); }

// In-place forms for bytes and words.
constexpr void SetFlagBit(uint8_t& byte, unsigned n) { byte = SetBit(byte, n); }
constexpr void ClearByteBit(uint8_t& byte, unsigned n) { byte = ClearBit(byte, n); }
constexpr void ClearWordBit(uint32_t& word, unsigned n) { word = ClearBit(word, n); }

// A 32-bit word of flag bits: the status word of inputs, outputs, loops and
// the cycle-program control.
class FlagWord {
public:
    constexpr FlagWord() = default;
    constexpr FlagWord(uint32_t value) : m_value(value) {}
    constexpr FlagWord& operator=(uint32_t value) { m_value = value; return *this; }

    constexpr bool Test(uint32_t mask) const { return (m_value & mask) != 0; }
    constexpr void Set(uint32_t mask) { m_value |= mask; }
    constexpr uint32_t Clear(uint32_t mask) { m_value &= ~mask; return m_value; }
    constexpr uint32_t Get() const { return m_value; }

private:
    uint32_t m_value = 0;
};

// An 8-bit cell of flag bits, all clear when constructed.
class FlagByte {
public:
    constexpr FlagByte() = default;

    constexpr bool Test(uint32_t mask) const { return (m_value & (mask & 0xFFu)) != 0; }
    constexpr void Set(uint32_t mask) { m_value = static_cast<uint8_t>(m_value | (mask & 0xFFu)); }
    constexpr void Clear(uint32_t mask) { m_value = static_cast<uint8_t>(m_value & ~mask); }
    constexpr void Assign(uint32_t value) { m_value = static_cast<uint8_t>(value); }
    constexpr uint8_t Get() const { return m_value; }

private:
    uint8_t m_value = 0;
};

// Roller step: a value outside [low, high] is pulled to the nearer bound
// without a step; direction 1 or 3 steps down, 2 or 4 up, wrapping round.
constexpr uint32_t StepWrapped(uint32_t value, uint32_t direction, uint32_t low, uint32_t high) {
    if (value < low) return low;
    if (value > high) return high;
    switch (direction) {
    case 1:
    case 3: return value == low ? high : value - 1;
    case 2:
    case 4: return value == high ? low : value + 1;
    default: return value;
    }
}

// As StepWrapped, but stops at the bounds.
constexpr uint32_t StepClamped(uint32_t value, uint32_t direction, uint32_t low, uint32_t high) {
    if (value < low) return low;
    if (value > high) return high;
    switch (direction) {
    case 1:
    case 3: return value == low ? low : value - 1;
    case 2:
    case 4: return value == high ? high : value + 1;
    default: return value;
    }
}
