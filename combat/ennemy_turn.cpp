// Combat Qerovin: enemy spell choice and resolution.
#include "combat/ennemy_turn.h"

#include <iostream>
#include <vector>

#include "combat/effects.h"
#include "combat/screens.h"
#include "game/chance.h"

// Plays one enemy action against the hero: announces it, picks a spell and resolves it. Costs and
// damage are written straight into the two records passed in, and the caller runs the death check
// afterwards.
void ennemy_turn(Player& hero, Ennemy& enemy) {
    display_ennemi_turn(enemy);
    Spell spell = choose_spell(enemy);
    ennemy_use_spell(spell, hero, enemy);
}

Spell choose_spell(const Ennemy& enemy) {
    int index = random_choice(std::vector<int>(enemy.spells.size(), 0));
    return enemy.spells[static_cast<std::size_t>(index)];
}

void ennemy_use_spell(const Spell& spell, Player& hero, Ennemy& enemy) {
    // Paid before the trial, so a miss costs as much as a hit.
    inc_health(enemy, -spell.health_cost);
    if (random_success(spell.precision)) {
        apply_damage(hero.shield, hero.health, spell.damage);
        std::cout << enemy.name << " casts " << spell.name << std::endl;
    } else {
        std::cout << enemy.name << " fails " << spell.name << std::endl;
    }
}
