// Combat Qerovin: the main menu's layout and clicks, and the window making
// way for the fight.
#include "menu/main_menu.h"

#include "combat/combat.h"
#include "game/constants.h"
#include "menu/desktop.h"

std::vector<Button> create_menu(const std::vector<int>& screen_size) {
    std::vector<Button> menu;
    menu.push_back(create_button(BUTTON_BASIC, BUTTON_BIG, {0.5f, 0.5f}, "Play", screen_size));
    menu.push_back(create_button(BUTTON_INACTIVE, BUTTON_MEDIUM, {0.5f, 0.6f}, "Options", screen_size));
    menu.push_back(create_button(BUTTON_DANGER, BUTTON_MEDIUM, {0.5f, 0.7f}, "Quit", screen_size));
    return menu;
}

// The fight is played in the terminal: the full-screen window, which is
// neither drawn nor polled meanwhile, is iconified out of its way.
static void make_way_for_fight(bool managed) {
    if (managed) MinimizeWindow();
}

static bool come_back_after_fight(bool managed) {
    if (managed) {
        // raylib restores only a resizable window.
        SetWindowState(FLAG_WINDOW_RESIZABLE);
        RestoreWindow();
        ClearWindowState(FLAG_WINDOW_RESIZABLE);
        SetWindowFocused();
    }
    // Keys and clicks that reached the frozen window during the fight are
    // read and dropped here, Escape included; only the window manager's
    // close request is kept. No waiting: the menu must come back at once.
    SetExitKey(KEY_NULL);
    DisableEventWaiting();
    PollInputEvents();
    const bool close_requested = WindowShouldClose();
    EnableEventWaiting();
    SetExitKey(KEY_ESCAPE);
    return close_requested;
}

void handle_menu(std::vector<Button>& menu, Player& hero, std::vector<Ennemy>& roster,
                 bool& running) {
    if (!IsMouseButtonPressed(MOUSE_BUTTON_LEFT) || menu.size() < 3) return;
    if (CheckCollisionPointRec(GetMousePosition(), menu[0].rect)) {
        menu.clear();
        const bool managed = window_manager_running();
        make_way_for_fight(managed);
        start_fight(hero, roster);
        if (come_back_after_fight(managed)) running = false;
    } else if (CheckCollisionPointRec(GetMousePosition(), menu[2].rect)) {
        running = false;
    }
}
