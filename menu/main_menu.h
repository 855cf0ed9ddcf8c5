// Combat Qerovin: the main menu.
//
// main (menu/main.cpp) opens the full-screen window and runs one frame loop
// around these, at most 60 frames a second and only when input events
// arrive (EnableEventWaiting): a still menu costs nothing. "Play" runs a
// console fight inside the frame it was clicked in, "Quit" or the window's
// close request (Escape) ends the program. Needs raylib.
#pragma once

#include <vector>

#include "game/ennemy.h"
#include "game/player.h"
#include "menu/button.h"

// "Play", "Options" and "Quit", in that order, laid out on screen_size.
std::vector<Button> create_menu(const std::vector<int>& screen_size);

// Acts on a left click of this frame. On "Play": empties the menu and fights
// a copy of the roster (start_fight), blocking until the fight ends; under
// a window manager the window is withdrawn meanwhile, then mapped again,
// full screen, raised and focused (menu/desktop.h). Whatever the window
// received during the fight is dropped, except a close request, which
// clears running. On "Quit": clears running.
// Does nothing while the menu is empty.
void handle_menu(std::vector<Button>& menu, Player& hero, std::vector<Ennemy>& roster,
                 bool& running);
