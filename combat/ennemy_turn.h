// Combat Qerovin: an enemy's turn.
//
// An enemy casts one of its own spells, picked at random, at the hero; it
// hits or misses by the spell's precision and pays no mana.
#pragma once

#include "game/ennemy.h"
#include "game/player.h"
#include "game/spell.h"

// "<name>'s turn", then one cast. The enemy must have at least one spell.
void ennemy_turn(Player& hero, Ennemy& enemy);

// A copy of one of the enemy's spells, uniformly at random.
Spell choose_spell(const Ennemy& enemy);

// One trial of the spell's precision: on a hit the hero takes its damage
// and "<name> casts <spell>" is written, on a miss "<name> fails <spell>".
void ennemy_use_spell(const Spell& spell, Player& hero, Ennemy& enemy);
