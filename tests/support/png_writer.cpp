/*
 * Turns 16-bit controller pixels into an 8-bit RGB PNG through libpng's simplified write API and
 * chooses where the file goes. After a failed test, the name is built from the running test,
 * placed in the output folder, and the global frame buffer is passed down to the pixel conversion.
 * A write that fails comes back as false or an empty path, without an assertion of its own.
 */
#include "tests/support/png_writer.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "display/graphics.h"

bool WritePng(const std::string& path, const uint16_t* pixels, int width, int height, int stride) {
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width) return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint16_t p = pixels[static_cast<size_t>(y) * stride + x];
            const unsigned r = p & 0x1F;
            const unsigned g = (p >> 5) & 0x3F;
            const unsigned b = (p >> 11) & 0x1F;
            uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // The top bits are repeated at the bottom so that the full range is reached: red 31
            // gives 248 | 7 = 255, where the shift alone would stop at 248.
            out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
            out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
            out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr);
    png_image_free(&image);
    return ok != 0;
}

bool WriteFrameBufferPng(const std::string& path) {
    return WritePng(path, g_frameBuffer, kScreenWidth, kScreenHeight, kScreenWidth);
}

std::string TestOutputPath(const std::string& fileName) {
    const char* env = std::getenv("EMU_TEST_OUTPUT");
    std::error_code ec;
    std::filesystem::path dir;
    if (env != nullptr && *env != 0) {
        dir = env;
    } else {
        dir = std::filesystem::temp_directory_path(ec);
        if (ec) dir = ".";
        dir /= "emulator-test-screens";
    }
    // With an error code this does not throw; a folder that cannot be made shows up later, when
    // the file is written.
    std::filesystem::create_directories(dir, ec);
    return (dir / fileName).string();
}

std::string WriteScreenIfFailed() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr || !::testing::Test::HasFailure()) return {};
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + ".png";
    // Parameterized tests have slashes in their names, which would be taken as folders:
    // "A/Suite.Draws/0" becomes "A_Suite.Draws_0.png".
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    const std::string path = TestOutputPath(name);
    if (!WriteFrameBufferPng(path)) return {};
    std::printf("screen written to %s\n", path.c_str());
    return path;
}
