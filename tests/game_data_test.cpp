// The game's content and its status blocks, byte for byte.
#include <gtest/gtest.h>

#include "console.h"
#include "expected.h"
#include "game/constants.h"
#include "game/ennemy.h"
#include "game/player.h"
#include "game/spell.h"

namespace {

using GameDataTest = ConsoleTest;

// The text is compared byte for byte, so the space after the last element and the last arrow on a
// line is part of it; an editor that strips trailing blanks would break the test. A spell ends
// with an empty line, including the last one. "Zone" appears only for zone spells, and a precision
// of 1.0 prints as "1".
const char* const kSpellBook = R"(Fire Ball
Damage : 10
Mana cost : 5
Precision : 0.8
Elements : Fire 
Zone
Combinaison : ↑ → ↑ 

Tsunami
Damage : 15
Mana cost : 8
Precision : 1
Elements : Water 
Zone
Combinaison : ↑ ↓ → 

Tailwind CSS
Damage : 8
Mana cost : 4
Precision : 0.8
Elements : Air 
Combinaison : ↑ ↑ ↑ 

Rolling Rock
Damage : 15
Mana cost : 13
Precision : 0.7
Elements : Earth 
Combinaison : ↓ ↑ ← 

Lightning
Damage : 20
Mana cost : 10
Precision : 0.8
Elements : Air Fire 
Combinaison : ↓ ↑ ← ↑ 

Bubble
Damage : 5
Mana cost : 2
Precision : 1
Elements : Air Water 
Combinaison : ↑ ↑ ↑ ↑ 

)";

TEST_F(GameDataTest, SpellBookPrintsEverySpellInBookOrder) {
    std::vector<Spell> book;
    init_spells(book);
    print_spell_book(book);
    EXPECT_EQ(take_output(), kSpellBook);
}

// The blocks as a fight's first screen shows them: ten ticks have taken the
// hero's fresh countdown to 0, and nine have been counted off the enemies'.
TEST_F(GameDataTest, StartingHeroBlock) {
    Player hero;
    init_default_mage(hero);
    EXPECT_EQ(hero.speed, 10);
    hero.speed -= 10;
    print_player(hero);
    EXPECT_EQ(take_output(), block_of(first_screen(), "Quenor le dieu"));
}

TEST_F(GameDataTest, FreshEnemyBlocks) {
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    // An assertion rather than an expectation, because the lines below index the roster up to
    // entry 2.
    ASSERT_EQ(roster.size(), 3u);
    EXPECT_EQ(roster[0].name, "Emplialin");
    // Entry 0 is left out because the first screen shows only entries 1 and 2.
    for (const std::size_t i : {1u, 2u}) {
        Ennemy& e = roster[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.speed, e.max_speed);
        // Arzkalin goes from 10 to 1 and Coindithaï from 20 to 11, the countdowns on the screen at
        // tick 10.
        e.speed -= 9;
        print_ennemy(e);
        EXPECT_EQ(take_output(), block_of(first_screen(), e.name));
    }
}

TEST_F(GameDataTest, OptionalSpellLinesAndUnknownCodes) {
    Spell spell;
    // 7 and -1 lie outside the four arrow codes, above and below, and must print as "?" instead of
    // indexing past a table.
    init_spell(spell, "Odd", 1, 2, 0.5f, false, {}, {LEFT, 7, -1});
    // Set by hand after init_spell, which takes no health cost and resets the field to 0.
    spell.health_cost = 3;
    spell.elements = {EATHER, 5, -2};
    print_spell(spell);
    EXPECT_EQ(take_output(), "Odd\nDamage : 1\nMana cost : 2\nHealth cost : 3\nPrecision : 0.5\n"
                             "Elements : Eather ? ? \nCombinaison : ← ? ? \n\n");

    // Reuses the same object on purpose: the health cost of 3 has to be back at 0, which drops its
    // line from the output. Empty lists still print their labels.
    init_spell(spell, "Bare", 0, 0, 0.0f, false, {}, {});
    print_spell(spell);
    EXPECT_EQ(take_output(), "Bare\nDamage : 0\nMana cost : 0\nPrecision : 0\nElements : \n"
                             "Combinaison : \n\n");
}

TEST_F(GameDataTest, UnknownHeroClassPrintsAQuestionMark) {
    Player hero;
    init_default_mage(hero);
    hero.player_class = TAMER;
    print_player(hero);
    // The newlines around the name make the match cover a whole line, not part of another one.
    EXPECT_NE(take_output().find("\nTamer\n"), std::string::npos);
    hero.player_class = 6;
    print_player(hero);
    EXPECT_NE(take_output().find("\n?\n"), std::string::npos);
}

TEST(GameData, InitSpellOverwritesEveryField) {
    Spell spell;
    // Fills the spell with values that differ from the second call's, so a field left over shows
    // up. Five UPs followed by a single DOWN tell replacing the list from appending to it.
    init_spell(spell, "Old", 9, 9, 0.1f, true, {FIRE, AIR}, {UP, UP, UP, UP, UP});
    spell.health_cost = 4;
    init_spell(spell, "New", 3, 1, 0.9f, false, {WATER}, {DOWN});
    EXPECT_EQ(spell.name, "New");
    EXPECT_EQ(spell.damage, 3);
    EXPECT_EQ(spell.health_cost, 0);
    EXPECT_EQ(spell.mana_cost, 1);
    EXPECT_FLOAT_EQ(spell.precision, 0.9f);
    EXPECT_FALSE(spell.zone);
    EXPECT_EQ(spell.elements, std::vector<int>{WATER});
    EXPECT_EQ(spell.combinaison, std::vector<int>{DOWN});
}

TEST(GameData, BuildersAppendAfterWhatIsThere) {
    Spell existing;
    existing.name = "Existing";

    std::vector<Spell> book = {existing};
    init_spells(book);
    // One spell already there plus the six of the book. Since nothing is cleared, calling a
    // builder twice on one vector would double its content.
    ASSERT_EQ(book.size(), 7u);
    EXPECT_EQ(book[0].name, "Existing");
    EXPECT_EQ(book[1].name, "Fire Ball");
    EXPECT_EQ(book[6].name, "Bubble");

    Player hero;
    hero.spells = {existing};
    init_default_mage(hero);
    ASSERT_EQ(hero.spells.size(), 7u);
    EXPECT_EQ(hero.spells[0].name, "Existing");
    EXPECT_EQ(hero.spells[1].name, "Fire Ball");

    Ennemy first;
    first.name = "First";
    std::vector<Ennemy> roster = {first};
    create_ennemies(roster);
    ASSERT_EQ(roster.size(), 4u);
    EXPECT_EQ(roster[0].name, "First");
    EXPECT_EQ(roster[1].name, "Emplialin");
    EXPECT_EQ(roster[3].name, "Coindithaï");
}

TEST(GameData, RosterSpellsAreCopiesOfBookEntries) {
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    auto names = [](const Ennemy& e) {
        std::vector<std::string> out;
        for (const Spell& s : e.spells) out.push_back(s.name);
        return out;
    };
    EXPECT_EQ(names(roster[0]), (std::vector<std::string>{"Fire Ball", "Tailwind CSS", "Lightning"}));
    EXPECT_EQ(names(roster[1]), (std::vector<std::string>{"Tsunami", "Rolling Rock", "Lightning"}));
    EXPECT_EQ(names(roster[2]), (std::vector<std::string>{"Bubble"}));
    // Lightning's arrows, checked to show that an enemy's spell carries the book's data and not
    // just its name.
    EXPECT_EQ(roster[1].spells[2].combinaison, (std::vector<int>{DOWN, UP, LEFT, UP}));
}

TEST(GameData, CopiesAreIndependentOfTheirOriginal) {
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    Ennemy copy = roster[1];
    // The copy drops to health 40, shield 0 and speed 9, while the original must keep 70, 60 and
    // 10.
    inc_health(copy, -30);
    inc_shield(copy, -60);
    inc_speed(copy, -1);
    copy.spells[0].damage = 99;
    copy.spells.pop_back();
    EXPECT_EQ(roster[1].health, 70);
    EXPECT_EQ(roster[1].shield, 60);
    EXPECT_EQ(roster[1].speed, 10);
    EXPECT_EQ(roster[1].spells.size(), 3u);
    EXPECT_EQ(roster[1].spells[0].damage, 15);

    Player hero;
    init_default_mage(hero);
    Player other = hero;
    inc_mana(other, -50);
    other.spells.clear();
    EXPECT_EQ(hero.mana, 50);
    EXPECT_EQ(hero.spells.size(), 6u);
}

// Values may pass both ends of their range: health 50 - 60 gives -10, and shield 20 + 5 gives 25
// over a maximum of 20. Code that needs a bound has to apply it itself.
TEST(GameData, HeroOperationsDoNotClamp) {
    Player hero;
    init_default_mage(hero);
    inc_health(hero, -60);
    inc_shield(hero, 5);
    inc_speed(hero, -11);
    inc_mana(hero, -1);
    inc_energy(hero, 3);
    level_up(hero, 40);
    EXPECT_EQ(hero.health, -10);
    EXPECT_EQ(hero.shield, 25);
    EXPECT_EQ(hero.speed, -1);
    EXPECT_EQ(hero.mana, 49);
    EXPECT_EQ(hero.energy, 3);
    EXPECT_EQ(hero.xp, 40);
    init_speed(hero);
    EXPECT_EQ(hero.speed, 10);
    // Restores the stats from their maximums but leaves xp at the 40 gained above.
    init_stats(hero);
    EXPECT_EQ(hero.health, 50);
    EXPECT_EQ(hero.shield, 20);
    EXPECT_EQ(hero.mana, 50);
    EXPECT_EQ(hero.energy, 0);
    EXPECT_EQ(hero.xp, 40);
}

TEST(GameData, EnemyInitResetsStatsAndReplacesSpells) {
    std::vector<Spell> book;
    init_spells(book);
    Ennemy e;
    e.spells = book;
    // The numbers differ from one another so that swapped arguments would be caught. Unlike the
    // builders that append, this call replaces the six spells loaded before it with the one given.
    init_ennemy(e, "Test", 1, 7, 8, 9, 10, 0.25f, 0.75f, {book[3]});
    EXPECT_EQ(e.health, 7);
    EXPECT_EQ(e.shield, 8);
    EXPECT_EQ(e.speed, 9);
    EXPECT_EQ(e.mana, 10);
    ASSERT_EQ(e.spells.size(), 1u);
    EXPECT_EQ(e.spells[0].name, "Rolling Rock");
}

}  // namespace
