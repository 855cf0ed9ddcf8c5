// Combat Qerovin: turn order, the combat menu and the death check.
#include "combat/combat.h"

#include <algorithm>
#include <iostream>

#include "combat/casting.h"
#include "combat/ennemy_turn.h"
#include "combat/input.h"
#include "combat/screens.h"
#include "game/chance.h"
#include "game/constants.h"
#include "game/spell.h"

void start_fight(Player& hero, const std::vector<Ennemy>& roster) {
    // A dead hero never fights again: the player starts a new game.
    if (hero.health <= 0) {
        hero = Player();
        init_default_mage(hero);
    }
    init_combat(hero, roster);
}

void init_combat(Player& hero, std::vector<Ennemy> roster) {
    std::vector<Ennemy> combat_list = {roster[1], roster[2]};
    reset_input();
    combat(hero, combat_list);
}

// Runs the death check after combat_list[i] has acted and returns the index
// of the next enemy to visit, so that no enemy is skipped or visited twice
// whatever the check removes. The acting enemy's countdown restarts if it
// is still in the fight.
static std::size_t check_deads_after(Player& hero, std::vector<Ennemy>& combat_list,
                                     bool& running, std::size_t i) {
    auto dead = [](const Ennemy& e) { return e.health == 0; };
    std::size_t removed_before = static_cast<std::size_t>(
        std::count_if(combat_list.begin(), combat_list.begin() + static_cast<long>(i), dead));
    bool acting_dead = dead(combat_list[i]);
    check_deads(hero, combat_list, running);
    std::size_t now = i - removed_before;
    if (acting_dead) return now;
    init_speed(combat_list[now]);
    return now + 1;
}

void combat(Player& hero, std::vector<Ennemy>& combat_list) {
    bool running = true;
    int choice = 0;
    // Once a line could not be written the player no longer follows the
    // fight: it ends at once, not at the end of the tick.
    while (running && !output_failed()) {
        inc_speed(hero, -1);
        if (hero.speed == 0) {
            player_turn(hero, combat_list, running, choice);
            check_deads(hero, combat_list, running);
            init_speed(hero);
        }
        for (std::size_t i = 0; i < combat_list.size() && !output_failed();) {
            inc_speed(combat_list[i], -1);
            if (combat_list[i].speed == 0) {
                ennemy_turn(hero, combat_list[i]);
                i = check_deads_after(hero, combat_list, running, i);
            } else {
                i++;
            }
        }
    }
}

void player_turn(Player& hero, std::vector<Ennemy>& combat_list, bool& running, int& choice) {
    display_combat_menu(hero, combat_list);
    if (read_number(choice)) select_combat_action(choice, hero, running, combat_list);
    // The player is gone, at the menu or in the middle of a cast: nothing
    // more is read, and the fight ends once this tick has been played.
    if (input_ended()) running = false;
}

void select_combat_action(int choice, Player& hero, bool& running,
                          std::vector<Ennemy>& combat_list) {
    switch (choice) {
    case 1:
        print_spell_book(hero.spells);
        break;
    case 2:
        attack(hero, combat_list);
        break;
    case 3:
        if (escape(hero, combat_list)) {
            std::cout << "Escape succesfully" << std::endl;
            running = false;
        } else {
            std::cout << "Escape not succesfully" << std::endl;
        }
        break;
    default:
        running = false;
        break;
    }
}

void attack(Player& hero, std::vector<Ennemy>& combat_list) {
    if (hero.player_class == MAGE) casting_spell(hero, combat_list);
}

bool escape(const Player& hero, std::vector<Ennemy>& combat_list) {
    float m = 1.0f;
    for (const Ennemy& e : combat_list) {
        if (e.menace < m) m = e.menace;
    }
    return random_success(hero.escape * m);
}

void check_deads(Player& hero, std::vector<Ennemy>& combat_list, bool& running) {
    if (hero.health == 0) running = false;
    combat_list.erase(std::remove_if(combat_list.begin(), combat_list.end(),
                                     [](const Ennemy& e) { return e.health == 0; }),
                      combat_list.end());
}
