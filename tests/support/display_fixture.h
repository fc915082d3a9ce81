#pragma once
// A controller started on its built-in image, with the test clock, whose
// display is driven pass by pass as the display thread drives it: keys go
// in through the keypad, the screen is read back through the screen reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/display_thread_step.h"
#include "tests/support/demo_device.h"

class DisplayFixture : public DemoDeviceTest {
protected:
    DisplayFixture() : DemoDeviceTest({2026, 3, 31, 10, 20, 30, 0}) {}

    void SetUp() override;
    void TearDown() override;

    // n display passes of 100 ms: the scan thread's hold counters tick, the
    // manager's key step runs with the key word, and the screen is drawn
    // when it is due.
    void Pass(int n = 1);
    // A key pressed and released at once, as a click on the panel.
    void Press(int key);
    void PressAll(std::initializer_list<int> keys);
    // A key held down for the given passes, then released.
    void Hold(int key, int passes);
    void KeyDown(int key);
    void KeyUp();
    // Passes until the screen was drawn once more.
    void DrawNow();

    // count characters of a font at (x, y), as UTF-8.
    static std::string Read(int x, int y, int count, int font = 0);
    // The same without trailing blanks.
    static std::string ReadTrimmed(int x, int y, int count, int font = 0);
    // A text as the screen reads it back: Cyrillic letters with a Latin
    // look-alike come back as the Latin ones.
    static std::string Shown(const char* utf8);

    // A channel in alarm (active, signalling on) for the status line and the
    // shortcuts.
    void SetChannelAlarm(int flat, bool silenced);

    // Objects of the system events of a code written since the test began,
    // oldest first; the newest one's object, or -1 when there is none.
    std::vector<int> SystemEvents(uint32_t code) const;
    int LastSystemEventObject(uint32_t code) const;

    CDisplayPass pass_;
    uint16_t keyMask_ = 0xFFFF;
    bool copyRequested_ = false;
    int screenDraws_ = 0;
    int journalAtStart_ = 0;
};

// Text of menu row i (1-based window row) of a popup at (x, y).
std::string MenuRowText(int x, int y, int row, int count);

class CMenuPopup;
class CShowMode;

// The display framework's own behaviour, on a configuration without
// operator groups: the device shows the I/O overview. With readers of the
// main menu and of the screen's header.
class MenuFixture : public DisplayFixture {
protected:
    void SetUp() override;

    static constexpr int kMenuX = 57;
    static constexpr int kMenuY = 39;

    static CShowMode* Current();
    static int CurrentId();
    static uint8_t Flags();
    static const CMenuPopup& Menu();
    // The title in the header line.
    static std::string Header();
    // Main menu row `row`, without trailing blanks.
    static std::string MainRow(int row);
    // Whether some pixel of the band has the palette colour.
    static bool BandHas(int x0, int y0, int x1, int y1, unsigned colour);
};
