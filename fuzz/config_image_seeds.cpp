// Writes the seeds of the configuration image target into the folder given:
// the built-in image, truncated copies of it, the built-in image with an
// operator's script in its header, and patch inputs whose scripts walk the
// menus, screens and settings modes (fuzz/config_image_input.h).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/config_image.h"
#include "display/show_mode.h"
#include "fuzz/config_image_input.h"
#include "fuzz/support/seed_writer.h"

namespace {

using seed_writer::Write;

void WritePatches(const std::string& name, const PatchInputWriter& input) { Write(name, input.Bytes()); }

constexpr uint8_t kMenu = Press(kKeyMenu);
constexpr uint8_t kUp = Press(kKeyUp);
constexpr uint8_t kDown = Press(kKeyDown);
constexpr uint8_t kLeft = Press(kKeyLeft);
constexpr uint8_t kRight = Press(kKeyRight);
constexpr uint8_t kEnter = Press(kKeyEnter);
constexpr uint8_t kSoft1 = Press(kKeySoft1);
constexpr uint8_t kSoft2 = Press(kKeySoft2);
constexpr uint8_t kSoft3 = Press(kKeySoft3);
constexpr uint8_t kSoft4 = Press(kKeySoft4);

std::vector<uint8_t> Steps(std::initializer_list<std::initializer_list<uint8_t>> parts) {
    std::vector<uint8_t> steps;
    for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

std::vector<uint8_t> Repeat(uint8_t step, int n) { return std::vector<uint8_t>(static_cast<size_t>(n), step); }

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// From the first item of a menu of n items to item k (1-based): down from
// the top, or up from the bottom (RIGHT pages to the last item).
std::vector<uint8_t> Item(int k, int n) {
    if (k - 1 <= n - k + 1) return Repeat(kDown, k - 1);
    return Steps({{kRight}}) + Repeat(kUp, n - k);
}

// Most seeds run without the flash store and without the pictures of the
// mimic schemes, which cost a third and two thirds of a run; those that look
// at the archives have the store, the whole images and a few patched ones
// keep the pictures.
enum Extras { kNothing = 0, kFlashStore = 1, kPictures = 2 };
PatchInputWriter Script(const std::vector<uint8_t>& steps, int extras = kNothing) {
    if (steps.size() > kMaxOperatorSteps) std::abort();
    return PatchInputWriter(steps, (extras & kFlashStore) != 0, (extras & kPictures) != 0);
}

// A look at a screen: its soft keys.
constexpr std::initializer_list<uint8_t> kLookAround = {kSoft2, kSoft3, kSoft1};

}  // namespace

int main(int argc, char** argv) {
    if (!seed_writer::Open(argc, argv)) return 2;

    // The built-in image as it stands and cut short: below the blocks' end
    // (refused), at it, at the tail and in the tail.
    Write("builtin", kDemoImage, kDemoImageSize);
    for (const size_t size : {size_t{kImageBlocksEnd} - 1, size_t{kImageBlocksEnd}, size_t{kImageTailOffset},
                              (size_t{kImageTailOffset} + kDemoImageSize) / 2}) {
        if (size < kDemoImageSize) Write("builtin-cut-" + std::to_string(size), kDemoImage, size);
    }
    {
        // The whole image with a walk through the menu in its header.
        std::vector<uint8_t> image(kDemoImage, kDemoImage + kDemoImageSize);
        const std::vector<uint8_t> steps = Steps({{kMenu, kDown, kDown, kDown, kEnter}, kLookAround});
        image[kImageScriptOffset] = static_cast<uint8_t>(steps.size());
        std::copy(steps.begin(), steps.end(), image.begin() + kImageScriptOffset + 1);
        Write("builtin-with-keys", image);
    }

    // The first menu page, entry by entry, then around each screen (the
    // first four entries open a list of groups when there are several).
    for (int item = 1; item <= 9; ++item) {
        const auto steps = Steps({{kMenu}}) + Item(item, 9) + Steps({{kEnter}}) +
                           (item <= 4 ? Steps({{kEnter}}) : Steps({{}})) + Steps({kLookAround});
        WritePatches("menu1-item" + std::to_string(item), Script(steps, item == 2 ? kFlashStore : item == 1 ? kPictures : kNothing));
    }
    // The second page; the last entry opens the access code.
    for (int item = 1; item <= 6; ++item) {
        const auto steps = Steps({{kMenu, kSoft2}}) + Item(item, 6) + Steps({{kEnter}, kLookAround});
        WritePatches("menu2-item" + std::to_string(item), Script(steps));
    }
    WritePatches("menu2-diagnostics", Script(Steps({{kMenu, kSoft2, kSoft4}, kLookAround})));
    // The clock: fields up and down, then ENTER sets it.
    WritePatches("clock", Script(Steps({{kMenu, kSoft2}}) + Item(4, 6) +
                                 Steps({{kEnter, kUp, kRight, kUp, kRight, kDown, kLeft, kEnter}})));
    // Configuration mode with the access code 0000 (a load clears the codes),
    // each entry of the configuration menu and its first submenu entry; the
    // last entry leaves configuration mode (an apply).
    const std::vector<uint8_t> enter = Steps({{kMenu, kSoft2}}) + Item(6, 6) + Steps({{kEnter, kEnter}});
    for (int item = 1; item <= 12; ++item) {
        const auto steps = enter + Item(item, 12) + Steps({{kEnter, kEnter, kSoft2, kSoft3}});
        WritePatches("configure-item" + std::to_string(item), Script(steps, item == 3 || item == 12 ? kFlashStore : kNothing));
    }
    // A wrong code.
    WritePatches("configure-wrong-code",
                 Script(Steps({{kMenu, kSoft2}}) + Item(6, 6) + Steps({{kEnter, kUp, kEnter, Wait(1)}})));
    // Acknowledge, held program keys (a split screen where key 15 serves).
    WritePatches("keys-held", Script(Steps({{Press(kKeyAck), Press(kKeyAck, 4), Press(kKeyProgram1, 12),
                                             Press(kKeyProgram2, 1), Press(kKeyProgram3, 1)}})));
    // The operator's ways on the screens: the loop trend's modes, setpoint,
    // loops, its tuning parameters (ENTER held 3 s) and the autotune set-up;
    const auto loopTrend = Steps({{kMenu}}) + Item(6, 9) + Steps({{kEnter}});
    WritePatches("loop-trend-modes", Script(loopTrend + Steps({{kSoft2, kUp, kUp, kDown, kSoft1, kUp, kRight, kSoft3,
                                                                kSoft2, kRight, kSoft2, kDown, kLeft, kLeft, kSoft4}})));
    WritePatches("loop-trend-tuning", Script(loopTrend + Steps({{Press(kKeyEnter, 15), kRight, kUp, kDown, kSoft1,
                                                                 kSoft2}})));
    // the trend screens' history and pens;
    const auto trends = Steps({{kMenu}}) + Item(2, 9) + Steps({{kEnter, kEnter}});
    WritePatches("trend-keys", Script(trends + Steps({{kLeft, kLeft, kRight, kUp, kDown, kEnter, kSoft1, kSoft2, kSoft3,
                                                       kLeft, kSoft4, kEnter, kSoft2}}), kFlashStore));
    WritePatches("bars-keys", Script(Steps({{kMenu}}) + Item(3, 9) + Steps({{kEnter, kEnter, kDown, kRight, kUp, kEnter, kUp,
                                                                           kEnter, kSoft1, kSoft2, kSoft3, kSoft4}})));
    // a program started (soft key 2 held 2 s) and paused (soft key 4);
    WritePatches("program-run", Script(Steps({{kMenu}}) + Item(7, 9) + Steps({{kEnter, kDown, Press(kKeySoft2, 12), Wait(1),
                                                                             Press(kKeySoft4, 12), kSoft3, kEnter}})));
    // a scheme's elements and their values;
    WritePatches("scheme-keys", Script(Steps({{kMenu, kEnter, kDown, kEnter, kDown, kRight, kEnter, kUp, kEnter, kRight, kEnter,
                                               kDown, kEnter, kSoft1, kSoft2, kSoft3, kSoft4}}),
                                       kPictures));
    // the alarm-limit table and the journal;
    WritePatches("limit-table-edit", Script(Steps({{kMenu, kSoft2}}) + Item(3, 6) +
                                            Steps({{kEnter, kDown, kEnter, kUp, kUp, kEnter, kRight, kEnter, kDown, kEnter,
                                                    kSoft2, kSoft3}})));
    WritePatches("journal-keys", Script(Steps({{kMenu}}) + Item(8, 9) + Steps({{kEnter, kDown, kDown, kUp, kSoft1, kSoft2,
                                                                            kSoft3, kSoft4, kRight, kLeft}})));
    // each entry of the two submenus (channel settings, display groups);
    for (int sub = 1; sub <= 5; ++sub) {
        const auto steps = enter + Steps({{kEnter}}) + Item(sub, 5) +
                           Steps({{kEnter, kDown, kEnter, kUp, kEnter, kDown, kDown, kEnter, kSoft2, kSoft3}});
        WritePatches("configure-channels" + std::to_string(sub), Script(steps));
    }
    for (int sub = 1; sub <= 3; ++sub) {
        const auto steps = enter + Item(9, 12) + Steps({{kEnter}}) + Item(sub, 3) +
                           Steps({{kEnter, kDown, kEnter, kUp, kEnter, kSoft2, kDown, kEnter}});
        WritePatches("configure-groups" + std::to_string(sub), Script(steps));
    }
    // rows of the settings screens edited: ENTER, a step, ENTER.
    for (int item = 1; item <= 9; ++item) {
        const auto steps = enter + Item(item, 12) +
                           Steps({{kEnter, kEnter, kDown, kEnter, kUp, kEnter, kDown, kDown, kEnter, kDown, kEnter,
                                   kSoft2, kDown, kEnter, kUp, kEnter}});
        WritePatches("configure-edit" + std::to_string(item), Script(steps));
    }

    // The host stalls: the archive catches up.
    WritePatches("stalls", Script(Steps({{Stall(1), Wait(1), Stall(12), Wait(1), Stall(3), Wait(1)}}), kFlashStore));

    // Records changed in place: a device identifier, a block's first record
    // set to ones, the tail's picture store cut into, with a screen each.
    const auto walk = Steps({{kMenu, kEnter, kSoft2}});
    {
        const char id[4] = {'9', '9', 'x', '\0'};
        WritePatches("patch-header-id", Script(walk, kFlashStore).Patch(kHeaderRegion, kImageDeviceIdOffset, id, sizeof id));
    }
    const std::vector<uint8_t> ones(64, 0xFF);
    for (size_t block = 0; block < kConfigBlockCount; ++block) {
        const ConfigBlockLayout& layout = kConfigBlockLayout[block];
        const size_t n = std::min<size_t>(ones.size(), layout.recordSize);
        const int extras = layout.block == ConfigBlock::ArchiveConfigs ? kFlashStore
                           : layout.block == ConfigBlock::MnemoSchemes ? kPictures
                                                                        : kNothing;
        WritePatches(std::string("patch-") + layout.name, Script(walk, extras).Patch(block, 0, ones.data(), n));
    }
    WritePatches("patch-tail", Script(walk, kPictures).Patch(kTailRegion, 40, ones.data(), 16).Patch(kTailRegion, 600, ones.data(), 16));
    return 0;
}
