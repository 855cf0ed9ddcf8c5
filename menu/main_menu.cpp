// Combat Qerovin: the main menu's layout and clicks.
#include "menu/main_menu.h"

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
        start_fight(hero, roster);
    } else if (CheckCollisionPointRec(GetMousePosition(), menu[2].rect)) {
        running = false;
    }
}
