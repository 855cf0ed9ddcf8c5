// Combat Qerovin: the roster and the enemy status block.
#include "game/ennemy.h"

#include <iostream>

// Builds the enemy roster and holds the small stat changes that the fight applies to its copies.
// create_ennemies makes a spell book, then fills one record three times and appends a copy of it
// each time. init_ennemy has to set the maximums before init_stats, which copies them into the
// current values.
void init_ennemy(Ennemy& e, std::string name, int xp, int max_health, int max_shield,
                 int max_speed, int max_mana, float escape, float menace,
                 std::vector<Spell> spells) {
    e.name = std::move(name);
    e.xp = xp;
    e.max_health = max_health;
    e.max_shield = max_shield;
    e.max_speed = max_speed;
    e.max_mana = max_mana;
    init_stats(e);
    e.escape = escape;
    e.menace = menace;
    e.spells = std::move(spells);
}

void init_stats(Ennemy& e) {
    e.health = e.max_health;
    e.shield = e.max_shield;
    e.speed = e.max_speed;
    e.mana = e.max_mana;
}

void init_speed(Ennemy& e) { e.speed = e.max_speed; }

void inc_health(Ennemy& e, int n) { e.health += n; }
void inc_shield(Ennemy& e, int n) { e.shield += n; }
// The tick loop passes -1 and tests for exactly 0, so a max_speed of 20 means a turn every 20
// ticks; it has to start at 1 or more.
void inc_speed(Ennemy& e, int n) { e.speed += n; }

void create_ennemies(std::vector<Ennemy>& roster) {
    std::vector<Spell> book;
    init_spells(book);

    // Reused for all three enemies; init_ennemy overwrites every field, so nothing carries over
    // from one to the next.
    Ennemy e;
    // Spells are chosen by book position: here Fire Ball, Tailwind CSS and Lightning.
    init_ennemy(e, "Emplialin", 60, 40, 50, 20, 50, 0.8f, 0.6f, {book[0], book[2], book[4]});
    roster.push_back(e);
    init_ennemy(e, "Arzkalin", 60, 70, 60, 10, 100, 1.0f, 0.5f, {book[1], book[3], book[4]});
    roster.push_back(e);
    init_ennemy(e, "Coindithaï", 32, 30, 15, 20, 10, 0.9f, 0.8f, {book[5]});
    roster.push_back(e);
}

void print_ennemy(const Ennemy& e) {
    std::cout << e.name << std::endl;
    std::cout << "Xp: " << e.xp << std::endl;
    std::cout << "Health: " << e.health << "/" << e.max_health << std::endl;
    std::cout << "Shield: " << e.shield << "/" << e.max_shield << std::endl;
    std::cout << "Speed: " << e.speed << "/" << e.max_speed << std::endl;
    std::cout << "Mana: " << e.mana << "/" << e.max_mana << std::endl;
    std::cout << "Escape: " << e.escape * 100 << "%" << std::endl;
    std::cout << "Menace: " << e.menace * 100 << "%" << std::endl;
    std::cout << "Spells: ";
    for (const Spell& spell : e.spells) std::cout << spell.name << ", ";
    std::cout << std::endl;
    std::cout << std::endl;
}
