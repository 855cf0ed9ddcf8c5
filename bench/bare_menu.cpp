// Baseline for bench/menu_bench.sh: the least a raylib program can do to
// show the game's menu. It opens the same 300 x 233 window with the same
// title, switches to full screen, and draws the same three boxes and labels
// at 60 FPS until Escape or the close button. No game code is linked in.
#include "raylib.h"

namespace {

struct Box {
    const char* label;
    int divisor;
    float fy;
    float font_size;
    Color color;
    Color text_color;
};

void draw_box(const Box& b, int width, int height) {
    const float w = static_cast<float>(width / b.divisor);
    const float h = static_cast<float>(height / b.divisor);
    const float cx = static_cast<float>(width) * 0.5f;
    const float cy = static_cast<float>(height) * b.fy;
    DrawRectangleRec({cx - w / 2, cy - h / 2, w, h}, b.color);
    const int half = MeasureText(b.label, static_cast<int>(b.font_size)) / 2;
    DrawTextEx(GetFontDefault(), b.label, {cx - static_cast<float>(half), cy - b.font_size / 2},
               b.font_size, 2.0f, b.text_color);
}

}  // namespace

int main() {
    SetTraceLogLevel(LOG_WARNING);
    InitWindow(300, 233, "Combat Qerovin");
    if (!IsWindowReady()) return 1;
    ToggleFullscreen();
    const int monitor = GetCurrentMonitor();
    const int width = IsWindowFullscreen() ? GetMonitorWidth(monitor) : GetScreenWidth();
    const int height = IsWindowFullscreen() ? GetMonitorHeight(monitor) : GetScreenHeight();
    SetTargetFPS(60);

    const Box boxes[] = {
        {"Play", 8, 0.5f, 25, BLUE, BLACK},
        {"Options", 16, 0.6f, 20, GRAY, BLACK},
        {"Quit", 16, 0.7f, 20, RED, WHITE},
    };
    while (!WindowShouldClose()) {
        BeginDrawing();
        ClearBackground(BLACK);
        for (const Box& b : boxes) draw_box(b, width, height);
        EndDrawing();
    }
    CloseWindow();
    return 0;
}
