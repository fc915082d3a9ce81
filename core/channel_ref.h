#pragma once
// Channel numbering: the flat channel number used in records and selectors,
// and the {number, group} reference that says on which module group a
// channel lives.
#include <cstdint>

#include "core/flags.h"

// Group layout of the channel space.
inline constexpr uint32_t kChannelGroupCount = 17;   // groups 0-16 hold channels
inline constexpr uint32_t kOutputGroup = 17;         // outputs: never a valid reference
inline constexpr uint32_t kCalculatedGroup = 15;     // evaluated channels P1-P24
inline constexpr uint32_t kExternalGroup = 16;       // network channels B1-B128

// Flat channel numbers.
inline constexpr int kFlatChannelCount = 340;        // 0-339: groups 0-16
inline constexpr int kFlatFirstCalculated = 188;
inline constexpr int kFlatFirstExternal = 212;
inline constexpr int kFlatFirstOutput = 340;         // output k is 340 + k
inline constexpr int kFlatOutputCount = 135;
inline constexpr int kFlatFirstTimer = 475;          // object numbering: timer k is 475 + k
inline constexpr int kFlatTimerCount = 10;
inline constexpr int kFlatFirstLogicResult = 485;    // object numbering: logic entry results
inline constexpr int kFlatFirstLoop = 475;           // loop numbering: loop n is 475 + n

// Per-kind object tables.
inline constexpr uint32_t kAnalogSlotCount = 108;
inline constexpr uint32_t kDiscreteSlotCount = 80;
inline constexpr uint32_t kArchiveIndexCount = 64;

class CChannelRef {
public:
    constexpr CChannelRef() = default;
    // Group first, as everywhere in the controller's code.
    constexpr CChannelRef(uint32_t group, uint32_t number) : m_number(number), m_group(group) {}

    constexpr void Clear() { m_number = 0; m_group = 0; }
    constexpr void CopyFrom(const CChannelRef& other) { m_number = other.m_number; m_group = other.m_group; }

    static constexpr CChannelRef FromFlatIndex(int i) {
        // A negative number has no channel: group 0 with a number that is
        // never valid.
        if (i < 0) return CChannelRef(0, static_cast<uint32_t>(i));
        if (i < 48) return CChannelRef(static_cast<uint32_t>(i / 16), static_cast<uint32_t>(i % 16));
        if (i < 56) return CChannelRef(3, static_cast<uint32_t>(i - 48));
        if (i < 188) {
            const int k = i - 56;
            return CChannelRef(static_cast<uint32_t>(4 + k / 12), static_cast<uint32_t>(k % 12));
        }
        if (i < 212) return CChannelRef(kCalculatedGroup, static_cast<uint32_t>(i - 188));
        if (i < 340) return CChannelRef(kExternalGroup, static_cast<uint32_t>(i - 212));
        return CChannelRef(kOutputGroup, static_cast<uint32_t>(i - 340));
    }

    // 0-339 for a valid reference; 0 for an invalid one (test IsValid first).
    constexpr int GetFlatIndex() const {
        if (!IsValid()) return 0;
        const int g = static_cast<int>(m_group);
        const int n = static_cast<int>(m_number);
        if (g < 3) return 16 * g + n;
        if (g == 3) return 48 + n;
        if (g < 15) return 12 * g + 8 + n;
        if (g == 15) return 188 + n;
        return 212 + n;
    }

    constexpr uint32_t GetNumber() const { return m_number; }
    constexpr uint32_t GetGroup() const { return m_group; }

    constexpr bool Equals(const CChannelRef& other) const {
        return m_group == other.m_group && m_number == other.m_number;
    }
    constexpr bool operator==(const CChannelRef& other) const { return Equals(other); }

    constexpr bool IsValid() const { return m_group < kChannelGroupCount && m_number < GetGroupSize(); }

    // A walk over all channels: valid references step on within and across
    // groups and end on {0, 17}; an invalid one restarts at {0, 0}.
    constexpr void Next() {
        if (!IsValid()) { Clear(); return; }
        ++m_number;
        if (m_number >= GetGroupSize()) {
            m_number = 0;
            ++m_group;
        }
    }

    constexpr uint32_t GetGroupSize() const {
        if (m_group < 3) return 16;
        if (m_group == 3) return 8;
        if (m_group < 15) return 12;
        if (m_group == 15) return 24;
        if (m_group == 16) return 128;
        return 0;
    }

    constexpr uint32_t GetModuleCode() const {
        if (m_group < 3) return 1 + m_group;            // 1-3
        if (m_group == 3) return 4;
        if (m_group < 9) return 11 + (m_group - 4);     // 11-15
        if (m_group < 12) return 21 + (m_group - 9);    // 21-23
        if (m_group < 15) return 31 + (m_group - 12);   // 31-33
        return 0;
    }

    constexpr bool IsAnalog16() const { return m_group < 3; }
    constexpr bool IsDiscrete8() const { return m_group == 3; }
    constexpr bool IsAnalog12() const { return m_group >= 4 && m_group <= 8; }
    constexpr bool IsDiscrete12A() const { return m_group >= 9 && m_group <= 11; }
    constexpr bool IsDiscrete12B() const { return m_group >= 12 && m_group <= 14; }
    constexpr bool IsDiscrete12() const { return m_group >= 9 && m_group <= 14; }
    constexpr bool IsAnalog() const { return IsAnalog16() || IsAnalog12(); }
    constexpr bool IsDiscrete() const { return IsDiscrete8() || IsDiscrete12(); }
    constexpr bool IsMeasured() const { return m_group < 15; }
    constexpr bool IsLocal() const { return m_group < 16; }
    constexpr bool IsCalculated() const { return m_group == kCalculatedGroup; }
    constexpr bool IsExternal() const { return m_group == kExternalGroup; }

    // Slot in the analog object table (0-107) for analog groups; for other
    // groups the number alone, so callers test IsAnalog first.
    constexpr uint32_t GetAnalogSlot() const {
        if (IsAnalog16()) return 16 * m_group + m_number;
        if (IsAnalog12()) return 12 * m_group + m_number;
        return m_number;
    }

    // Slot in the discrete object table (0-79); 0 for other groups.
    constexpr uint32_t GetDiscreteSlot() const {
        if (IsDiscrete8()) return m_number;
        if (IsDiscrete12()) return 12 * m_group + m_number - 100;
        return 0;
    }

    // Index of the channel's input record and accounting pages (0-63); only
    // numbers 0-7 of the analog groups have one, every other reference gives 0.
    constexpr uint32_t GetArchiveIndex() const {
        if (m_number >= 8) return 0;
        if (IsAnalog16()) return 8 * m_group + m_number;
        if (IsAnalog12()) return 8 * (m_group - 1) + m_number;
        return 0;
    }

private:
    uint32_t m_number = 0;
    uint32_t m_group = 0;
};

static_assert(sizeof(CChannelRef) == 8);
