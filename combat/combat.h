// Combat Qerovin: the fight's tick loop and the hero's turn.
//
// Every tick counts each combatant's speed down by one; whoever reaches 0
// takes a turn, the death check follows, and its countdown restarts from
// max_speed. A tick, once begun, is played to its end, so an enemy may
// still act after an escape or the hero's death. The hero is shared by
// reference: its wounds and spent mana outlast the fight.
#pragma once

#include <vector>

#include "game/ennemy.h"
#include "game/player.h"

// What "Play" does: a hero who died in an earlier fight is replaced by a
// fresh starting hero (a new game), then init_combat. Any other hero keeps
// its wounds and spent mana.
void start_fight(Player& hero, const std::vector<Ennemy>& roster);

// Fights copies of roster entries 1 and 2. Returns when the fight is over,
// at the end of the tick in which the hero died, escaped, the player typed
// a number other than 1, 2 or 3, or standard input ended; at once when a
// line could not be written (output_failed, combat/screens.h).
void init_combat(Player& hero, std::vector<Ennemy> roster);

// The tick loop over combat_list.
void combat(Player& hero, std::vector<Ennemy>& combat_list);

// Shows the combat menu, reads a choice into choice and carries it out.
// When standard input ends during the turn running becomes false: no cast,
// no default target.
void player_turn(Player& hero, std::vector<Ennemy>& combat_list, bool& running, int& choice);

// 1: the spell book; 2: cast; 3: escape; any other number ends the fight.
void select_combat_action(int choice, Player& hero, bool& running,
                          std::vector<Ennemy>& combat_list);

// The casting dialogue, for a mage only; other classes do nothing.
void attack(Player& hero, std::vector<Ennemy>& combat_list);

// One attempt: succeeds with the hero's escape factor times the lowest
// menace among the enemies (1 with no enemy left).
bool escape(const Player& hero, std::vector<Ennemy>& combat_list);

// Ends the fight if the hero's health is 0; removes enemies at health 0.
void check_deads(Player& hero, std::vector<Ennemy>& combat_list, bool& running);
