// Draws the demo pictures of the mimic schemes, 613 x 471 palette PNGs the
// controller decodes into its picture buffers:
//   mimic_art <output folder>
// writes heater.png (a tank with a heating jacket, its inlet valve and an
// outlet pump; 16 colours, 4 bits a pixel) and boiler.png (a boiler with its
// burner, chimney, steam line and feed pump; 8 bits a pixel, shaded). The
// live elements of the demo schemes (resources/demo/eeprdemo-mimic.txt)
// stand on the places drawn for them here.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 613;
constexpr int kHeight = 471;

struct Rgb {
    uint8_t r, g, b;
};

class Canvas {
public:
    Canvas() : pixels_(static_cast<size_t>(kWidth) * kHeight, 0) {}

    void Plot(int x, int y, uint8_t c) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels_[static_cast<size_t>(y) * kWidth + x] = c;
    }
    uint8_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * kWidth + x]; }
    void Fill(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Plot(x, y, c);
    }
    void Frame(int x0, int y0, int x1, int y1, uint8_t c, int t = 1) {
        Fill(x0, y0, x1, y0 + t - 1, c);
        Fill(x0, y1 - t + 1, x1, y1, c);
        Fill(x0, y0, x0 + t - 1, y1, c);
        Fill(x1 - t + 1, y0, x1, y1, c);
    }
    void Line(int x0, int y0, int x1, int y1, uint8_t c, int t = 1) {
        const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int e = dx - dy;
        for (;;) {
            Fill(x0 - t / 2, y0 - t / 2, x0 + (t - 1) / 2, y0 + (t - 1) / 2, c);
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * e;
            if (e2 > -dy) { e -= dy; x0 += sx; }
            if (e2 < dx) { e += dx; y0 += sy; }
        }
    }
    // An ellipse filled, or only the half above (top) or below its centre.
    void Ellipse(int cx, int cy, int rx, int ry, uint8_t c, int half = 0) {
        for (int y = -ry; y <= ry; ++y) {
            if ((half < 0 && y > 0) || (half > 0 && y < 0)) continue;
            const double f = 1.0 - static_cast<double>(y) * y / (static_cast<double>(ry) * ry);
            const int w = static_cast<int>(rx * std::sqrt(std::max(0.0, f)) + 0.5);
            Fill(cx - w, cy + y, cx + w, cy + y, c);
        }
    }
    void EllipseOutline(int cx, int cy, int rx, int ry, uint8_t c, int half = 0) {
        for (int a = 0; a < 720; ++a) {
            const double t = a * 3.14159265358979 / 360.0;
            const int x = cx + static_cast<int>(std::lround(rx * std::cos(t)));
            const int y = cy + static_cast<int>(std::lround(ry * std::sin(t)));
            if ((half < 0 && y > cy) || (half > 0 && y < cy)) continue;
            Plot(x, y, c);
            Plot(x, y + (y < cy ? 1 : -1), c);
        }
    }
    void Disc(int cx, int cy, int r, uint8_t c) { Ellipse(cx, cy, r, r, c); }
    void Circle(int cx, int cy, int r, uint8_t c) { EllipseOutline(cx, cy, r, r, c); }
    // A polygon filled by rows.
    void Polygon(const std::vector<std::array<int, 2>>& p, uint8_t c) {
        int top = kHeight, bottom = 0;
        for (const auto& v : p) {
            top = std::min(top, v[1]);
            bottom = std::max(bottom, v[1]);
        }
        for (int y = top; y <= bottom; ++y) {
            std::vector<double> xs;
            for (size_t i = 0; i < p.size(); ++i) {
                const auto& a = p[i];
                const auto& b = p[(i + 1) % p.size()];
                if ((a[1] <= y && b[1] > y) || (b[1] <= y && a[1] > y)) {
                    xs.push_back(a[0] + (y - a[1]) * static_cast<double>(b[0] - a[0]) / (b[1] - a[1]));
                }
            }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                Fill(static_cast<int>(std::ceil(xs[i])), y, static_cast<int>(std::floor(xs[i + 1])), y, c);
            }
        }
    }
    // A horizontal pipe of inner height h with its outline and highlight.
    void PipeH(int x0, int x1, int y, int h, uint8_t body, uint8_t light, uint8_t edge) {
        Fill(x0, y, x1, y + h - 1, body);
        Fill(x0, y + 2, x1, y + 3, light);
        Fill(x0, y - 1, x1, y - 1, edge);
        Fill(x0, y + h, x1, y + h, edge);
    }
    void PipeV(int x, int y0, int y1, int w, uint8_t body, uint8_t light, uint8_t edge) {
        Fill(x, y0, x + w - 1, y1, body);
        Fill(x + 2, y0, x + 3, y1, light);
        Fill(x - 1, y0, x - 1, y1, edge);
        Fill(x + w, y0, x + w, y1, edge);
    }

    const std::vector<uint8_t>& Pixels() const { return pixels_; }

private:
    std::vector<uint8_t> pixels_;
};

bool WritePalettePng(const std::string& path, const Canvas& canvas, const std::vector<Rgb>& palette, int depth) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, kWidth, kHeight, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> entries;
    for (const Rgb& c : palette) entries.push_back({c.r, c.g, c.b});
    png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    png_write_info(png, info);
    if (depth < 8) png_set_packing(png);
    std::vector<uint8_t> row(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        std::copy_n(canvas.Pixels().begin() + static_cast<long>(y) * kWidth, kWidth, row.begin());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// ---------------------------------------------------------------------------
// The heater: 16 colours.

enum HeaterColour : uint8_t {
    kSky, kEdge, kPipe, kPipeLight, kWater, kMetal, kMetalDark, kHot, kJacket, kSpark,
    kFloor, kWhite, kGreen, kNavy, kMetalLight, kFloorDark,
};

const std::vector<Rgb> kHeaterPalette = {
    {214, 222, 228}, {44, 48, 56},    {150, 156, 164}, {196, 202, 208}, {84, 140, 204},  {176, 186, 196},
    {124, 134, 146}, {196, 60, 40},   {220, 130, 50},  {250, 214, 64},  {168, 150, 126}, {246, 246, 246},
    {64, 160, 84},   {36, 60, 116},   {222, 228, 234}, {128, 112, 92},
};

Canvas DrawHeater() {
    Canvas c;
    c.Fill(0, 0, kWidth - 1, kHeight - 1, kSky);
    // Floor.
    c.Fill(0, 446, kWidth - 1, kHeight - 1, kFloor);
    c.Fill(0, 446, kWidth - 1, 447, kFloorDark);
    for (int x = 20; x < kWidth; x += 60) c.Line(x, 452, x - 12, 470, kFloorDark);

    // Tank: a standing cylinder with domed ends, shaded across.
    c.Ellipse(310, 400, 62, 24, kMetalDark, 1);
    c.Fill(248, 110, 372, 400, kMetal);
    c.Ellipse(310, 110, 62, 24, kMetal, -1);
    c.Fill(262, 96, 276, 398, kMetalLight);
    c.Fill(350, 112, 372, 400, kMetalDark);
    c.Fill(248, 108, 249, 400, kEdge);
    c.Fill(371, 108, 372, 400, kEdge);
    c.EllipseOutline(310, 110, 62, 24, kEdge, -1);
    c.EllipseOutline(310, 400, 62, 24, kEdge, 1);
    // Legs.
    c.Fill(258, 416, 266, 446, kEdge);
    c.Fill(354, 416, 362, 446, kEdge);
    // Heating jacket round the lower part, with its coil.
    c.Fill(246, 326, 374, 384, kJacket);
    c.Frame(246, 326, 374, 384, kEdge, 2);
    for (int x = 254; x < 366; x += 14) {
        c.Line(x, 334, x + 7, 376, kHot, 2);
        c.Line(x + 7, 376, x + 14, 334, kHot, 2);
    }
    // Power box under the tank and its cable.
    c.Fill(282, 424, 338, 442, kNavy);
    c.Frame(282, 424, 338, 442, kEdge);
    c.Polygon({{{312, 426}, {302, 434}, {310, 434}, {306, 441}, {318, 431}, {310, 431}}}, kSpark);
    c.Line(290, 384, 290, 424, kEdge, 2);
    c.Line(330, 384, 330, 424, kEdge, 2);

    // Inlet pipe with the flanges of its valve (the valve element stands
    // between them, x 96-130).
    c.PipeH(0, 247, 176, 16, kPipe, kPipeLight, kEdge);
    c.Fill(100, 174, 126, 194, kSky);
    c.Fill(94, 170, 99, 198, kEdge);
    c.Fill(127, 170, 132, 198, kEdge);

    // Level window to the left of the tank (the level bar: x 214-233, y 212-391).
    c.Fill(210, 208, 237, 395, kEdge);
    c.Fill(213, 211, 234, 392, kWhite);
    c.Line(237, 220, 248, 220, kEdge, 2);
    c.Line(237, 384, 248, 384, kEdge, 2);

    // Temperature sensor through the right wall.
    c.Fill(372, 248, 402, 254, kEdge);
    c.Disc(406, 251, 7, kNavy);
    c.Circle(406, 251, 7, kEdge);

    // Outlet pipe from the bottom of the tank to the pump and on.
    c.PipeH(373, kWidth - 1, 360, 16, kPipe, kPipeLight, kEdge);
    // Pump with its base.
    c.Polygon({{{462, 446}, {498, 446}, {490, 392}, {470, 392}}}, kMetalDark);
    c.Disc(480, 368, 27, kMetal);
    c.Circle(480, 368, 27, kEdge);
    c.Circle(480, 368, 26, kEdge);
    c.Polygon({{{470, 352}, {470, 384}, {498, 368}}}, kEdge);

    // Plinth of the gauge top right.
    c.Fill(478, 12, 602, 134, kMetalLight);
    c.Frame(478, 12, 602, 134, kEdge);
    return c;
}

// ---------------------------------------------------------------------------
// The boiler: 8 bits, shaded.

constexpr uint8_t kBoilerEdge = 0;
constexpr uint8_t kBoilerWhite = 1;
constexpr uint8_t kBoilerFloor = 2;
constexpr uint8_t kBoilerFloorDark = 3;
constexpr uint8_t kBoilerBrick = 4;
constexpr uint8_t kBoilerMortar = 5;
constexpr uint8_t kBoilerPipe = 6;
constexpr uint8_t kBoilerPipeLight = 7;
constexpr uint8_t kBoilerBurner = 8;
constexpr uint8_t kBoilerWater = 9;
constexpr uint8_t kBoilerPump = 10;
constexpr uint8_t kSkyFirst = 16;      // 40 shades, top to bottom
constexpr int kSkyShades = 40;
constexpr uint8_t kShellFirst = 64;    // 48 shades of the boiler's shell
constexpr int kShellShades = 48;
constexpr uint8_t kFlameFirst = 128;   // 32 shades, yellow to red
constexpr int kFlameShades = 32;

std::vector<Rgb> BoilerPalette() {
    std::vector<Rgb> p(kFlameFirst + kFlameShades, Rgb{0, 0, 0});
    p[kBoilerEdge] = {40, 44, 52};
    p[kBoilerWhite] = {246, 246, 246};
    p[kBoilerFloor] = {160, 146, 124};
    p[kBoilerFloorDark] = {120, 106, 88};
    p[kBoilerBrick] = {164, 82, 60};
    p[kBoilerMortar] = {200, 180, 160};
    p[kBoilerPipe] = {146, 152, 160};
    p[kBoilerPipeLight] = {200, 206, 212};
    p[kBoilerBurner] = {60, 64, 76};
    p[kBoilerWater] = {84, 140, 204};
    p[kBoilerPump] = {70, 150, 96};
    for (int i = 0; i < kSkyShades; ++i) {
        p[kSkyFirst + i] = {static_cast<uint8_t>(190 + i), static_cast<uint8_t>(206 + i / 2), static_cast<uint8_t>(226 + i / 4)};
    }
    for (int i = 0; i < kShellShades; ++i) {
        // Light a third of the way down, dark at the bottom.
        const double t = static_cast<double>(i) / (kShellShades - 1);
        const double light = 1.0 - 1.6 * std::fabs(t - 0.3);
        const int v = static_cast<int>(110 + 120 * std::clamp(light, 0.0, 1.0));
        p[kShellFirst + i] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v * 0.92), static_cast<uint8_t>(v * 0.8)};
    }
    for (int i = 0; i < kFlameShades; ++i) {
        p[kFlameFirst + i] = {255, static_cast<uint8_t>(230 - 6 * i), static_cast<uint8_t>(120 - 3 * i)};
    }
    return p;
}

Canvas DrawBoiler() {
    Canvas c;
    for (int y = 0; y < kHeight; ++y) c.Fill(0, y, kWidth - 1, y, static_cast<uint8_t>(kSkyFirst + y * kSkyShades / kHeight));
    c.Fill(0, 446, kWidth - 1, kHeight - 1, kBoilerFloor);
    c.Fill(0, 446, kWidth - 1, 447, kBoilerFloorDark);

    // Chimney of bricks, from the boiler's back up past the top.
    c.Fill(378, 0, 414, 176, kBoilerMortar);
    for (int y = 0; y < 176; y += 8) {
        const int offset = (y / 8) % 2 ? 9 : 0;
        for (int x = 378 - offset; x < 414; x += 18) c.Fill(std::max(x + 1, 378), y + 1, std::min(x + 16, 414), y + 6, kBoilerBrick);
    }
    c.Frame(377, -1, 415, 176, kBoilerEdge);

    // Boiler shell: a cylinder lying down, shaded top to bottom, with
    // rounded ends.
    for (int y = 170; y <= 320; ++y) {
        const uint8_t shade = static_cast<uint8_t>(kShellFirst + (y - 170) * (kShellShades - 1) / 150);
        const double f = 1.0 - std::pow((y - 245) / 75.0, 2.0);
        const int cap = static_cast<int>(22 * std::sqrt(std::max(0.0, f)));
        c.Fill(140 - cap, y, 440 + cap, y, shade);
        c.Plot(140 - cap, y, kBoilerEdge);
        c.Plot(440 + cap, y, kBoilerEdge);
    }
    c.Fill(140, 169, 440, 170, kBoilerEdge);
    c.Fill(140, 320, 440, 321, kBoilerEdge);
    // Saddles.
    c.Polygon({{{170, 446}, {210, 446}, {204, 318}, {176, 318}}}, kBoilerEdge);
    c.Polygon({{{372, 446}, {412, 446}, {406, 318}, {378, 318}}}, kBoilerEdge);

    // Burner on the left end and the fire behind its window.
    c.Fill(70, 222, 118, 270, kBoilerBurner);
    c.Frame(70, 222, 118, 270, kBoilerEdge);
    c.Fill(118, 240, 130, 252, kBoilerBurner);
    c.Fill(158, 226, 238, 290, kBoilerEdge);
    for (int y = 228; y <= 288; ++y) {
        for (int x = 160; x <= 236; ++x) {
            const double wave = 8 * std::sin((y - 228) / 7.0) + 10 * std::sin(x / 11.0);
            const int i = std::clamp(static_cast<int>((x - 160 + wave) * kFlameShades / 80), 0, kFlameShades - 1);
            c.Plot(x, y, static_cast<uint8_t>(kFlameFirst + i));
        }
    }

    // Steam line from the top of the shell up and to the right, with the
    // flanges of the control valve (x 470-506).
    c.PipeV(262, 104, 168, 16, kBoilerPipe, kBoilerPipeLight, kBoilerEdge);
    c.PipeH(262, kWidth - 1, 104, 16, kBoilerPipe, kBoilerPipeLight, kBoilerEdge);
    c.Fill(476, 102, 500, 122, kSkyFirst + 9);
    c.Fill(470, 98, 475, 126, kBoilerEdge);
    c.Fill(501, 98, 506, 126, kBoilerEdge);

    // Feed water: from the right edge to the pump, and on into the shell.
    c.PipeH(548, kWidth - 1, 382, 16, kBoilerPipe, kBoilerPipeLight, kBoilerEdge);
    c.PipeH(300, 492, 382, 16, kBoilerPipe, kBoilerPipeLight, kBoilerEdge);
    c.PipeV(300, 322, 397, 16, kBoilerPipe, kBoilerPipeLight, kBoilerEdge);
    c.Polygon({{{500, 446}, {540, 446}, {532, 410}, {508, 410}}}, kBoilerBurner);
    c.Disc(520, 390, 29, kBoilerPump);
    c.Circle(520, 390, 29, kBoilerEdge);
    c.Circle(520, 390, 28, kBoilerEdge);
    c.Polygon({{{510, 373}, {510, 407}, {540, 390}}}, kBoilerWhite);

    // Water glass on the shell's front.
    c.Fill(320, 188, 336, 304, kBoilerEdge);
    c.Fill(322, 190, 334, 302, kBoilerWhite);
    c.Fill(322, 250, 334, 302, kBoilerWater);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mimic_art <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!WritePalettePng(folder + "/heater.png", DrawHeater(), kHeaterPalette, 4) ||
        !WritePalettePng(folder + "/boiler.png", DrawBoiler(), BoilerPalette(), 8)) {
        std::fprintf(stderr, "mimic_art: cannot write the pictures to %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
