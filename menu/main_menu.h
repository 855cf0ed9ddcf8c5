// Combat Qerovin: the main menu: its layout, what a click or a key on it
// does, and how it is drawn. "Play" runs a console fight, "Quit" ends the
// program; "Options" does nothing. Needs raylib.
#pragma once

#include <vector>

#include "game/ennemy.h"
#include "game/player.h"
#include "menu/button.h"
#include "menu/desktop.h"

//----------------------------------------------------------------------------
// Types
//----------------------------------------------------------------------------
// The button the keyboard presses. Play has it at start and after each
// fight; it is marked only once a key has moved or used it, so that a
// mouse-only player sees the menu unmarked.
struct MenuFocus {
    int button = 0;  // index in the menu: Play (0) or Quit (2)
    bool shown = false;
};

// The colour behind the buttons.
constexpr Color MENU_BACKGROUND = BLACK;

//----------------------------------------------------------------------------
// Functions
//----------------------------------------------------------------------------
// "Play", "Options" and "Quit", in that order, laid out on screen_size.
std::vector<Button> create_menu(const std::vector<int>& screen_size);

// Acts on the presses and keys the window got since the last call, in the
// order they came (menu/window_events.h). A press in the "Play" box, or
// Return, the keypad's Enter or Space with the focus on Play, empties the
// menu and fights a copy of the roster (start_fight), blocking until the
// fight ends, with the window out of the way (menu/desktop.h); a close
// request that came meanwhile clears running, and so does a fight whose
// output could not be written (output_failed), the window left out of the
// way. A press in the "Quit" box
// (tested after "Play"), or one of those keys on Quit, clears running. Down
// and Tab move the focus to Quit, Up and Shift+Tab back to Play. Does
// nothing while the menu is empty.
void handle_menu(Desktop& desktop, std::vector<Button>& menu, MenuFocus& focus, Player& hero,
                 std::vector<Ennemy>& roster, bool& running);

// Draws the buttons and, when shown, the focus mark; call between
// BeginDrawing and EndDrawing.
void draw_menu(const std::vector<Button>& menu, const MenuFocus& focus);
