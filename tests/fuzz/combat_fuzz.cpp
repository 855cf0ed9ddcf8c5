// Combat Qerovin: libFuzzer target that plays fights on fuzzed input and
// checks every line the game writes against a model of the rules.
//
// The bytes are what the player types. Each of the first three '#' starts
// the input of the next fight, and there are always at least two fights,
// played one after the other through start_fight on one hero, as the
// menu's Play button does. They are fought against the game's own roster,
// or, when the input begins with '~', against a frail and quick pair: the
// game's enemies cannot be killed by one hero's mana, nor do they ever act
// out of step with the hero, and the rules for both are worth fuzzing.
//
// The model below keeps its own tables of spells and enemies, its own
// damage rule, countdowns and reading of words, and predicts each fight
// line by line from what was typed. What the game draws at random (which
// spell an enemy casts and whether it hits, whether an escape works) cannot
// be predicted: it is read from the transcript and checked to be an outcome
// the rules allow, then played in the model.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "combat/combat.h"
#include "game/ennemy.h"
#include "game/player.h"

namespace {

//----------------------------------------------------------------------------
// The rules as data
//----------------------------------------------------------------------------
constexpr int kEndSpell = 9;
constexpr std::size_t kMaxFights = 4;

struct SpellRow {
    const char* name;
    int damage;
    int mana_cost;
    bool zone;
    float precision;         // 1 never misses
    const char* precision_shown;
    const char* elements;    // the book's "Elements : " line, after the colon
    std::vector<int> combination;
};

const std::vector<SpellRow> kBook = {
    {"Fire Ball", 10, 5, true, 0.8f, "0.8", "Fire ", {0, 1, 0}},
    {"Tsunami", 15, 8, true, 1.0f, "1", "Water ", {0, 2, 1}},
    {"Tailwind CSS", 8, 4, false, 0.8f, "0.8", "Air ", {0, 0, 0}},
    {"Rolling Rock", 15, 13, false, 0.7f, "0.7", "Earth ", {2, 0, 3}},
    {"Lightning", 20, 10, false, 0.8f, "0.8", "Air Fire ", {2, 0, 3, 0}},
    {"Bubble", 5, 2, false, 1.0f, "1", "Air Water ", {0, 0, 0, 0}},
};
const char* const kArrows[] = {"\u2191", "\u2192", "\u2193", "\u2190"};

struct FoeRow {
    const char* name;
    int xp;
    int health;
    int shield;
    int speed;
    int mana;
    float escape;
    float menace;
    const char* escape_shown;  // percent, as the status block prints it
    const char* menace_shown;
    std::vector<std::size_t> spells;  // indices into kBook
};

// The two enemies a fight starts with, in list order: roster entries 1
// and 2 of the game, or the frail pair.
const std::vector<FoeRow> kGameFoes = {
    {"Arzkalin", 60, 70, 60, 10, 100, 1.0f, 0.5f, "100", "50", {1, 3, 4}},
    {"Coindithaï", 32, 30, 15, 20, 10, 0.9f, 0.8f, "90", "80", {5}},
};
const std::vector<FoeRow> kFrailFoes = {
    {"Vorlag", 5, 25, 10, 7, 30, 1.0f, 0.5f, "100", "50", {5, 2}},
    {"Pitchou", 1, 8, 0, 5, 0, 0.75f, 0.25f, "75", "25", {5}},
};

const std::string kHeroName = "Quenor le dieu";
constexpr int kHeroHealth = 50;
constexpr int kHeroShield = 20;
constexpr int kHeroSpeed = 10;
constexpr int kHeroMana = 50;

struct Hero {
    int health = kHeroHealth;
    int shield = kHeroShield;
    int mana = kHeroMana;
    int speed = kHeroSpeed;
};

struct Foe {
    const FoeRow* row;
    int health;
    int shield;
    int speed;
};

// The shield takes what it can of the hit, the rest comes off health,
// which stops at 0.
void take_hit(int& shield, int& health, int damage) {
    const int absorbed = std::min(std::max(shield, 0), damage);
    shield -= absorbed;
    health = std::max(0, health - (damage - absorbed));
}

std::string stat(const char* label, int value, int max) {
    return label + std::to_string(value) + "/" + std::to_string(max);
}

const std::vector<std::string>& book_lines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        for (const SpellRow& s : kBook) {
            out.push_back(s.name);
            out.push_back("Damage : " + std::to_string(s.damage));
            out.push_back("Mana cost : " + std::to_string(s.mana_cost));
            out.push_back(std::string("Precision : ") + s.precision_shown);
            out.push_back(std::string("Elements : ") + s.elements);
            if (s.zone) out.push_back("Zone");
            std::string arrows = "Combinaison : ";
            for (int code : s.combination) arrows += std::string(kArrows[code]) + " ";
            out.push_back(arrows);
            out.push_back("");
        }
        return out;
    }();
    return lines;
}

//----------------------------------------------------------------------------
// What the player typed, as the game must read it
//----------------------------------------------------------------------------
struct Word {
    bool number;
    int value;
};

bool is_blank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The words a text is read as, `std::cin >> int`'s way: an optional sign
// and the digits after it make a number (within int's range), and what
// follows them in the same blank-separated stretch is read next. A stretch
// that has no digit where a number must begin, or whose number is out of
// range, is one word that is not a number, up to the next blank.
std::vector<Word> words_of(std::string_view text) {
    std::vector<Word> words;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < text.size()) {
        if (is_blank(static_cast<unsigned char>(text[i]))) {
            i++;
            continue;
        }
        std::size_t j = i;
        const bool negative = text[j] == '-';
        if (text[j] == '+' || text[j] == '-') j++;
        const long long cap = 1LL << 32;
        long long magnitude = 0;
        const std::size_t first_digit = j;
        for (; j < text.size() && digit(text[j]); j++) {
            magnitude = std::min(cap, magnitude * 10 + (text[j] - '0'));
        }
        const long long limit = negative ? 2147483648LL : 2147483647LL;
        if (j == first_digit || magnitude > limit) {
            while (j < text.size() && !is_blank(static_cast<unsigned char>(text[j]))) j++;
            words.push_back({false, 0});
        } else {
            words.push_back({true, static_cast<int>(negative ? -magnitude : magnitude)});
        }
        i = j;
    }
    return words;
}

//----------------------------------------------------------------------------
// One fight, replayed against the transcript
//----------------------------------------------------------------------------
class Fight {
public:
    Fight(Hero& hero, const std::vector<FoeRow>& enemies, std::vector<Word> words,
          const std::string& shown, std::size_t number)
        : hero_(hero), words_(std::move(words)), shown_(shown), number_(number) {
        for (const FoeRow& row : enemies) {
            foes_.push_back({&row, row.health, row.shield, row.speed});
        }
    }

    void play() {
        while (running_) {
            tick_++;
            if (--hero_.speed == 0) {
                hero_turn();
                death_check();
                hero_.speed = kHeroSpeed;
            }
            for (Foe& foe : foes_) {
                if (--foe.speed != 0) continue;
                foe_turn(foe);
                // Enemy spells cost no health, so only the hero can die here
                // and the list stays as it is.
                hero_death_check();
                foe.speed = foe.row->speed;
            }
        }
        if (at_ < shown_.size()) {
            fail("the fight ends at the end of the tick in which " + why_over_,
                 "the transcript goes on with \"" + std::string(next_line()) + "\"");
        }
    }

    [[noreturn]] void fail(const std::string& rule, const std::string& detail) const {
        std::fprintf(stderr, "rule broken: %s\n", rule.c_str());
        std::fprintf(stderr, "fight %zu, tick %d, transcript line %zu: %s\n", number_, tick_,
                     line_, detail.c_str());
        std::string model = "model: hero health " + std::to_string(hero_.health) + ", shield " +
                            std::to_string(hero_.shield) + ", mana " +
                            std::to_string(hero_.mana) + ", speed " +
                            std::to_string(hero_.speed);
        for (const Foe& f : foes_) {
            model += "; " + std::string(f.row->name) + " health " + std::to_string(f.health) +
                     ", shield " + std::to_string(f.shield) + ", speed " +
                     std::to_string(f.speed);
        }
        std::fprintf(stderr, "%s\n", model.c_str());
        // The lines before the fault show how the fight got there.
        std::size_t from = at_;
        for (int n = 0; n < 60 && from > 0; n++) {
            const std::size_t end = from >= 2 ? shown_.rfind('\n', from - 2) : std::string::npos;
            from = end == std::string::npos ? 0 : end + 1;
        }
        std::fprintf(stderr, "--- transcript up to the fault ---\n%s--- end ---\n",
                     shown_.substr(from, at_ - from).c_str());
        std::abort();
    }

private:
    std::string_view next_line() {
        const std::size_t end = shown_.find('\n', at_);
        const std::size_t stop = end == std::string::npos ? shown_.size() : end;
        std::string_view line(shown_.data() + at_, stop - at_);
        at_ = stop == shown_.size() ? stop : stop + 1;
        line_++;
        return line;
    }

    std::string_view take(const char* rule) {
        if (at_ >= shown_.size()) fail(rule, "the transcript ends here");
        return next_line();
    }

    void expect(std::string_view line, const char* rule) {
        const std::string_view got = take(rule);
        if (got != line) {
            fail(rule, "expected \"" + std::string(line) + "\", got \"" + std::string(got) + "\"");
        }
    }

    void stop(const std::string& why) {
        if (running_) why_over_ = why;
        running_ = false;
    }

    bool read(int& value) {
        while (next_word_ < words_.size()) {
            const Word& w = words_[next_word_++];
            if (w.number) {
                value = w.value;
                return true;
            }
            expect("Not a number", "a word that is not a number is skipped with \"Not a number\"");
        }
        ended_ = true;
        return false;
    }

    void show_screen() {
        expect("", "each tick's turns follow the countdowns (here the hero's turn)");
        expect(kHeroName, "each tick's turns follow the countdowns (here the hero's turn)");
        expect("Mage", "the hero's status block");
        expect("Xp: 0", "the hero's status block");
        expect(stat("Health: ", hero_.health, kHeroHealth), "the hero's health on the screen");
        expect(stat("Shield: ", hero_.shield, kHeroShield), "the hero's shield on the screen");
        expect(stat("Mana: ", hero_.mana, kHeroMana), "the hero's mana on the screen");
        expect("Energy: 0/0", "the hero's status block");
        expect(stat("Speed: ", hero_.speed, kHeroSpeed), "the hero's countdown on the screen");
        expect("Escape: 100%", "the hero's status block");
        expect("Menace: 70%", "the hero's status block");
        expect("", "the hero's status block");
        for (const Foe& f : foes_) {
            const FoeRow& r = *f.row;
            expect(r.name, "the enemies on the screen are those still in the fight");
            expect("Xp: " + std::to_string(r.xp), "an enemy's status block");
            expect(stat("Health: ", f.health, r.health), "an enemy's health on the screen");
            expect(stat("Shield: ", f.shield, r.shield), "an enemy's shield on the screen");
            expect(stat("Speed: ", f.speed, r.speed), "an enemy's countdown on the screen");
            expect(stat("Mana: ", r.mana, r.mana), "an enemy's status block");
            expect(std::string("Escape: ") + r.escape_shown + "%", "an enemy's status block");
            expect(std::string("Menace: ") + r.menace_shown + "%", "an enemy's status block");
            std::string spells = "Spells: ";
            for (std::size_t s : r.spells) spells += std::string(kBook[s].name) + ", ";
            expect(spells, "an enemy's status block");
            expect("", "an enemy's status block");
        }
        expect("1. Spell book", "the enemies on the screen are those still in the fight");
        expect("2. Cast spell", "the combat menu");
        expect("3. Escape", "the combat menu");
        expect("", "the combat menu");
    }

    void hero_turn() {
        show_screen();
        int choice = 0;
        if (read(choice)) {
            if (choice == 1) {
                for (const std::string& line : book_lines()) expect(line, "the spell book");
            } else if (choice == 2) {
                cast_dialogue();
            } else if (choice == 3) {
                escape();
            } else {
                stop("the player chose " + std::to_string(choice));
            }
        }
        if (ended_) stop("the input ended");
    }

    void escape() {
        const char* rule = "an escape either succeeds or not";
        const std::string_view got = take(rule);
        if (got == "Escape succesfully") {
            stop("the hero escaped");
        } else if (got != "Escape not succesfully") {
            fail(rule, "got \"" + std::string(got) + "\"");
        } else if (foes_.empty()) {
            fail("an escape with no enemy left always succeeds", "it failed");
        }
    }

    // Narrows the book down to the spells whose combination begins with
    // the codes typed so far; END_SPELL casts the one typed exactly.
    void cast_dialogue() {
        std::vector<int> entered;
        int code = 0;
        while (read(code)) {
            if (code == kEndSpell) {
                for (const SpellRow& s : kBook) {
                    if (s.combination == entered) return cast(s);
                }
                return;
            }
            entered.push_back(code);
            const SpellRow* only = nullptr;
            int fitting = 0;
            for (const SpellRow& s : kBook) {
                if (s.combination.size() >= entered.size() &&
                    std::equal(entered.begin(), entered.end(), s.combination.begin())) {
                    fitting++;
                    only = &s;
                }
            }
            if (fitting == 0) {
                expect("Spell doesn't exist", "a combination that begins no spell is refused");
                return;
            }
            if (fitting == 1 && only->combination.size() == entered.size()) return cast(*only);
        }
    }

    void cast(const SpellRow& spell) {
        const std::string pay = std::string(spell.name) + " costs " +
                                std::to_string(spell.mana_cost) + ", the hero has " +
                                std::to_string(hero_.mana) + " mana";
        if (hero_.mana < spell.mana_cost) {
            expect("Not enough mana", ("\"Not enough mana\" exactly when the mana left is below "
                                       "the cost: " + pay).c_str());
            return;
        }
        const std::string paid = "a spell the hero can pay for is cast: " + pay;
        if (!spell.zone && foes_.empty()) {
            expect("No target", "a single-target spell with no enemy left is refused");
            return;
        }
        // Paid before the target is asked for, and lost if the player
        // leaves at the prompt.
        hero_.mana -= spell.mana_cost;
        if (spell.zone) {
            for (Foe& f : foes_) take_hit(f.shield, f.health, spell.damage);
        } else {
            Foe* target = choose_target(paid);
            if (target == nullptr) return;
            take_hit(target->shield, target->health, spell.damage);
        }
        expect(kHeroName + " casts " + spell.name, paid.c_str());
    }

    Foe* choose_target(const std::string& paid) {
        for (;;) {
            for (std::size_t i = 0; i < foes_.size(); i++) {
                expect(std::to_string(i) + ", " + foes_[i].row->name, paid.c_str());
            }
            expect("", "the target list");
            int index = 0;
            if (!read(index)) return nullptr;
            if (index >= 0 && static_cast<std::size_t>(index) < foes_.size()) return &foes_[index];
        }
    }

    void foe_turn(Foe& foe) {
        const std::string name = foe.row->name;
        expect(name + "'s turn", "each tick's turns follow the countdowns (here an enemy's turn)");
        const char* rule = "an enemy casts or fails one of its own spells";
        const std::string_view got = take(rule);
        const std::string casts = name + " casts ";
        const std::string fails = name + " fails ";
        const bool hit = got.substr(0, casts.size()) == casts;
        if (!hit && got.substr(0, fails.size()) != fails) {
            fail(rule, "got \"" + std::string(got) + "\"");
        }
        const std::string_view spell_name = got.substr(hit ? casts.size() : fails.size());
        for (std::size_t s : foe.row->spells) {
            const SpellRow& spell = kBook[s];
            if (spell_name != spell.name) continue;
            if (!hit && spell.precision == 1.0f) {
                fail("a spell of precision 1 never misses", "got \"" + std::string(got) + "\"");
            }
            if (hit) take_hit(hero_.shield, hero_.health, spell.damage);
            return;
        }
        fail(rule, "got \"" + std::string(got) + "\"");
    }

    void hero_death_check() {
        if (hero_.health == 0) {
            stop("the hero's health reached 0 (tick " + std::to_string(tick_) + ")");
        }
    }

    void death_check() {
        hero_death_check();
        foes_.erase(std::remove_if(foes_.begin(), foes_.end(),
                                   [](const Foe& f) { return f.health == 0; }),
                    foes_.end());
    }

    Hero& hero_;
    std::vector<Foe> foes_;
    std::vector<Word> words_;
    std::size_t next_word_ = 0;
    bool ended_ = false;
    const std::string& shown_;
    std::size_t at_ = 0;     // where the next line of the transcript starts
    std::size_t line_ = 0;  // lines of the transcript read so far
    std::size_t number_;
    int tick_ = 0;
    bool running_ = true;
    std::string why_over_;
};

//----------------------------------------------------------------------------
// Running the game
//----------------------------------------------------------------------------
// Standard output of one fight. Every line the game writes is flushed, so
// the size is checked at each flush: a loop that keeps writing without
// reading is stopped at once instead of running into the fuzzer's timeout.
class Capture : public std::stringbuf {
public:
    explicit Capture(std::size_t limit) : limit_(limit) {}

protected:
    int sync() override {
        if (static_cast<std::size_t>(pptr() - pbase()) > limit_) {
            std::fprintf(stderr, "rule broken: each word typed causes a bounded output\n"
                                 "more than %zu bytes written in one fight\n",
                         limit_);
            std::abort();
        }
        return std::stringbuf::sync();
    }

private:
    std::size_t limit_;
};

const std::vector<Ennemy>& game_roster() {
    static const std::vector<Ennemy> all = [] {
        std::vector<Ennemy> r;
        create_ennemies(r);
        return r;
    }();
    return all;
}

// Entry 0 never fights.
const std::vector<Ennemy>& frail_roster() {
    static const std::vector<Ennemy> all = [] {
        std::vector<Ennemy> r(1);
        for (const FoeRow& row : kFrailFoes) {
            Ennemy e;
            e.name = row.name;
            e.xp = row.xp;
            e.health = e.max_health = row.health;
            e.shield = e.max_shield = row.shield;
            e.speed = e.max_speed = row.speed;
            e.mana = e.max_mana = row.mana;
            e.escape = row.escape;
            e.menace = row.menace;
            for (std::size_t index : row.spells) {
                const SpellRow& s = kBook[index];
                Spell spell;
                spell.name = s.name;
                spell.damage = s.damage;
                spell.mana_cost = s.mana_cost;
                spell.precision = s.precision;
                spell.zone = s.zone;
                spell.combinaison = s.combination;
                e.spells.push_back(spell);
            }
            r.push_back(e);
        }
        return r;
    }();
    return all;
}

std::vector<std::string_view> fights_of(std::string_view input) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < kMaxFights) {
        const std::size_t cut = input.find('#');
        if (cut == std::string_view::npos) break;
        parts.push_back(input.substr(0, cut));
        input.remove_prefix(cut + 1);
    }
    parts.push_back(input);
    if (parts.size() < 2) parts.push_back({});
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool frail = !input.empty() && input[0] == '~';
    if (frail) input.remove_prefix(1);
    const std::vector<Ennemy>& roster = frail ? frail_roster() : game_roster();
    const std::vector<FoeRow>& enemies = frail ? kFrailFoes : kGameFoes;
    // As the menu does at start; from then on only start_fight touches it.
    Player hero;
    init_default_mage(hero);
    Hero model;
    std::size_t number = 0;
    for (std::string_view typed : fights_of(input)) {
        number++;
        // What start_fight must do: a dead hero starts a new game.
        if (model.health == 0) model = Hero();
        std::vector<Word> words = words_of(typed);
        std::istringstream in{std::string(typed)};
        // The most one word can cause: a spell book, the enemy turns up to
        // the next hero turn and the next combat screen, well under 4 KiB.
        Capture shown(4096 * (words.size() + 1));
        std::streambuf* saved_in = std::cin.rdbuf(in.rdbuf());
        std::streambuf* saved_out = std::cout.rdbuf(&shown);
        start_fight(hero, roster);
        std::cin.rdbuf(saved_in);
        std::cout.rdbuf(saved_out);
        std::cin.clear();

        const std::string transcript = shown.str();
        Fight fight(model, enemies, std::move(words), transcript, number);
        fight.play();
        if (hero.health != model.health || hero.shield != model.shield ||
            hero.mana != model.mana || hero.speed != model.speed) {
            fight.fail("the hero leaves the fight as it stood at its end",
                       "health " + std::to_string(hero.health) + ", shield " +
                           std::to_string(hero.shield) + ", mana " + std::to_string(hero.mana) +
                           ", speed " + std::to_string(hero.speed));
        }
    }
    return 0;
}
