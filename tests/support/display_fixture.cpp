/*
 * Drives the display in simulated time and reads back what it drew. Key methods change the key
 * mask, scan the keypad and request a copy; Pass then advances the clock, runs the key step and
 * draws if that step says so. Tests therefore see the effect of a key only after a Pass. The menu
 * fixture builds on this by removing the operator groups and opening the technical screen.
 */
#include "tests/support/display_fixture.h"

#include <cstring>

#include "core/annunciator.h"
#include "core/channel_ref.h"
#include "core/event_journal.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/keypad.h"
#include "display/char_table.h"
#include "core/config_records.h"
#include "core/journal_events.h"
#include "display/display_manager.h"
#include "display/palette.h"
#include "tests/support/png_writer.h"
#include "tests/support/screen_reader.h"

namespace {

// Scans with no key down and takes keys out until GetKey returns 0, at most 32 of them, so a key
// left from before cannot reach the test.
void FlushKeypad() {
    for (int i = 0; i < 32; ++i) {
        g_keypad.Scan(0xFFFF);
        if (g_keypad.GetKey(200) == 0) break;
    }
    g_keypad.Scan(0xFFFF);
}

// A pressed key is a 0 bit: key 1 gives 0xFFFE, key 3 gives 0xFFFB. Keys run from 1 to 16; 0 would
// make the shift count negative.
uint16_t MaskOf(int key) { return static_cast<uint16_t>(~(1u << (key - 1))); }

}  // namespace

void DisplayFixture::SetUp() {
    DemoDeviceTest::SetUp();
    // Whatever the start found is not what these tests look at.
    g_annunciator.Clear(~0u);
    FlushKeypad();
    // Taken after the start, so that events the start wrote are not reported by SystemEvents.
    journalAtStart_ = CEventJournal::GetCount();
    DrawNow();
}

void DisplayFixture::TearDown() { WriteScreenIfFailed(); }

void DisplayFixture::Pass(int n) {
    for (int i = 0; i < n; ++i) {
        clock_.Advance(100);
        // The scan pass's key-hold step.
        g_keypad.TickHoldCounters();
        const bool due = pass_.RunKeyStep(keyMask_, copyRequested_);
        // One key change is announced to one key step only; later passes see just the held mask.
        copyRequested_ = false;
        if (due) {
            CDisplayPass::DrawScreen();
            ++screenDraws_;
        }
    }
}

void DisplayFixture::KeyDown(int key) {
    keyMask_ = MaskOf(key);
    g_keypad.Scan(keyMask_);
    copyRequested_ = true;
}

void DisplayFixture::KeyUp() {
    keyMask_ = 0xFFFF;
    g_keypad.Scan(keyMask_);
    copyRequested_ = true;
}

void DisplayFixture::Press(int key) {
    KeyDown(key);
    // Without this pass the release would overwrite the mask before any key step had seen the key
    // down.
    Pass();
    KeyUp();
    Pass();
}

void DisplayFixture::PressAll(std::initializer_list<int> keys) {
    for (int key : keys) Press(key);
}

void DisplayFixture::Hold(int key, int passes) {
    KeyDown(key);
    Pass(passes);
    KeyUp();
    Pass();
}

void DisplayFixture::DrawNow() {
    const int before = screenDraws_;
    // Gives up after 5 passes (500 ms) without reporting it, so a screen that never becomes due
    // cannot hang the test.
    for (int i = 0; i < 5 && screenDraws_ == before; ++i) Pass();
}

std::string DisplayFixture::Read(int x, int y, int count, int font) { return screen::ReadUtf8(x, y, count, font); }

std::string DisplayFixture::ReadTrimmed(int x, int y, int count, int font) {
    std::string s = Read(x, y, count, font);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string DisplayFixture::Shown(const char* utf8) {
    uint8_t codes[128] = {};
    // Expected texts take the same trip through display codes as the screen's own, so compare Read
    // with Shown(text), not with the literal.
    const std::size_t n = Utf8ToDisplay(utf8, std::strlen(utf8), codes, sizeof codes);
    return DisplayToUtf8(codes, n);
}

void DisplayFixture::SetChannelAlarm(int flat, bool silenced) {
    CAbstractInput* o = GetInputObject(CChannelRef::FromFlatIndex(flat));
    ASSERT_NE(o, nullptr);
    // Cleared first because the next call only adds bits: an old silenced bit would otherwise
    // survive silenced == false.
    o->ClearStatusBits(kStatusFaultMask | kStatusSignallingOff | kStatusSilenced);
    o->SetStatusBits(kStatusActive | (silenced ? kStatusSilenced : 0u));
}

std::vector<int> DisplayFixture::SystemEvents(uint32_t code) const {
    // The journal starts empty in every test, so it never fills in one.
    std::vector<int> objects;
    // Age 0 is the newest record. With 4 events at the start and 7 now, ages 2, 1, 0 are read,
    // which gives oldest first.
    for (int age = CEventJournal::GetCount() - journalAtStart_ - 1; age >= 0; --age) {
        EventRecord r{};
        if (GetEventRecord(age, r) && r.type == kEventSystem && r.code == code) objects.push_back(r.object);
    }
    return objects;
}

int DisplayFixture::LastSystemEventObject(uint32_t code) const {
    const std::vector<int> objects = SystemEvents(code);
    return objects.empty() ? -1 : objects.back();
}

std::string MenuRowText(int x, int y, int row, int count) {
    // Row 1 of a popup at (57, 39) is read at (67, 67): 57 + 10 and 39 + 14 * 2.
    return screen::ReadUtf8(x + 10, y + 14 * (row + 1), count, 1);
}

void MenuFixture::SetUp() {
    DisplayFixture::SetUp();
    // The counts go to zero before the mode is shown, and the final draw puts that mode on the
    // screen before the test body reads it.
    g_commonConfig.SetMnemoSchemeCount(0);
    g_commonConfig.SetTrendGroupCount(0);
    g_commonConfig.SetBarGroupCount(0);
    g_commonConfig.SetGridScreenCount(0);
    g_displayManager.ShowTech();
    DrawNow();
}

CShowMode* MenuFixture::Current() { return g_displayManager.GetCurrentMode(); }
int MenuFixture::CurrentId() { return Current()->GetModeId(); }
uint8_t MenuFixture::Flags() { return g_displayManager.GetPopupFlags(); }
const CMenuPopup& MenuFixture::Menu() { return g_displayManager.GetMenu(); }
std::string MenuFixture::Header() { return ReadTrimmed(28, 1, 25); }

std::string MenuFixture::MainRow(int row) {
    std::string s = MenuRowText(kMenuX, kMenuY, row, 23);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool MenuFixture::BandHas(int x0, int y0, int x1, int y1, unsigned colour) {
    // Both corners belong to the band; a reversed range has no pixels and gives false.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (screen::PixelAt(x, y) == PaletteColour(colour)) return true;
    return false;
}
