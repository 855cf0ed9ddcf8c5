// Combat Qerovin: combat screens and number input.
#include "combat/screens.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>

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

// Accepts what the player would call a number: an optional sign, then
// digits only, within int's range. "1x" or "12.5" are not numbers.
static bool parse_number(const std::string& word, int& value) {
    std::size_t digits = (!word.empty() && (word[0] == '+' || word[0] == '-')) ? 1 : 0;
    if (digits == word.size()) return false;
    for (std::size_t i = digits; i < word.size(); i++) {
        if (word[i] < '0' || word[i] > '9') return false;
    }
    // from_chars takes a minus sign but not a plus sign
    const char* first = word.data() + (word[0] == '+' ? 1 : 0);
    const char* last = word.data() + word.size();
    return std::from_chars(first, last, value).ec == std::errc();
}

bool read_number(int& value) {
    std::string word;
    while (std::cin >> word) {
        if (parse_number(word, value)) return true;
        std::cout << "Not a number" << std::endl;
    }
    return false;
}

bool input_ended() { return !std::cin; }

void reset_input() {
    std::cin.clear();
    std::clearerr(stdin);  // stdio keeps its own end-of-file mark
}
