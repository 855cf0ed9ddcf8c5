// Baseline for bench/menu_bench.sh: the least a raylib program can do to
// show the game's menu. It opens the same 300 x 233 window with the same
// title, switches to full screen, and draws the game's own buttons
// (create_menu, draw_buttons) at 60 FPS, continuously (no waiting for input
// events), until Escape, the close button or a press on Quit. A press on
// Play writes one line to standard output, where the game would start its
// fight, so that both programs' reactions to a click can be timed the same
// way. None of the game's menu loop, input handling or fights is used.
#include <unistd.h>

#include <vector>

#include "menu/button.h"
#include "menu/main_menu.h"
#include "raylib.h"

namespace {

bool pressed_on(const Button& button) {
    return IsMouseButtonPressed(MOUSE_BUTTON_LEFT) &&
           CheckCollisionPointRec(GetMousePosition(), button.rect);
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

    // Play first, Quit last.
    const std::vector<Button> menu = create_menu({width, height});
    while (!WindowShouldClose()) {
        if (pressed_on(menu.back())) break;
        if (pressed_on(menu.front())) say_play();
        BeginDrawing();
        ClearBackground(BLACK);
        draw_buttons(menu);
        EndDrawing();
    }
    CloseWindow();
    return 0;
}
