// Writes a configuration memory image from its text description:
//   make_config_image <description.txt> <image.dat>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/image_builder/image_builder.h"
#include "tools/image_builder/image_description.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_config_image <description.txt> <image.dat>\n");
        return 2;
    }
    image_builder::ImageBuilder image;
    std::string error;
    std::vector<uint8_t> bytes;
    if (!image_builder::ApplyDescriptionFile(image, argv[1], &error) || !image.Build(bytes, &error) ||
        !image_builder::WriteFile(argv[2], bytes, &error)) {
        std::fprintf(stderr, "make_config_image: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
