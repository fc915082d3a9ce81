/*
 * Prints settings values in the medium font for the channel screens' rollers, and counts the
 * objects a display jump can reach. The callbacks return whether they altered the value: all but
 * ShowJumpObject only print and return false, while that one also corrects a value outside the
 * configured objects.
 */
#include "display/channel_settings_rows.h"

#include <algorithm>

#include "core/config_records.h"
#include "display/char_table.h"
#include "display/graphics.h"

namespace {

constexpr auto kNoneWord = "нет"_dt;

// Only the low two bits select a delay. Whether its value is in long form is looked up per code,
// separately for on and off.
bool ShowDelay(uint8_t code, bool on) {
    const CommonConfig& c = g_commonConfig;
    code &= 3;
    g_graphics.PutChar(static_cast<uint8_t>('1' + code), kFontMedium, false);
    g_graphics.PutChar(' ', kFontMedium, false);
    g_graphics.PutChar('-', kFontMedium, false);
    g_graphics.PutChar(' ', kFontMedium, false);
    const int value = on ? c.GetOnDelayValue(code) : c.GetOffDelayValue(code);
    const bool longForm = on ? c.IsOnDelayLong(code) : c.IsOffDelayLong(code);
    g_graphics.PutTimeOrTenths(value, longForm, false, kFontMedium);
    return false;
}

}  // namespace

// The configured count is capped by the fixed number of objects, so a larger stored count cannot
// lead past them.
int GetJumpTargetCount(unsigned mode) {
    const CommonConfig& c = g_commonConfig;
    switch (mode) {
    case 1: return std::min<int>(c.GetMnemoSchemeCount(), kMnemoSchemeCount);
    case 2: return std::min<int>(c.GetTrendGroupCount(), kTrendGroupCount);
    case 3: return std::min<int>(c.GetBarGroupCount(), kBarGroupCount);
    case 4: return std::min<int>(c.GetGridScreenCount(), kGridScreenCount);
    default: return 0;
    }
}

bool ShowUnitCode(uint8_t* value, const uint8_t*) {
    g_graphics.PutUnitName(*value, kFontMedium);
    return false;
}

bool ShowOnDelayCode(uint8_t* value, const uint8_t*) { return ShowDelay(*value, true); }

bool ShowOffDelayCode(uint8_t* value, const uint8_t*) { return ShowDelay(*value, false); }

bool ShowAveraging(uint8_t* value, const uint8_t*) {
    if (*value == 0) g_graphics.PutString(kNoneWord.c_str(), kFontMedium, false);
    else g_graphics.PutNumber3(*value, kFontMedium);
    return false;
}

bool ShowTenths(uint8_t* value, const uint8_t*) {
    // The leading digit is left out below 100: 5 prints 0,5 and 105 prints 10,5.
    if (*value >= 100) g_graphics.PutChar(static_cast<uint8_t>('0' + *value / 100), kFontMedium, false);
    g_graphics.PutChar(static_cast<uint8_t>('0' + *value / 10 % 10), kFontMedium, false);
    g_graphics.PutChar(',', kFontMedium, false);
    g_graphics.PutChar(static_cast<uint8_t>('0' + *value % 10), kFontMedium, false);
    return false;
}

bool ShowCorrection(uint8_t* value, const uint8_t*) {
    // The stored 99 means no correction: 0 gives -99, 99 gives +0 and 198 gives +99.
    const int v = static_cast<int>(*value) - 99;
    g_graphics.PutChar(v < 0 ? '-' : '+', kFontMedium, false);
    g_graphics.PutNumber2(v < 0 ? -v : v, kFontMedium, false);
    return false;
}

bool ShowJumpObject(uint8_t* value, const uint8_t* recordByte) {
    const unsigned mode = recordByte != nullptr ? (*recordByte & 0x07u) : 0u;
    if (mode == 0) {
        g_graphics.PutCharRepeated('-', 2, kFontMedium, false);
        return false;
    }
    const int n = GetJumpTargetCount(mode);
    bool changed = false;
    // With nothing configured, or a mode above 4, the value is forced to 0 and prints as 1. With
    // five objects, 5 becomes 0 and 7 becomes 4.
    if (n == 0) {
        changed = *value != 0;
        *value = 0;
    } else if (*value >= n) {
        // One past the last object: stepped up, back to the first; anything
        // further: stepped down from the first, to the last.
        *value = static_cast<uint8_t>(*value == n ? 0 : n - 1);
        changed = true;
    }
    g_graphics.PutNumber2(*value + 1, kFontMedium, false);
    return changed;
}
