// Combat Qerovin: the main menu's layout, clicks and keys.
#include "menu/main_menu.h"

#include "combat/combat.h"
#include "combat/screens.h"
#include "game/constants.h"
#include "menu/desktop.h"
#include "menu/window_events.h"

namespace {

constexpr int PLAY = 0;
constexpr int QUIT = 2;
constexpr int NOTHING = -1;

void play_fight(Desktop& desktop, std::vector<Button>& menu, MenuFocus& focus, Player& hero,
                std::vector<Ennemy>& roster, bool& running) {
    // After the fight the focus is on Play: the menu looks the same if it
    // is there already, or not shown.
    make_way_for_fight(desktop, {!focus.shown || focus.button == PLAY, buttons_area(menu), MENU_BACKGROUND});
    menu.clear();
    start_fight(hero, roster);
    focus.button = PLAY;
    // A game whose fight cannot be seen cannot be played: it ends, and the
    // window stays out of the way.
    if (output_failed()) {
        running = false;
        return;
    }
    if (come_back_after_fight(desktop)) running = false;
}

// The button a press at `position` is on; Play is tested first.
int button_pressed(const std::vector<Button>& menu, const MenuInput& press) {
    const Vector2 position = {press.x, press.y};
    if (CheckCollisionPointRec(position, menu[PLAY].rect)) return PLAY;
    if (CheckCollisionPointRec(position, menu[QUIT].rect)) return QUIT;
    return NOTHING;
}

// What a key does: moves the focus (Options is skipped), or presses the
// focused button, which it returns.
int button_keyed(MenuFocus& focus, const MenuInput& key) {
    const MenuFocus before = focus;
    int pressed = NOTHING;
    switch (key.key) {
        case KEY_DOWN: focus.button = QUIT; break;
        case KEY_UP: focus.button = PLAY; break;
        case KEY_TAB: focus.button = key.shift ? PLAY : QUIT; break;
        case KEY_ENTER:
        case KEY_KP_ENTER:
        case KEY_SPACE: pressed = focus.button; break;
        default: return NOTHING;
    }
    focus.shown = true;
    if (focus.button != before.button || !before.shown) request_redraw();
    return pressed;
}

}  // namespace

std::vector<Button> create_menu(const std::vector<int>& screen_size) {
    std::vector<Button> menu;
    menu.push_back(create_button(BUTTON_BASIC, BUTTON_BIG, {0.5f, 0.5f}, "Play", screen_size));
    menu.push_back(create_button(BUTTON_INACTIVE, BUTTON_MEDIUM, {0.5f, 0.6f}, "Options", screen_size));
    menu.push_back(create_button(BUTTON_DANGER, BUTTON_MEDIUM, {0.5f, 0.7f}, "Quit", screen_size));
    return menu;
}

void handle_menu(Desktop& desktop, std::vector<Button>& menu, MenuFocus& focus, Player& hero,
                 std::vector<Ennemy>& roster, bool& running) {
    for (const MenuInput& input : take_menu_inputs()) {
        if (menu.size() <= QUIT) return;
        const int button = input.kind == MENU_INPUT_PRESS ? button_pressed(menu, input)
                                                          : button_keyed(focus, input);
        // What came after the press or key that starts a fight or quits
        // came before the fight's end, or is moot.
        if (button == PLAY) {
            play_fight(desktop, menu, focus, hero, roster, running);
            return;
        }
        if (button == QUIT) {
            running = false;
            return;
        }
    }
}

void draw_menu(const std::vector<Button>& menu, const MenuFocus& focus) {
    draw_buttons(menu);
    // A frame inside the box: one round it would touch Options, 4 px below
    // Play on a small screen.
    if (focus.shown && focus.button >= 0 && static_cast<size_t>(focus.button) < menu.size()) {
        DrawRectangleLinesEx(menu[static_cast<size_t>(focus.button)].rect, 3.0f, RAYWHITE);
    }
}
