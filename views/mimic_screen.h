#pragma once
// The mimic diagram screen and its pictures.

// Decodes the schemes' pictures from the EEPROM picture store; runs at every
// configuration apply.
void LoadMnemoPictures();
