// Combat Qerovin: what a spell does once cast.
//
// The hero's casts: costs, targets and the cast line. The damage rule here
// is the one way a hit comes off shield, then health, for both sides.
#pragma once

#include <vector>

#include "game/ennemy.h"
#include "game/player.h"
#include "game/spell.h"

// Takes a hit of damage points off shield first, then health; health never
// goes below 0.
void apply_damage(int& shield, int& health, int damage);

// The damage rule on one enemy with the spell's damage.
void spell_damage(Ennemy& target, const Spell& spell);

// Casts spell for the hero: refuses it for lack of mana ("Not enough mana")
// or, for a single-target spell, for lack of enemies ("No target"); else
// pays its costs, then hits every enemy (zone) or the one the player picks,
// and writes "<hero> casts <spell>". When standard input ends at the target
// prompt the costs stay paid, and nobody is hit nor any line written.
void use_spell(const Spell& spell, Player& hero, std::vector<Ennemy>& combat_list);

// Shows the target list and reads an index until it names an enemy of the
// list, showing the list again after each index outside it. Returns that
// enemy, or nullptr when standard input ends or the list is empty.
Ennemy* choose_target(std::vector<Ennemy>& combat_list);
