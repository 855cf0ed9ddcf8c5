// Combat Qerovin: the hero.
//
// One Player lives for the whole run. Combats change its current stats in
// place through the inc_ operations, so wounds and spent mana outlast a
// fight. Nothing here clamps a value; the damage rule keeps health at 0 or
// above.
#pragma once

#include <string>
#include <vector>

#include "game/spell.h"

//----------------------------------------------------------------------------
// Types
//----------------------------------------------------------------------------
struct Player {
    std::string name;
    int player_class = 0;  // MAGE ... TAMER; only a mage casts
    int xp = 0;
    int health = 0;
    int shield = 0;        // absorbs damage before health
    int speed = 0;         // turn countdown; the hero acts when it reaches 0
    int mana = 0;
    int energy = 0;
    int max_health = 0;
    int max_shield = 0;
    int max_speed = 0;
    int max_mana = 0;
    int max_energy = 0;
    float escape = 0.0f;   // multiplies into the escape chance
    float menace = 0.0f;
    std::vector<Spell> spells;
};

//----------------------------------------------------------------------------
// Functions
//----------------------------------------------------------------------------
// The starting hero, "Quenor le dieu"; its spells are appended to spells.
void init_default_mage(Player& hero);

// Current stats back to their maximums / the countdown back to max_speed.
void init_stats(Player& hero);
void init_speed(Player& hero);

// Add a signed amount; damage and costs pass a negative one.
void inc_health(Player& hero, int n);
void inc_shield(Player& hero, int n);
void inc_speed(Player& hero, int n);
void inc_mana(Player& hero, int n);
void inc_energy(Player& hero, int n);
void level_up(Player& hero, int n);

// Writes the hero's status block to standard output.
void print_player(const Player& hero);
