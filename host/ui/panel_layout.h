#pragma once
// Where things are on the front-panel picture, in picture pixels. The panel
// view's hit test and indicators and the tool that draws the picture share
// these tables, so the artwork and the clicks cannot drift apart.
#include <cstdint>

namespace panel_layout {

struct point {
    int x;
    int y;
};

inline constexpr int picture_width = 900;
inline constexpr int picture_height = 570;

// The controller's screen, unscaled.
inline constexpr point screen_origin{86, 53};
inline constexpr int screen_width = 640;
inline constexpr int screen_height = 480;

struct button {
    int key;  // controller key code
    point centre;
};

// A point is on a button when dx*dx + dy*dy <= radius*radius (edge included).
inline constexpr int button_radius = 17;

// In hit-test order: the first button that holds the point wins.
inline constexpr button buttons[] = {
    {9, {31, 295}},   {10, {31, 362}},  {11, {31, 427}},  {12, {31, 494}},  {13, {31, 229}},
    {14, {31, 163}},  {15, {31, 97}},   {2, {764, 470}},  {4, {815, 470}},  {6, {866, 470}},
    {3, {815, 420}},  {1, {764, 356}},  {8, {866, 356}},  {16, {815, 274}},
};
inline constexpr int button_count = sizeof(buttons) / sizeof(buttons[0]);
static_assert(button_count == 14);

struct indicator {
    point centre;
    int green_bit;  // bits of the indicator word
    int red_bit;
};

// In drawing order.
inline constexpr indicator indicators[] = {
    {{786, 141}, 11, 10},  // outputs
    {{846, 141}, 9, 8},    // siren
    {{770, 203}, 1, 0},    // sensors A
    {{800, 203}, 4, 5},    // sensors B
    {{830, 203}, 6, 7},    // sensors C
    {{860, 203}, 3, 2},    // sensors D
    {{786, 48}, 12, 13},   // working state: controller
    {{846, 48}, 14, 15},   // working state: interface
};
inline constexpr int indicator_count = sizeof(indicators) / sizeof(indicators[0]);
static_assert(indicator_count == 8);
inline constexpr int indicator_radius = 5;

// The sounder icon's square at the view's top left.
inline constexpr int sounder_icon_size = 16;

}  // namespace panel_layout
