// Combat Qerovin: the enemies.
//
// The roster of three enemies is built once at start and never changed;
// every combat fights fresh copies of two of them. The operations share
// their names with the hero's and are told apart by the record they take.
#pragma once

#include <string>
#include <vector>

#include "game/spell.h"

//----------------------------------------------------------------------------
// Types
//----------------------------------------------------------------------------
struct Ennemy {
    std::string name;
    int xp = 0;
    int health = 0;
    int shield = 0;
    int speed = 0;        // turn countdown, as the hero's
    int mana = 0;         // shown only: enemies cast without paying
    int max_health = 0;
    int max_shield = 0;
    int max_speed = 0;
    int max_mana = 0;
    float escape = 0.0f;
    float menace = 0.0f;  // the lowest one in a fight scales the hero's escape
    std::vector<Spell> spells;  // picked from at random on its turn
};

//----------------------------------------------------------------------------
// Functions
//----------------------------------------------------------------------------
void init_ennemy(Ennemy& e, std::string name, int xp, int max_health, int max_shield,
                 int max_speed, int max_mana, float escape, float menace,
                 std::vector<Spell> spells);
void init_stats(Ennemy& e);
void init_speed(Ennemy& e);
void inc_health(Ennemy& e, int n);
void inc_shield(Ennemy& e, int n);
void inc_speed(Ennemy& e, int n);

// Appends "Emplialin", "Arzkalin" and "Coindithaï", in that order.
void create_ennemies(std::vector<Ennemy>& roster);

// Writes an enemy's status block to standard output.
void print_ennemy(const Ennemy& e);
