#include "views/mimic_screen.h"

// The picture store is not read yet.
void LoadMnemoPictures() {}
