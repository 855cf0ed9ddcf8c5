// Test support: fighters whose every turn has a known outcome.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "game/constants.h"
#include "game/ennemy.h"
#include "game/player.h"
#include "game/spell.h"

// A spell that always hits (precision 1) or always misses (precision 0).
inline Spell sure_spell(const std::string& name, int damage, float precision) {
    Spell spell;
    init_spell(spell, name, damage, 0, precision, false, {}, {});
    return spell;
}

// An enemy with one sure spell, shaped like a roster enemy.
inline Ennemy fixed_enemy(const std::string& name, int health, int shield, int max_speed,
                          const Spell& spell, float menace = 0.5f) {
    Ennemy e;
    init_ennemy(e, name, 10, health, shield, max_speed, 10, 1.0f, menace, {spell});
    return e;
}

// Arzkalin and Coindithaï with the roster's speeds and stats whose spells
// always miss, so only the hero changes anything.
inline std::vector<Ennemy> harmless_pair() {
    return {fixed_enemy("Arzkalin", 70, 60, 10, sure_spell("Tsunami", 15, 0.0f)),
            fixed_enemy("Coindithaï", 30, 15, 20, sure_spell("Bubble", 5, 0.0f), 0.8f)};
}

// The target list a spell shows with both of them, or both of the roster's
// enemies, in the fight.
inline const std::string kBothTargets = "0, Arzkalin\n1, Coindithaï\n\n";

inline Player starting_hero() {
    Player hero;
    init_default_mage(hero);
    return hero;
}

// Who acted, in order: "hero" for each combat menu shown, else the enemy's
// name for each "<name>'s turn" line.
inline std::vector<std::string> turns(const std::string& transcript) {
    std::vector<std::string> out;
    std::istringstream lines(transcript);
    const std::string suffix = "'s turn";
    for (std::string line; std::getline(lines, line);) {
        if (line == "3. Escape") {
            out.push_back("hero");
        } else if (line.size() > suffix.size() &&
                   line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0) {
            out.push_back(line.substr(0, line.size() - suffix.size()));
        }
    }
    return out;
}

// How many times text occurs in transcript.
inline int count_of(const std::string& transcript, const std::string& text) {
    int n = 0;
    for (std::size_t at = transcript.find(text); at != std::string::npos;
         at = transcript.find(text, at + text.size())) {
        n++;
    }
    return n;
}
