// Combat Qerovin: window, frame loop and menu clicks.
//
// Standard output belongs to the fight, so raylib's log goes to standard
// error, warnings and errors only; COMBAT_QEROVIN_LOG=info (or debug)
// shows more.
#include "menu/main_menu.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "combat/combat.h"
#include "game/constants.h"

std::vector<Button> create_menu(const std::vector<int>& screen_size) {
    std::vector<Button> menu;
    menu.push_back(create_button(BUTTON_BASIC, BUTTON_BIG, {0.5f, 0.5f}, "Play", screen_size));
    menu.push_back(create_button(BUTTON_INACTIVE, BUTTON_MEDIUM, {0.5f, 0.6f}, "Options", screen_size));
    menu.push_back(create_button(BUTTON_DANGER, BUTTON_MEDIUM, {0.5f, 0.7f}, "Quit", screen_size));
    return menu;
}

void handle_menu(std::vector<Button>& menu, Player& hero, std::vector<Ennemy>& roster,
                 bool& running) {
    if (!IsMouseButtonPressed(MOUSE_BUTTON_LEFT) || menu.size() < 3) return;
    if (CheckCollisionPointRec(GetMousePosition(), menu[0].rect)) {
        menu.clear();
        init_combat(hero, roster);
    } else if (CheckCollisionPointRec(GetMousePosition(), menu[2].rect)) {
        running = false;
    }
}

static void log_to_stderr(int level, const char* text, va_list args) {
    const char* label = level >= LOG_ERROR ? "ERROR" : level == LOG_WARNING ? "WARNING"
                      : level == LOG_INFO ? "INFO" : "DEBUG";
    std::fprintf(stderr, "%s: ", label);
    std::vfprintf(stderr, text, args);
    std::fputc('\n', stderr);
}

static int log_level_from_environment() {
    const char* wanted = std::getenv("COMBAT_QEROVIN_LOG");
    if (wanted == nullptr) return LOG_WARNING;
    if (std::strcmp(wanted, "debug") == 0) return LOG_DEBUG;
    if (std::strcmp(wanted, "info") == 0) return LOG_INFO;
    return LOG_WARNING;
}

int main() {
    SetTraceLogCallback(log_to_stderr);
    SetTraceLogLevel(log_level_from_environment());

    InitWindow(300, 233, "Combat Qerovin");
    if (!IsWindowReady()) {
        std::fprintf(stderr, "combat-qerovin: cannot open the game window; "
                             "a graphical display is needed (is DISPLAY set?)\n");
        return 1;
    }
    ToggleFullscreen();

    std::vector<int> screen_size;
    if (IsWindowFullscreen()) {
        const int monitor = GetCurrentMonitor();
        screen_size = {GetMonitorWidth(monitor), GetMonitorHeight(monitor)};
    } else {
        screen_size = {GetScreenWidth(), GetScreenHeight()};
    }

    Player hero;
    init_default_mage(hero);
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    SetTargetFPS(60);
    std::vector<Button> menu = create_menu(screen_size);

    bool running = true;
    while (running && !WindowShouldClose()) {
        handle_menu(menu, hero, roster, running);
        // Back from a fight: the menu comes back, so the player can play
        // again or quit.
        if (menu.empty()) menu = create_menu(screen_size);

        BeginDrawing();
        ClearBackground(BLACK);
        draw_buttons(menu);
        EndDrawing();
    }
    CloseWindow();
    return 0;
}
