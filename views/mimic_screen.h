#pragma once
// The mimic diagram screen and its pictures: LoadMnemoPictures decodes the
// schemes' pictures from the EEPROM picture store at every configuration
// apply (declared with what else the core asks of the display).
#include "core/display_interface.h"
