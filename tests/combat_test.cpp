// The tick loop, the combat menu, the death check and the combat screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "combat/combat.h"
#include "combat/screens.h"
#include "console.h"
#include "expected.h"
#include "fighters.h"

namespace {

using CombatTest = ConsoleTest;
using Turns = std::vector<std::string>;

// The choices at the combat menu against the harmless pair, whose spells
// always miss, and none of which casts: who acts in which order, what is
// shown, and what is left unread. An ending choice, an escape and the end
// of input, wherever it comes, all let the rest of the tick play. Nothing
// is ever cast, nothing paid but a spell left at its target prompt, and
// the hero's countdown starts again after its turn.
TEST_F(CombatTest, ChoicesAtTheMenu) {
    const Turns one_tick = {"hero", "Arzkalin"};
    const Turns two_ticks = {"hero", "Arzkalin", "hero", "Arzkalin", "Coindithaï"};
    const struct {
        const char* name;
        std::string typed;
        void (*prepare)(Player&, std::vector<Ennemy>&);  // nullptr: as they come
        Turns turns;
        std::vector<std::pair<std::string, int>> shown;  // a text, and how often
        const char* unread;                              // nullptr: not checked
        int mana = 50;                                   // the hero's, afterwards
    } cases[] = {
        {"the book three times, then 4", "1 1 1 4", nullptr,
         {"hero", "Arzkalin",                 // tick 10
          "hero", "Arzkalin", "Coindithaï",   // tick 20
          "hero", "Arzkalin",                 // tick 30
          "hero", "Arzkalin", "Coindithaï"},  // tick 40: 4, the tick ends
         {{"Fire Ball\nDamage : 10\n", 3}}, nullptr},
        {"ending choice 4", "4 1", nullptr, one_tick, {{"succesfully", 0}}, " 1"},
        {"ending choice 0", "0 1", nullptr, one_tick, {{"succesfully", 0}}, " 1"},
        {"ending choice -1", "-1 1", nullptr, one_tick, {{"succesfully", 0}}, " 1"},
        {"ending choice INT_MAX", "2147483647 1", nullptr, one_tick, {{"succesfully", 0}}, " 1"},
        {"a sure escape", "3 1",
         [](Player&, std::vector<Ennemy>& enemies) {
             for (Ennemy& e : enemies) e.menace = 1.0f;
         },
         one_tick, {{"Escape succesfully\nArzkalin's turn\n", 1}}, " 1"},
        {"a failed escape", "3 4", [](Player& hero, std::vector<Ennemy>&) { hero.escape = 0.0f; },
         two_ticks, {{"Escape not succesfully\n", 1}}, nullptr},
        {"a warrior chooses to cast", "2 4",
         [](Player& hero, std::vector<Ennemy>&) { hero.player_class = WARRIOR; }, two_ticks, {},
         nullptr},
        {"words are skipped, not taken as 0", "abc x1 99999999999 .5 1 4", nullptr, two_ticks,
         {{"Not a number\n", 4}, {"Fire Ball\nDamage : 10\n", 1}}, nullptr},
        {"input ends at the first menu", "", nullptr, one_tick, {}, ""},
        {"input ends at the first menu, after words", "what now", nullptr, one_tick,
         {{"Not a number\n", 2}}, ""},
        {"input ends between two codes", "2 0 0", nullptr, one_tick, {}, ""},
        {"input ends at the target prompt", "2 0 0 0 9 x", nullptr, one_tick,
         {{"0, Arzkalin\n", 1}, {"Not a number\n", 1}}, "", 46},
        {"input ends at the second menu", "1", nullptr, two_ticks, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player hero = starting_hero();
        std::vector<Ennemy> enemies = harmless_pair();
        if (c.prepare != nullptr) c.prepare(hero, enemies);
        type(c.typed);
        combat(hero, enemies);
        const std::string out = take_output();
        EXPECT_EQ(turns(out), c.turns);
        for (const auto& [text, times] : c.shown) EXPECT_EQ(count_of(out, text), times) << text;
        if (c.unread != nullptr) {
            EXPECT_EQ(unread(), c.unread);
        }
        EXPECT_EQ(out.find("casts"), std::string::npos);
        EXPECT_EQ(hero.mana, c.mana);
        EXPECT_EQ(hero.speed, 10);
        EXPECT_EQ(enemies[0].shield, 60);
    }
}

// The hero's escape chance times the lowest menace, seen through the real
// turn: "3" typed at the combat menu, thousands of times. Each count's
// standard deviation is at most 45, and 600 is over 13 of them: a fair draw
// misses it with a probability below 1e-38, far below 1e-9 for all three.
TEST_F(CombatTest, EscapeChanceComesFromTheLowestMenace) {
    Player hero = starting_hero();
    const auto escapes_of = [&](std::vector<Ennemy>& enemies, int tries) {
        int escapes = 0;
        for (int i = 0; i < tries; i++) {
            type("3\n");
            bool running = true;
            int choice = 0;
            player_turn(hero, enemies, running, choice);
            const std::string out = take_output();
            const bool escaped = out.find("\nEscape succesfully\n") != std::string::npos;
            EXPECT_TRUE(escaped || out.find("\nEscape not succesfully\n") != std::string::npos)
                << out;
            EXPECT_EQ(running, !escaped);
            escapes += escaped ? 1 : 0;
        }
        return escapes;
    };
    std::vector<Ennemy> none;
    EXPECT_EQ(escapes_of(none, 500), 500);

    // The lowest menace second, so that it cannot be taken for the first's.
    std::vector<Ennemy> enemies = harmless_pair();
    std::swap(enemies[0], enemies[1]);  // menaces 0.8, then 0.5
    constexpr int kTries = 8000;
    EXPECT_NEAR(escapes_of(enemies, kTries), kTries * 0.5, 600);

    enemies.pop_back();  // Coindithaï alone: 0.8
    EXPECT_NEAR(escapes_of(enemies, kTries), kTries * 0.8, 600);
}

TEST_F(CombatTest, ZoneSpellKillingBothEnemiesEmptiesTheListBeforeTheyAct) {
    Player hero = starting_hero();
    std::vector<Ennemy> enemies = {
        fixed_enemy("Arzkalin", 10, 0, 10, sure_spell("Tsunami", 15, 1.0f)),
        fixed_enemy("Coindithaï", 4, 0, 10, sure_spell("Bubble", 5, 1.0f))};
    type("2 0 1 0 3");
    combat(hero, enemies);
    const std::string out = take_output();
    EXPECT_TRUE(enemies.empty());
    EXPECT_EQ(turns(out), (Turns{"hero", "hero"}));
    EXPECT_EQ(count_of(out, "Quenor le dieu casts Fire Ball\n"), 1);
    // Alone, the hero sees no enemy block and always gets away.
    const std::string second_screen = out.substr(out.find("casts Fire Ball"));
    EXPECT_EQ(second_screen.find("Arzkalin"), std::string::npos);
    EXPECT_NE(second_screen.find("Escape succesfully\n"), std::string::npos);
    EXPECT_EQ(hero.health, 50);
    EXPECT_EQ(hero.shield, 20);
}

TEST_F(CombatTest, HeroDeathEndsTheFightAfterTheTick) {
    Player hero = starting_hero();
    hero.shield = 0;
    hero.health = 12;
    std::vector<Ennemy> enemies = {
        fixed_enemy("Arzkalin", 70, 60, 10, sure_spell("Lightning", 20, 1.0f)),
        fixed_enemy("Coindithaï", 30, 15, 10, sure_spell("Bubble", 5, 1.0f))};
    type("1 1");
    combat(hero, enemies);
    const std::string out = take_output();
    EXPECT_EQ(turns(out), (Turns{"hero", "Arzkalin", "Coindithaï"}));
    EXPECT_EQ(hero.health, 0);
    EXPECT_EQ(unread(), " 1");
    // No word about the death.
    const std::string last = "Arzkalin casts Lightning\nCoindithaï's turn\nCoindithaï casts Bubble\n";
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), last.size())), last);
}

TEST_F(CombatTest, EnemyDyingOnItsOwnTurnSkipsNobody) {
    Player hero = starting_hero();
    Spell pact = sure_spell("Blood Pact", 0, 0.0f);
    pact.health_cost = 3;
    std::vector<Ennemy> enemies = {
        fixed_enemy("First", 3, 0, 10, pact),
        fixed_enemy("Second", 9, 0, 10, sure_spell("Miss", 1, 0.0f)),
        fixed_enemy("Third", 9, 0, 10, sure_spell("Miss", 1, 0.0f))};
    type("1 4");
    combat(hero, enemies);
    EXPECT_EQ(turns(take_output()),
              (Turns{"hero", "First", "Second", "Third", "hero", "Second", "Third"}));
    ASSERT_EQ(enemies.size(), 2u);
    EXPECT_EQ(enemies[0].speed, 10);
    EXPECT_EQ(enemies[1].speed, 10);
}

TEST(Combat, DeathCheckRemovesOnlyTheDeadAndKeepsTheOrder) {
    Player hero = starting_hero();
    Spell miss = sure_spell("Miss", 1, 0.0f);
    std::vector<Ennemy> enemies = {fixed_enemy("A", 0, 5, 10, miss), fixed_enemy("B", 1, 0, 10, miss),
                                   fixed_enemy("C", 0, 0, 10, miss), fixed_enemy("D", 2, 0, 10, miss)};
    bool running = true;
    check_deads(hero, enemies, running);
    ASSERT_EQ(enemies.size(), 2u);
    EXPECT_EQ(enemies[0].name, "B");
    EXPECT_EQ(enemies[1].name, "D");
    EXPECT_TRUE(running);
    hero.health = 0;
    check_deads(hero, enemies, running);
    EXPECT_FALSE(running);
    EXPECT_EQ(enemies.size(), 2u);
}

TEST_F(CombatTest, FightIsOnCopiesAndTheHeroKeepsItsState) {
    Player hero = starting_hero();
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    type("2 0 2 1 4");  // Tsunami, then leave
    init_combat(hero, roster);
    const std::string out = take_output();
    EXPECT_EQ(count_of(out, "Quenor le dieu casts Tsunami\n"), 1);
    EXPECT_EQ(hero.mana, 42);
    EXPECT_EQ(hero.speed, 10);
    EXPECT_EQ(roster[1].shield, 60);
    EXPECT_EQ(roster[2].shield, 15);
    // The real roster sends Arzkalin and Coindithaï, in that order.
    const std::string screen = out.substr(0, out.find("3. Escape"));
    EXPECT_LT(screen.find("Arzkalin\nXp: 60"), screen.find("Coindithaï\nXp: 32"));
    EXPECT_EQ(screen.find("Emplialin"), std::string::npos);
}

TEST_F(CombatTest, EachFightReadsAgainAfterAnEarlierEndOfInput) {
    Player hero = starting_hero();
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    type("3 ");
    std::cin.setstate(std::ios::eofbit | std::ios::failbit);  // the last fight's Ctrl-D
    hero.escape = 0.0f;
    init_combat(hero, roster);
    EXPECT_EQ(count_of(take_output(), "Escape not succesfully\n"), 1);
}

TEST_F(CombatTest, FirstScreenOfAFight) {
    Player hero = starting_hero();
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    type("");
    init_combat(hero, roster);
    const std::string out = take_output();
    const std::string screen = first_screen();
    ASSERT_EQ(out.substr(0, screen.size()), screen);
    // The input has ended, but tick 10 is played to its end.
    EXPECT_EQ(turns(out), (Turns{"hero", "Arzkalin"}));
}

TEST_F(CombatTest, Screens) {
    Player hero = starting_hero();
    std::vector<Ennemy> enemies = harmless_pair();
    display_ennemies(enemies);
    EXPECT_EQ(take_output(), kBothTargets);
    display_ennemies({});
    EXPECT_EQ(take_output(), "\n");
    display_ennemi_turn(enemies[0]);
    EXPECT_EQ(take_output(), "Arzkalin's turn\n");
    display_menu();
    EXPECT_EQ(take_output(), "1. Search ennemies\n2. Quit\n\n");

    print_player(hero);
    const std::string hero_block = take_output();
    display_combat_menu(hero, {});
    EXPECT_EQ(take_output(), "\n" + hero_block + "1. Spell book\n2. Cast spell\n3. Escape\n\n");
}

TEST_F(CombatTest, DeathCheckStillRunsAfterTheInputHasEnded) {
    Player hero = starting_hero();
    hero.shield = 0;
    hero.health = 10;
    std::vector<Ennemy> enemies = {fixed_enemy("Arzkalin", 70, 60, 10, sure_spell("Hit", 5, 1.0f)),
                                   fixed_enemy("Coindithaï", 30, 15, 20, sure_spell("Hit", 5, 1.0f))};
    type("1");  // tick 20: input ends, Arzkalin kills, Coindithaï still acts
    combat(hero, enemies);
    EXPECT_EQ(turns(take_output()), (Turns{"hero", "Arzkalin", "hero", "Arzkalin", "Coindithaï"}));
    EXPECT_EQ(hero.health, 0);
}

// Roster entries 1 and 2 kill the starting hero on their first turn.
std::vector<Ennemy> deadly_roster() {
    const Spell deadly = sure_spell("Doom", 1000, 1.0f);
    return {fixed_enemy("Unused", 1, 1, 10, deadly), fixed_enemy("Arzkalin", 70, 60, 10, deadly),
            fixed_enemy("Coindithaï", 30, 15, 20, deadly)};
}

TEST_F(CombatTest, AfterTheHeroDiedPlayStartsANewGame) {
    Player hero = starting_hero();
    const std::vector<Ennemy> roster = deadly_roster();
    type("2 0 1 0");  // Fire Ball, then Arzkalin kills the hero
    start_fight(hero, roster);
    ASSERT_EQ(hero.health, 0);
    ASSERT_EQ(hero.mana, 45);
    take_output();

    type("4");
    start_fight(hero, roster);
    const std::string out = take_output();
    const std::string hero_part = "\n" + block_of(first_screen(), "Quenor le dieu");
    EXPECT_EQ(out.substr(0, hero_part.size()), hero_part);
    EXPECT_EQ(hero.spells.size(), 6u);  // a new hero, not the old one's book twice
    EXPECT_EQ(turns(out), (Turns{"hero", "Arzkalin"}));
}

TEST_F(CombatTest, AWoundedHeroKeepsItsStateIntoTheNextFight) {
    Player hero = starting_hero();
    hero.health = 1;
    hero.shield = 0;
    hero.mana = 3;
    hero.speed = 4;
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    type("4");
    start_fight(hero, roster);
    const std::string out = take_output();
    EXPECT_NE(out.find("Health: 1/50\nShield: 0/20\nMana: 3/50\n"), std::string::npos);
    EXPECT_EQ(turns(out).front(), "hero");  // after 4 ticks, before Arzkalin
    // Those 4 ticks show on Arzkalin's countdown (a hero whose countdown was
    // reset to 10 would wait 10 ticks, and Arzkalin would show 1/10).
    EXPECT_NE(out.find("Arzkalin\nXp: 60\nHealth: 70/70\nShield: 60/60\nSpeed: 7/10\n"),
              std::string::npos);
}

// Standard output that takes `room` characters, then fails every write,
// as a full disk does.
class FullOutput : public std::streambuf {
public:
    explicit FullOutput(std::size_t room) : room_(room) {}

protected:
    int_type overflow(int_type c) override {
        if (room_ == 0) return traits_type::eof();
        room_--;
        return c;
    }

private:
    std::size_t room_;
};

// Once a line cannot be written, the fight ends at once: nothing more is
// read, and nobody else in the tick plays. Where the output fails is given
// by a text of the whole transcript, which a sound output shows first.
TEST_F(CombatTest, AFailedWriteEndsTheFightAtOnce) {
    const struct {
        const char* name;
        std::string typed;
        const char* fails_at;  // nullptr: the first character
        std::size_t into;      // characters of it that are written
        const char* unread;
        int arzkalin_speed, coindithai_speed;
    } cases[] = {
        // Arzkalin plays next in the tick, at 1, then comes back at 10;
        // Coindithaï's countdown, at 11, goes on after him.
        {"at the first line", "1 4", nullptr, 0, "1 4", 1, 11},
        {"in the spell book", "1 1 4", "Fire Ball", 4, " 1 4", 1, 11},
        {"in Arzkalin's turn", "1 1 4", "Arzkalin's turn", 3, " 1 4", 10, 11},
        {"at the target prompt", "2 0 0 0 9 0 4", "0, Arzkalin", 0, " 0 4", 1, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t room = 0;
        if (c.fails_at != nullptr) {
            Player hero = starting_hero();
            std::vector<Ennemy> enemies = harmless_pair();
            type(c.typed);
            combat(hero, enemies);
            EXPECT_FALSE(output_failed());
            const std::string sound = take_output();
            ASSERT_NE(sound.find(c.fails_at), std::string::npos) << sound;
            room = sound.find(c.fails_at) + c.into;
        }
        Player hero = starting_hero();
        std::vector<Ennemy> enemies = harmless_pair();
        type(c.typed);
        FullOutput full(room);
        std::streambuf* capture = std::cout.rdbuf(&full);
        combat(hero, enemies);
        const bool failed = output_failed();
        std::cout.rdbuf(capture);
        std::cout.clear();
        EXPECT_TRUE(failed);
        EXPECT_EQ(unread(), c.unread);
        ASSERT_EQ(enemies.size(), 2u);
        EXPECT_EQ(enemies[0].speed, c.arzkalin_speed);
        EXPECT_EQ(enemies[1].speed, c.coindithai_speed);
        EXPECT_EQ(hero.speed, 10);
    }
}

}  // namespace
