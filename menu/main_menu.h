// Combat Qerovin: the main menu.
//
// main (menu/main.cpp) opens the full-screen window and runs one frame loop
// at 60 FPS around these: "Play" runs a console fight inside the frame it
// was clicked in, "Quit" or the window's close request (Escape) ends the
// program. Needs raylib.
#pragma once

#include <vector>

#include "game/ennemy.h"
#include "game/player.h"
#include "menu/button.h"

// "Play", "Options" and "Quit", in that order, laid out on screen_size.
std::vector<Button> create_menu(const std::vector<int>& screen_size);

// Acts on a left click of this frame: on "Play" empties the menu and fights
// a copy of the roster (blocking until the fight ends); on "Quit" clears
// running. Does nothing while the menu is empty.
void handle_menu(std::vector<Button>& menu, Player& hero, std::vector<Ennemy>& roster,
                 bool& running);
