// Combat Qerovin: the six spells of the book and their printout.
#include "game/spell.h"

#include <iostream>

#include "game/constants.h"

// Supplies the six spells that the hero and the enemies receive as copies, and turns numeric codes
// into printable text. init_spells runs a local table through init_spell and appends each result
// to the caller's book. Printing goes the other way, with name_of looking codes up in the two
// tables here, where an entry's position is its code and must follow the constants.
const std::vector<std::string> elements = {"Fire", "Air", "Water", "Earth", "Eather"};
const std::vector<std::string> arrows = {"\u2191", "\u2192", "\u2193", "\u2190"};

void init_spell(Spell& spell, const std::string& name, int damage, int mana_cost,
                float precision, bool zone, std::vector<int> elements,
                std::vector<int> combinaison) {
    spell.name = name;
    spell.damage = damage;
    // No parameter sets this, so every spell of the book is free in health and print_spell leaves
    // out its health line.
    spell.health_cost = 0;
    spell.mana_cost = mana_cost;
    spell.precision = precision;
    spell.zone = zone;
    // Inside this function elements is the parameter holding codes, which hides the table of names
    // above.
    spell.elements = std::move(elements);
    spell.combinaison = std::move(combinaison);
}

void init_spells(std::vector<Spell>& book) {
    struct Entry {
        const char* name;
        int damage;
        int mana_cost;
        float precision;
        bool zone;
        std::vector<int> elements;
        // Codes 0, 2 already leave only Tsunami, but it is cast when the final 1 makes the lengths
        // equal. After 0, 0, 0 both Tailwind CSS and Bubble still fit, so another code is needed.
        std::vector<int> combinaison;
    };
    // The order matters: lookups fall back to index 0, and the enemy
    // roster picks its spells by index.
    const Entry entries[] = {
        {"Fire Ball", 10, 5, 0.8f, true, {FIRE}, {UP, RIGHT, UP}},
        {"Tsunami", 15, 8, 1.0f, true, {WATER}, {UP, DOWN, RIGHT}},
        {"Tailwind CSS", 8, 4, 0.8f, false, {AIR}, {UP, UP, UP}},
        {"Rolling Rock", 15, 13, 0.7f, false, {EARTH}, {DOWN, UP, LEFT}},
        {"Lightning", 20, 10, 0.8f, false, {AIR, FIRE}, {DOWN, UP, LEFT, UP}},
        {"Bubble", 5, 2, 1.0f, false, {AIR, WATER}, {UP, UP, UP, UP}},
    };
    for (const Entry& e : entries) {
        Spell spell;
        init_spell(spell, e.name, e.damage, e.mana_cost, e.precision, e.zone,
                   e.elements, e.combinaison);
        // Appends without clearing, so the table's positions hold as book indices only if the book
        // began empty.
        book.push_back(spell);
    }
}

const std::string& name_of(const std::vector<std::string>& names, int code) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string unknown = "?";
    // With the five element names, codes 0 to 4 are found, while -1 and 5 give "?".
    if (code < 0 || static_cast<std::size_t>(code) >= names.size()) return unknown;
    return names[static_cast<std::size_t>(code)];
}

void print_spell(const Spell& spell) {
    std::cout << spell.name << std::endl;
    std::cout << "Damage : " << spell.damage << std::endl;
    std::cout << "Mana cost : " << spell.mana_cost << std::endl;
    if (spell.health_cost > 0) std::cout << "Health cost : " << spell.health_cost << std::endl;
    std::cout << "Precision : " << spell.precision << std::endl;
    std::cout << "Elements : ";
    for (int code : spell.elements) std::cout << name_of(elements, code) << ' ';
    std::cout << std::endl;
    if (spell.zone) std::cout << "Zone" << std::endl;
    std::cout << "Combinaison : ";
    for (int code : spell.combinaison) std::cout << name_of(arrows, code) << ' ';
    std::cout << std::endl;
    std::cout << std::endl;
}

void print_spell_book(const std::vector<Spell>& book) {
    for (const Spell& spell : book) print_spell(spell);
}
