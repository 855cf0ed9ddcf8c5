// Combat Qerovin: the combat's screens.
//
// Everything the player sees during a fight is written here or by the
// status blocks of the game data, one flushed line at a time; what the
// player decides is read by combat/input.h.
#pragma once

#include <vector>

#include "game/ennemy.h"
#include "game/player.h"

//----------------------------------------------------------------------------
// Screens
//----------------------------------------------------------------------------
// The hero's block, each enemy's block, then the three choices.
void display_combat_menu(const Player& hero, const std::vector<Ennemy>& combat_list);
// The target list: "0, name", "1, name", ..., then an empty line.
void display_ennemies(const std::vector<Ennemy>& combat_list);
// "<name>'s turn".
void display_ennemi_turn(const Ennemy& e);
// The console main menu; the game shows the window menu instead.
void display_menu();

//----------------------------------------------------------------------------
// Output
//----------------------------------------------------------------------------
// True once a line could not be written to standard output (a full disk,
// say): the player no longer sees the fight, so it ends at once and
// nothing more is read. It stays true.
bool output_failed();
