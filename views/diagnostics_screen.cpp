/*
 * Shows live analog readings or a hexadecimal dump of the data flash, chosen by index_: 0 is the
 * readings, 1 to 3 are the chips. OnKey changes the view, page, part or flags and then calls Draw
 * itself, so a handled key shows its effect at once. Draw hands over to DrawReadings or
 * DrawFlashPage, which take their choices from the four g_debug variables. These live outside the
 * mode object, so they do not depend on its lifetime.
 */
#include "views/diagnostics_screen.h"

#include "core/channel_ref.h"
#include "core/config_records.h"
#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/spi_flash.h"
#include "core/state_reset.h"
#include "display/display_manager.h"
#include "display/graphics.h"
#include "display/mode_factory.h"
#include "views/device_state_screen.h"

uint16_t g_debugPage = 0;
uint16_t g_debugPart = 0;
uint16_t g_debugModuleGroups = 0;
uint16_t g_debugRawThermo = 0;

namespace {

// A new g_debug setting needs a line here as well, or it keeps its old value when the others
// return to zero.
const StateReset kStateReset([] {
    g_debugPage = 0;
    g_debugPart = 0;
    g_debugModuleGroups = 0;
    g_debugRawThermo = 0;
});

constexpr int kChipViews = 3;
// 26 rows of 12 bytes make 312, exactly kPartBytes. DrawFlashPage indexes its buffer by row and
// column without a bounds check, so a larger product would read past the end.
constexpr int kDumpRows = 26;
constexpr int kRowBytes = 12;

constexpr unsigned kHeadColour = 4;

// Without a flash object one page is assumed, which gives DrawFlashPage a non-zero divisor and
// OnKey a last page of 0.
unsigned PagesPerChip() { return g_dataFlash != nullptr ? g_dataFlash->GetPagesPerChip() : 1u; }

void PutHexDigit(unsigned v) {
    v &= 0xF;
    g_graphics.PutChar(static_cast<uint8_t>(v < 10 ? '0' + v : 'A' + v - 10), kFontSmall, false);
}

// Shifts each digit down to the low four bits, highest first, and PutHexDigit masks off the rest:
// 0x138 with 4 digits prints 0138. Bits above the requested digits are dropped.
void PutHex(unsigned value, int digits) {
    for (int d = digits - 1; d >= 0; --d) PutHexDigit(value >> (4 * d));
}

// Whether channel group k of the readings is shown, and which group it is.
bool ShownGroup(int k, uint32_t& group) {
    const HardwareConfig& hw = g_hardwareWorkingCopy;
    if (g_debugModuleGroups != 0) {
        group = 4 + static_cast<uint32_t>(k);
        return hw.analogModules[k] > 1;
    }
    group = static_cast<uint32_t>(k);
    // A board code of 0 still shows the group when slot k + 1 has type 5.
    return hw.boardCodes[k] > 1 || (hw.boardCodes[k] == 0 && hw.slotTypes[k + 1] == 5);
}

void DrawChannelReadings(int k, uint32_t group) {
    for (uint32_t n = 0; n < 8; ++n) {
        const CChannelRef ref(group, n);
        const CAbstractInput* input = GetInputObject(ref);
        if (input == nullptr || !input->IsAnalog(ref)) continue;
        // The row follows the channel number, so a skipped channel leaves a gap: channel 3 is at y
        // 59 whether or not 0 to 2 are drawn.
        const int y = 29 + 10 * static_cast<int>(n);

        double value = input->GetValue(ref);
        if (g_debugRawThermo != 0 && input->GetTypeCode() == kTypeThermo) {
            if (const auto* thermo = dynamic_cast<const CThermoInput*>(input))
                value = thermo->GetUncompensatedTemperature(ref);
        }
        g_graphics.PutFloatAt(NarrowToFloat(value), 6, true, false, 27 + 110 * k, y, kFontSmall, false);

        // Stays 0 for an input that is neither a pulse nor a real input.
        double raw = 0.0;
        if (const auto* pulse = dynamic_cast<const CPulseInput*>(input)) {
            raw = pulse->GetPulses();
        } else if (const auto* real = dynamic_cast<const CRealInput*>(input)) {
            raw = real->Calibrate(real->GetFilteredRaw(), ref);
        }
        g_graphics.PutFloatAt(NarrowToFloat(raw), 7, true, false, 72 + 110 * k, y, kFontSmall, false);
    }
    const CChannelRef moduleRef(group, 0);
    const float* reference = GetColdJunctionTemperature(moduleRef);
    const uint8_t* faults = GetColdJunctionFaultCounter(moduleRef);
    g_graphics.PutFloatAt(reference != nullptr ? *reference : 0.0f, 6, true, false, 27 + 100 * k, 114, kFontSmall,
                          false);
    g_graphics.PutChar(' ', kFontSmall, false);
    g_graphics.PutNumber2(faults != nullptr ? *faults : 0, kFontSmall, false);
}

}  // namespace

const char* CDebugMode::GetTitle() const { return GetModeTitle(kModeDebug); }

void CDebugMode::Validate() {
    if (index_ < kReadings || index_ > kChipViews) index_ = kReadings;
}

void CDebugMode::Draw(bool, bool clear) {
    if (clear) ClearArea();
    if (index_ == kReadings) DrawReadings();
    else DrawFlashPage();
}

void CDebugMode::DrawReadings() const {
    const HardwareConfig& hw = g_hardwareWorkingCopy;
    g_graphics.SetColours(kHeadColour, kColourWorkArea);
    g_graphics.SetCursor(27, 19);
    PutFirmwareVersion(true, kFontSmall);
    for (int p = 0; p < 3; ++p) {
        g_graphics.PutChar('-', kFontSmall, false);
        g_graphics.PutNumber2(hw.boardCodes[p], kFontSmall, false);
    }
    for (int s = 0; s < 4; ++s) {
        g_graphics.PutChar(s == 0 ? '.' : '-', kFontSmall, false);
        g_graphics.PutNumber2(hw.slotTypes[s], kFontSmall, false);
    }
    if (g_dataFlash != nullptr && g_dataFlash->GetChipType() == 2) g_graphics.PutChar('W', kFontSmall, false);

    g_graphics.SetColours(kColourNearBlack, kColourWorkArea);
    for (int k = 0; k < 3; ++k) {
        uint32_t group = 0;
        if (ShownGroup(k, group)) DrawChannelReadings(k, group);
    }
}

void CDebugMode::DrawFlashPage() const {
    const unsigned perChip = PagesPerChip();
    // The modulo keeps the page within the chip without changing g_debugPage. With 4096 pages per
    // chip, page 5 in view 2 becomes 5 + 4096 = 4101, printed as 1005.
    const unsigned page = g_debugPage % perChip + static_cast<unsigned>(index_ - 1) * perChip;
    const unsigned offset = static_cast<unsigned>(g_debugPart % (kLastPart + 1)) * kPartBytes;
    uint8_t bytes[kPartBytes];
    bool read = false;
    // ReadBytes is given a 16-bit page, so a larger number would wrap to a different page; it is
    // left unread and drawn as dashes.
    if (g_dataFlash != nullptr && page <= 0xFFFF) {
        g_dataFlash->Lock();
        read = g_dataFlash->ReadBytes(static_cast<uint16_t>(page), static_cast<uint16_t>(offset), bytes, kPartBytes);
        g_dataFlash->Unlock();
    }

    g_graphics.SetColours(kColourNearBlack, kColourWorkArea);
    g_graphics.SetCursor(27, 19);
    PutHex(page, 4);
    for (int m = 0; m < kDumpRows; ++m) {
        g_graphics.SetCursor(27, 29 + 8 * m);
        PutHex(offset + static_cast<unsigned>(kRowBytes * m), 4);
        g_graphics.PutSpaces(2, kFontSmall);
        for (int b = 0; b < kRowBytes; ++b) {
            if (read) {
                PutHex(bytes[kRowBytes * m + b], 2);
            } else {
                g_graphics.PutCharRepeated('-', 2, kFontSmall, false);
            }
            g_graphics.PutChar(' ', kFontSmall, false);
            if (b == 5) g_graphics.PutChar(' ', kFontSmall, false);
        }
    }
}

int CDebugMode::OnKey(int key) {
    const uint16_t last = static_cast<uint16_t>(PagesPerChip() - 1);
    bool clear = false;
    switch (key) {
    case kKeyLeft: g_debugPage = g_debugPage == 0 || g_debugPage > last ? last : g_debugPage - 1; break;
    case kKeyRight: g_debugPage = g_debugPage >= last ? 0 : g_debugPage + 1; break;
    case kKeyUp: g_debugPart = g_debugPart == 0 ? 3 : g_debugPart - 1; break;
    case kKeyDown: g_debugPart = g_debugPart >= kLastPart ? 0 : g_debugPart + 1; break;
    case kKeyEnter:
        g_debugModuleGroups ^= 1;
        // The other set of groups may fill fewer columns, so the old figures have to be cleared
        // away.
        clear = true;
        break;
    case kKeySoft1:
        index_ = index_ >= kChipViews ? kReadings : index_ + 1;
        clear = true;
        break;
    // A jump past the end goes to page 0 and drops the remainder: with last at 4095, page 4075
    // leads to 4095 but 4076 to 0.
    case kKeySoft2: g_debugPage = g_debugPage + 20 > last ? 0 : g_debugPage + 20; break;
    case kKeySoft3: g_debugPage = 0; break;
    case kKeySoft4:
        g_debugRawThermo ^= 1;
        clear = true;
        break;
    default: return key;
    }
    Draw(true, clear);
    return kKeyUsed;
}
