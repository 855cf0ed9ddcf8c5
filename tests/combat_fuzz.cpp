// Combat Qerovin: libFuzzer target that plays a whole combat on fuzzed input.
//
// The bytes are what the player types. The starting hero fights the real
// pair of enemies through the real std::cin and std::cout, then the final
// state and the transcript are checked for what must hold whatever is
// typed: no stat outside 0..max, no dead enemy left standing after a death
// check, and no more prompts than the input can answer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "game/ennemy.h"
#include "game/player.h"

namespace {

const std::vector<Ennemy>& roster() {
    static const std::vector<Ennemy> all = [] {
        std::vector<Ennemy> r;
        create_ennemies(r);
        return r;
    }();
    return all;
}

[[noreturn]] void broken(const std::string& what, const std::string& transcript) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    // The end of the transcript is where the fault shows.
    std::size_t from = transcript.size() > 3000 ? transcript.size() - 3000 : 0;
    std::fprintf(stderr, "--- transcript tail ---\n%s\n--- end ---\n",
                 transcript.substr(from).c_str());
    std::abort();
}

// Words as `std::cin >> word` splits them in the classic locale.
std::size_t count_words(const std::string& text) {
    std::istringstream in(text);
    std::size_t n = 0;
    std::string word;
    while (in >> word) n++;
    return n;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Standard output of one run. Every line the game writes is flushed, so the
// size is checked at each flush: a loop that keeps writing without reading
// is stopped at once instead of running into the fuzzer's timeout.
class Capture : public std::stringbuf {
public:
    explicit Capture(std::size_t limit) : limit_(limit) {}

protected:
    int sync() override {
        if (static_cast<std::size_t>(pptr() - pbase()) > limit_) {
            broken("more than " + std::to_string(limit_) + " bytes written for this input",
                   std::string(pbase(), pptr()));
        }
        return std::stringbuf::sync();
    }

private:
    std::size_t limit_;
};

// "Health: 12/50" and the like: checks 0 <= value <= max. Other lines pass.
void check_stat_line(const std::string& line, const std::string& transcript) {
    static const char* const stats[] = {"Health: ", "Shield: ", "Mana: ", "Speed: "};
    for (const char* stat : stats) {
        if (!starts_with(line, stat)) continue;
        long value = 0;
        long max = 0;
        if (std::sscanf(line.c_str() + std::string(stat).size(), "%ld/%ld", &value, &max) != 2) {
            broken("unreadable stat line \"" + line + "\"", transcript);
        }
        if (value < 0 || value > max) broken("stat out of range: \"" + line + "\"", transcript);
    }
}

template <typename Fighter>
void check_fighter(const Fighter& f, const std::string& transcript) {
    if (f.health < 0 || f.health > f.max_health || f.shield < 0 || f.shield > f.max_shield ||
        f.mana < 0 || f.mana > f.max_mana) {
        broken(f.name + " ends with health " + std::to_string(f.health) + ", shield " +
                   std::to_string(f.shield) + ", mana " + std::to_string(f.mana),
               transcript);
    }
}

void check_transcript(const std::string& transcript, std::size_t words) {
    const std::vector<std::string> lines = split_lines(transcript);
    std::size_t hero_turns = 0;
    std::size_t target_prompts = 0;
    for (std::size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        check_stat_line(line, transcript);
        if (line == "3. Escape") hero_turns++;
        if (starts_with(line, "0, ")) target_prompts++;
        // A status block follows an empty line: name, then "Xp:" for an
        // enemy or the class ("Mage") for the hero. On the combat screen
        // every enemy shown has survived the last death check.
        bool block_start = i == 0 || lines[i - 1].empty();
        if (block_start && i + 2 < lines.size() && starts_with(lines[i + 1], "Xp:") &&
            starts_with(lines[i + 2], "Health: 0/")) {
            broken("dead enemy " + line + " still on the combat screen", transcript);
        }
    }
    // Every prompt but the last reads at least one word before the next.
    if (hero_turns + target_prompts > words + 1) {
        broken(std::to_string(hero_turns) + " hero turns and " +
                   std::to_string(target_prompts) + " target prompts for " +
                   std::to_string(words) + " words of input",
               transcript);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t words = count_words(input);
    std::istringstream typed(input);
    // The most one word can cause: a spell book, the enemy turns up to the
    // next hero turn, and the next combat screen, well under 4 KiB.
    Capture shown(4096 * (words + 1));
    std::streambuf* saved_in = std::cin.rdbuf(typed.rdbuf());
    std::streambuf* saved_out = std::cout.rdbuf(&shown);
    std::cin.clear();

    Player hero;
    init_default_mage(hero);
    std::vector<Ennemy> combat_list = {roster()[1], roster()[2]};
    combat(hero, combat_list);

    std::cin.rdbuf(saved_in);
    std::cout.rdbuf(saved_out);
    std::cin.clear();

    const std::string transcript = shown.str();
    check_fighter(hero, transcript);
    // The survivors are roster entries 1 and 2, each at most once, in order.
    std::size_t next = 1;
    for (const Ennemy& e : combat_list) {
        check_fighter(e, transcript);
        if (e.health == 0) broken(e.name + " left in the fight at health 0", transcript);
        while (next <= 2 && roster()[next].name != e.name) next++;
        if (next > 2) broken("combat list out of order or duplicated", transcript);
        next++;
    }
    check_transcript(transcript, words);
    return 0;
}
