#include "display/display_manager.h"

CDisplayManager g_displayManager;
