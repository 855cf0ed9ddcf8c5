// Combat Qerovin: the starting hero and its status block.
#include "game/player.h"

#include <iostream>

#include "game/constants.h"

// Sets up the starting mage and holds the operations that change a hero's current stats. The
// maximums come first because init_stats copies them into the current values. The spell book is
// then appended, so the hero passed in should have no spells yet: a doubled book would give each
// combination two matches, and the narrowing in cast_spell would never reach a single spell.
void init_default_mage(Player& hero) {
    hero.name = "Quenor le dieu";
    hero.player_class = MAGE;
    hero.xp = 0;
    hero.max_health = 50;
    hero.max_shield = 20;
    hero.max_speed = 10;
    hero.max_mana = 50;
    hero.max_energy = 0;
    init_stats(hero);
    init_spells(hero.spells);
    // The chance is this factor times the lowest enemy menace: 1.0 with menaces 0.5 and 0.8 gives
    // 0.5, and 0.8 once the first enemy is gone.
    hero.escape = 1.0f;
    hero.menace = 0.7f;
}

void init_stats(Player& hero) {
    hero.health = hero.max_health;
    hero.shield = hero.max_shield;
    hero.speed = hero.max_speed;
    hero.mana = hero.max_mana;
    hero.energy = hero.max_energy;
}

// Called after the hero's turn whatever was chosen, so looking at the spell book uses up the turn
// too.
void init_speed(Player& hero) { hero.speed = hero.max_speed; }

void inc_health(Player& hero, int n) { hero.health += n; }
void inc_shield(Player& hero, int n) { hero.shield += n; }
void inc_speed(Player& hero, int n) { hero.speed += n; }
void inc_mana(Player& hero, int n) { hero.mana += n; }
void inc_energy(Player& hero, int n) { hero.energy += n; }
void level_up(Player& hero, int n) { hero.xp += n; }

void print_player(const Player& hero) {
    // Positions are the class codes, so the order must follow MAGE to TAMER; a code outside the
    // list prints as "?".
    static const std::vector<std::string> class_names = {
        "Mage", "Alchimist", "Warrior", "Engineer", "Archer", "Tamer"};
    std::cout << hero.name << std::endl;
    std::cout << name_of(class_names, hero.player_class) << std::endl;
    std::cout << "Xp: " << hero.xp << std::endl;
    std::cout << "Health: " << hero.health << "/" << hero.max_health << std::endl;
    std::cout << "Shield: " << hero.shield << "/" << hero.max_shield << std::endl;
    std::cout << "Mana: " << hero.mana << "/" << hero.max_mana << std::endl;
    std::cout << "Energy: " << hero.energy << "/" << hero.max_energy << std::endl;
    std::cout << "Speed: " << hero.speed << "/" << hero.max_speed << std::endl;
    std::cout << "Escape: " << hero.escape * 100 << "%" << std::endl;
    std::cout << "Menace: " << hero.menace * 100 << "%" << std::endl;
    std::cout << std::endl;
}
