// Combat Qerovin: casting a spell by typing its combination.
//
// The player types direction codes one per line. After each code the book
// is narrowed to the spells whose combination begins with what was typed;
// a spell is cast once it is the only one left and wholly typed. END_SPELL
// closes a combination that begins a longer one ("Tailwind CSS" within
// "Bubble", "Rolling Rock" within "Lightning").
#pragma once

#include <vector>

#include "game/ennemy.h"
#include "game/player.h"
#include "game/spell.h"

// One casting dialogue: reads codes until a cast, a refusal, END_SPELL, or
// the end of standard input (which casts nothing).
void casting_spell(Player& hero, std::vector<Ennemy>& combat_list);

// Takes one typed code; true when another code is to be read.
bool cast_spell(Player& hero, std::vector<int>& entered, int code,
                std::vector<Ennemy>& combat_list);

// How many spells of book have a combination beginning with entered.
int possible_spell(const std::vector<Spell>& book, const std::vector<int>& entered);

// A copy of the first spell whose combination is exactly entered, or of
// book[0] when none is. book must not be empty.
Spell find_spell_by_combinaison(const std::vector<Spell>& book, const std::vector<int>& entered);
