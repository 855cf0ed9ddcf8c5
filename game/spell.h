// Combat Qerovin: spells and the spell book.
//
// A Spell is a plain value: the hero holds a whole copy of the book, each
// enemy copies of a few of its spells. The global name lists turn element
// and direction codes into the text the console shows.
#pragma once

#include <string>
#include <vector>

//----------------------------------------------------------------------------
// Types
//----------------------------------------------------------------------------
struct Spell {
    std::string name;
    int damage = 0;
    int health_cost = 0;
    int mana_cost = 0;
    float precision = 0.0f;     // chance, 0 to 1, that an enemy's cast hits
    bool zone = false;          // hits every enemy instead of one chosen one
    std::vector<int> elements;  // element codes, descriptive only
    std::vector<int> combinaison;  // direction codes, in typing order
};

//----------------------------------------------------------------------------
// Globals
//----------------------------------------------------------------------------
extern const std::vector<std::string> elements;  // indexed by element code
extern const std::vector<std::string> arrows;    // indexed by direction code

//----------------------------------------------------------------------------
// Functions
//----------------------------------------------------------------------------
// Overwrites every field; the health cost is always 0 in this game.
void init_spell(Spell& spell, const std::string& name, int damage, int mana_cost,
                float precision, bool zone, std::vector<int> elements,
                std::vector<int> combinaison);

// Appends the six spells of the book, in book order, after what book holds.
void init_spells(std::vector<Spell>& book);

// Writes a spell's block to standard output. A code with no name in the
// lists above is shown as "?".
void print_spell(const Spell& spell);
void print_spell_book(const std::vector<Spell>& book);

// The name at index code, or "?" when code is outside names.
const std::string& name_of(const std::vector<std::string>& names, int code);
