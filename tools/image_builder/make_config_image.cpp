// Writes a configuration memory image from its text description, given as one
// or more files applied in order:
//   make_config_image <image.dat> <description.txt>...
#include <cstdio>
#include <string>
#include <vector>

#include "tools/image_builder/image_builder.h"
#include "tools/image_builder/image_description.h"

namespace {
// The device's own built-in image has this length; the EEPROM room after our
// pictures is zero, as the emulated EEPROM is before any load.
constexpr size_t kBuiltInImageSize = 148823;
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_config_image <image.dat> <description.txt>...\n");
        return 2;
    }
    image_builder::ImageBuilder image;
    std::string error;
    for (int i = 2; i < argc; ++i) {
        if (!image_builder::ApplyDescriptionFile(image, argv[i], &error)) {
            std::fprintf(stderr, "make_config_image: %s: %s\n", argv[i], error.c_str());
            return 1;
        }
    }
    std::vector<uint8_t> bytes;
    if (!image.Build(bytes, &error)) {
        std::fprintf(stderr, "make_config_image: %s\n", error.c_str());
        return 1;
    }
    if (bytes.size() < kBuiltInImageSize) bytes.resize(kBuiltInImageSize, 0);
    if (!image_builder::WriteFile(argv[1], bytes, &error)) {
        std::fprintf(stderr, "make_config_image: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
