// Where the main menu's buttons are on a screen of a given size, from the
// game's own layout (create_menu), for the scripts that look at or click
// the menu: the e2e tests, bench/menu_bench.sh and scripts/screenshot.sh.
//
// Usage: menu_boxes WIDTH HEIGHT [NAME]
// Prints a line a button (only NAME's, when given: play, options or quit):
//   NAME CX CY X0 Y0 X1 Y1
// CX CY is the pixel at the box's centre; X0..X1 and Y0..Y1 are the first
// and last pixel columns and rows that a click lands in, as the menu's own
// hit test (CheckCollisionPointRec) decides. No window is opened: the
// boxes do not depend on the font.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "menu/main_menu.h"
#include "raylib.h"

namespace {

bool positive(const char* text, int& value) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n <= 0 || n > 100000) return false;
    value = static_cast<int>(n);
    return true;
}

std::string name_of(const Button& button) {
    std::string name = button.text;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The first and last whole coordinates along one axis at which `inside`
// holds; the box's edges are searched one pixel beyond either side.
template <typename Inside>
void clickable(float start, float length, Inside inside, int& first, int& last) {
    first = 0;
    last = -1;
    const int from = static_cast<int>(std::floor(start)) - 1;
    const int to = static_cast<int>(std::ceil(start + length)) + 1;
    for (int p = from; p <= to; ++p) {
        if (!inside(static_cast<float>(p))) continue;
        if (last < first) first = p;
        last = p;
    }
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0;
    if ((argc != 3 && argc != 4) || !positive(argv[1], width) || !positive(argv[2], height)) {
        std::fprintf(stderr, "usage: menu_boxes WIDTH HEIGHT [NAME]\n");
        return 2;
    }
    bool found = false;
    for (const Button& button : create_menu({width, height})) {
        const std::string name = name_of(button);
        if (argc == 4 && name != argv[3]) continue;
        const Rectangle& r = button.rect;
        int x0, x1, y0, y1;
        const float mid_x = r.x + r.width / 2, mid_y = r.y + r.height / 2;
        clickable(r.x, r.width, [&](float x) { return CheckCollisionPointRec({x, mid_y}, r); }, x0, x1);
        clickable(r.y, r.height, [&](float y) { return CheckCollisionPointRec({mid_x, y}, r); }, y0, y1);
        std::printf("%s %d %d %d %d %d %d\n", name.c_str(),
                    static_cast<int>(std::floor(mid_x)), static_cast<int>(std::floor(mid_y)), x0, y0, x1, y1);
        found = true;
    }
    if (!found) {
        std::fprintf(stderr, "menu_boxes: no button %s\n", argv[3]);
        return 1;
    }
    return 0;
}
