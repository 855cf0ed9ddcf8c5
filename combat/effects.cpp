// Combat Qerovin: the damage rule and the hero's spell effects.
#include "combat/effects.h"

#include <iostream>

#include "combat/input.h"
#include "combat/screens.h"

// Carries out the hero's casts and applies hits to shield and health. use_spell checks mana and
// targets, pays, then hits: every enemy for a zone spell, or the one choose_target returns. Both
// sides' hits end in apply_damage, which changes the caller's two numbers in place. An enemy
// brought to 0 stays in the list, since removal is left to the death check after the turn.
void apply_damage(int& shield, int& health, int damage) {
    if (shield >= damage) {
        shield -= damage;
    } else if (shield > 0) {
        // With shield 5, health 40 and damage 15, 10 points pass the shield and health becomes 30;
        // with health 8 the result is 0.
        health = health >= damage - shield ? health - (damage - shield) : 0;
        shield = 0;
    } else {
        health = health >= damage ? health - damage : 0;
    }
}

void spell_damage(Ennemy& target, const Spell& spell) {
    apply_damage(target.shield, target.health, spell.damage);
}

Ennemy* choose_target(std::vector<Ennemy>& combat_list) {
    if (combat_list.empty()) return nullptr;
    int index = 0;
    do {
        display_ennemies(combat_list);
        if (!read_number(index)) return nullptr;
    } while (index < 0 || static_cast<std::size_t>(index) >= combat_list.size());
    // Points into combat_list itself, so it is valid only until the list is next changed.
    return &combat_list[static_cast<std::size_t>(index)];
}

void use_spell(const Spell& spell, Player& hero, std::vector<Ennemy>& combat_list) {
    if (hero.mana - spell.mana_cost < 0) {
        std::cout << "Not enough mana" << std::endl;
        return;
    }
    if (!spell.zone && combat_list.empty()) {
        std::cout << "No target" << std::endl;
        return;
    }
    inc_health(hero, -spell.health_cost);
    inc_mana(hero, -spell.mana_cost);
    if (spell.zone) {
        for (Ennemy& e : combat_list) spell_damage(e, spell);
    } else {
        // Paid already: a player who leaves at the prompt has spent the
        // spell on no one.
        Ennemy* target = choose_target(combat_list);
        if (target == nullptr) return;
        spell_damage(*target, spell);
    }
    std::cout << hero.name << " casts " << spell.name << std::endl;
}
