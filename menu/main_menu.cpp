// Combat Qerovin: the main menu's layout and clicks.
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

// Keys and clicks that reached the window during the fight are all queued
// once the fight's end is marked, and are read and dropped here, Escape
// included; only a close request is kept. No waiting: the menu must come
// back at once.
static bool drop_fight_input() {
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
        make_way_for_fight();
        start_fight(hero, roster);
        const unsigned long end = mark_fight_end();
        if (drop_fight_input()) {
            running = false;
        } else {
            come_back_after_fight(end);
        }
    } else if (CheckCollisionPointRec(GetMousePosition(), menu[2].rect)) {
        running = false;
    }
}
