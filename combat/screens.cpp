// Combat Qerovin: the combat screens.
#include "combat/screens.h"

#include <iostream>

// Prints the fight's text and changes no game state. The numbers it shows are a contract with the
// code that reads the answers: the menu's with select_combat_action, the target list's with
// choose_target.
void display_combat_menu(const Player& hero, const std::vector<Ennemy>& combat_list) {
    std::cout << std::endl;
    print_player(hero);
    for (const Ennemy& e : combat_list) print_ennemy(e);
    std::cout << "1. Spell book" << std::endl;
    std::cout << "2. Cast spell" << std::endl;
    std::cout << "3. Escape" << std::endl;
    std::cout << std::endl;
}

void display_ennemies(const std::vector<Ennemy>& combat_list) {
    for (std::size_t i = 0; i < combat_list.size(); i++) {
        // The number is the position in the vector, so survivors are renumbered after a removal.
        std::cout << i << ", " << combat_list[i].name << std::endl;
    }
    std::cout << std::endl;
}

void display_ennemi_turn(const Ennemy& e) { std::cout << e.name << "'s turn" << std::endl; }

void display_menu() {
    std::cout << "1. Search ennemies" << std::endl;
    std::cout << "2. Quit" << std::endl;
    std::cout << std::endl;
}

// Every line is flushed as it ends, so a failed write shows on the stream
// by the time the next line is written.
bool output_failed() { return !std::cout; }
