/*
 * Prints a roller's stored value unchanged and returns false, since neither callback alters it.
 */
#include "display/settings_places.h"

#include "display/graphics.h"

bool ShowValue2(uint8_t* value, const uint8_t*) {
    g_graphics.PutNumber2(*value, kFontMedium, false);
    return false;
}

bool ShowValue3(uint8_t* value, const uint8_t*) {
    g_graphics.PutNumber3(*value, kFontMedium);
    return false;
}
