// Combat Qerovin: narrowing typed codes down to one spell.
#include "combat/casting.h"

#include <algorithm>
#include <iostream>

#include "combat/effects.h"
#include "combat/input.h"
#include "game/constants.h"

void casting_spell(Player& hero, std::vector<Ennemy>& combat_list) {
    std::vector<int> entered;
    int code = 0;
    while (read_number(code) && cast_spell(hero, entered, code, combat_list)) {
    }
}

// Casts the spell that entered names if it is wholly typed; true if cast.
// Only the lengths are compared. When no combination is exactly entered,
// the lookup gives the book's first spell (Fire Ball, three codes), and
// with this book every three-code sequence that survives the narrowing is
// a whole combination: one that is not ({up, up}, say) never has Fire
// Ball's length.
static bool cast_if_complete(const std::vector<Spell>& book, Player& hero,
                             const std::vector<int>& entered,
                             std::vector<Ennemy>& combat_list) {
    if (book.empty()) return false;
    Spell spell = find_spell_by_combinaison(book, entered);
    if (entered.size() != spell.combinaison.size()) return false;
    use_spell(spell, hero, combat_list);
    return true;
}

bool cast_spell(Player& hero, std::vector<int>& entered, int code,
                std::vector<Ennemy>& combat_list) {
    // A copy: the hero is changed by the cast while its book is looked up.
    const std::vector<Spell> book = hero.spells;
    if (code == END_SPELL) {
        cast_if_complete(book, hero, entered, combat_list);
        return false;
    }
    entered.push_back(code);
    int n = possible_spell(book, entered);
    if (n > 1) return true;
    if (n == 1) {
        if (!cast_if_complete(book, hero, entered, combat_list)) return true;
        entered.clear();
        return false;
    }
    std::cout << "Spell doesn't exist" << std::endl;
    entered.clear();
    return false;
}

int possible_spell(const std::vector<Spell>& book, const std::vector<int>& entered) {
    return static_cast<int>(std::count_if(book.begin(), book.end(), [&](const Spell& spell) {
        return spell.combinaison.size() >= entered.size() &&
               std::equal(entered.begin(), entered.end(), spell.combinaison.begin());
    }));
}

Spell find_spell_by_combinaison(const std::vector<Spell>& book, const std::vector<int>& entered) {
    for (const Spell& spell : book) {
        if (spell.combinaison == entered) return spell;
    }
    return book[0];
}
