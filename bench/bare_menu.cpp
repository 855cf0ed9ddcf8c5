// Baseline for bench/menu_bench.sh: the least a raylib program can do to
// show the game's menu. It opens the same 300 x 233 window with the same
// title, switches to full screen, and draws the same three boxes and labels
// at 60 FPS, continuously (no waiting for input events), until Escape, the
// close button or a press on Quit. A press on Play writes one line to
// standard output, where the game would start its fight, so that both
// programs' reactions to a click can be timed the same way. No game code
// is linked in.
#include <unistd.h>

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

Rectangle box_rect(const Box& b, int width, int height) {
    const float w = static_cast<float>(width / b.divisor);
    const float h = static_cast<float>(height / b.divisor);
    const float cx = static_cast<float>(width) * 0.5f;
    const float cy = static_cast<float>(height) * b.fy;
    return {cx - w / 2, cy - h / 2, w, h};
}

void draw_box(const Box& b, int width, int height) {
    const Rectangle r = box_rect(b, width, height);
    const float cx = r.x + r.width / 2;
    const float cy = r.y + r.height / 2;
    DrawRectangleRec(r, b.color);
    const int half = MeasureText(b.label, static_cast<int>(b.font_size)) / 2;
    DrawTextEx(GetFontDefault(), b.label, {cx - static_cast<float>(half), cy - b.font_size / 2},
               b.font_size, 2.0f, b.text_color);
}

bool pressed_on(const Box& b, int width, int height) {
    return IsMouseButtonPressed(MOUSE_BUTTON_LEFT) &&
           CheckCollisionPointRec(GetMousePosition(), box_rect(b, width, height));
}

// Unbuffered, as the game's fight flushes every line. A reader that has
// gone away is no reason to stop drawing, so a failed write is ignored.
void say_play() {
    const ssize_t written = write(STDOUT_FILENO, "Play\n", 5);
    static_cast<void>(written);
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
    const Box& play = boxes[0];
    const Box& quit = boxes[2];
    while (!WindowShouldClose()) {
        if (pressed_on(quit, width, height)) break;
        if (pressed_on(play, width, height)) say_play();
        BeginDrawing();
        ClearBackground(BLACK);
        for (const Box& b : boxes) draw_box(b, width, height);
        EndDrawing();
    }
    CloseWindow();
    return 0;
}
