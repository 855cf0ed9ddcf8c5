// Casting by typed combination: narrowing, END_SPELL, refusals, input.
#include <gtest/gtest.h>

#include "combat/casting.h"
#include "console.h"
#include "fighters.h"

namespace {

using CastingTest = ConsoleTest;

// One dialogue and what it must leave behind. The output is compared whole, so a target prompt
// counts too: kBothTargets stands only in the rows whose spell asks for a target.
struct CastCase {
    const char* name;
    const char* typed;   // codes, then the target index if one is asked
    std::string output;
    int mana;            // the hero's mana afterwards (50 before)
};

TEST_F(CastingTest, TypedCodesCastTheSpellTheyName) {
    // Codes 0 0 0 fit both Tailwind CSS and Bubble, so 9 is needed to settle on the shorter one; a
    // fourth 0 leaves only Bubble, and the fifth word is then its target. A 9 that closes no whole
    // combination ends the dialogue silently, while a code that fits no spell is reported.
    const CastCase cases[] = {
        {"fire ball on its third code", "0 1 0", "Quenor le dieu casts Fire Ball\n", 45},
        {"tsunami", "0 2 1", "Quenor le dieu casts Tsunami\n", 42},
        {"prefix closed by 9", "0 0 0 9 1", kBothTargets + "Quenor le dieu casts Tailwind CSS\n", 46},
        {"longer spell typed out", "0 0 0 0 0", kBothTargets + "Quenor le dieu casts Bubble\n", 48},
        {"rolling rock closed by 9", "2 0 3 9 0", kBothTargets + "Quenor le dieu casts Rolling Rock\n", 37},
        {"lightning", "2 0 3 0 0", kBothTargets + "Quenor le dieu casts Lightning\n", 40},
        {"no spell starts so", "0 1 1", "Spell doesn't exist\n", 50},
        {"not a direction", "5", "Spell doesn't exist\n", 50},
        {"negative code", "-1", "Spell doesn't exist\n", 50},
        {"9 first", "9", "", 50},
        {"9 before the end", "0 1 9", "", 50},
        {"words are skipped, not taken as UP", "0 up x1 1 0",
         "Not a number\nNot a number\nQuenor le dieu casts Fire Ball\n", 45},
    };
    for (const CastCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so that mana spent in one does not lower the next.
        Player hero = starting_hero();
        std::vector<Ennemy> enemies = harmless_pair();
        // No row needs the 7: it must still be there, with its space, once the dialogue is over.
        type(std::string(c.typed) + " 7");
        casting_spell(hero, enemies);
        EXPECT_EQ(take_output(), c.output);
        EXPECT_EQ(hero.mana, c.mana);
        // The dialogue stops reading as soon as it is over.
        EXPECT_EQ(unread(), " 7");
    }
}

TEST_F(CastingTest, CastSpellKeepsReadingUntilOneWholeSpellIsLeft) {
    Player hero = starting_hero();
    std::vector<Ennemy> enemies = harmless_pair();
    // Carries the codes from one call to the next; a true return asks for another code.
    std::vector<int> entered;
    EXPECT_TRUE(cast_spell(hero, entered, UP, enemies));     // four candidates
    EXPECT_TRUE(cast_spell(hero, entered, RIGHT, enemies));  // one, two codes of three
    EXPECT_FALSE(cast_spell(hero, entered, UP, enemies));
    // Emptied with the cast, so that the next combination does not start with old codes.
    EXPECT_TRUE(entered.empty());
    EXPECT_EQ(take_output(), "Quenor le dieu casts Fire Ball\n");
    // Fire Ball takes 10 off both shields without asking for a target: the first goes from 60 to
    // 50.
    EXPECT_EQ(enemies[0].shield, 50);
    EXPECT_EQ(enemies[1].shield, 5);
}

TEST_F(CastingTest, UnaffordableSpellIsRefusedAndEndsTheDialogue) {
    Player hero = starting_hero();
    // One short of the 5 that Fire Ball costs.
    hero.mana = 4;
    std::vector<Ennemy> enemies = harmless_pair();
    type("0 1 0 7");
    casting_spell(hero, enemies);
    EXPECT_EQ(take_output(), "Not enough mana\n");
    EXPECT_EQ(hero.mana, 4);
    EXPECT_EQ(enemies[0].shield, 60);
    EXPECT_EQ(unread(), " 7");
}

// 0 0 0 and 2 0 3 are whole combinations, but longer spells begin with them too, so without a 9
// they stay undecided when the input ends.
TEST_F(CastingTest, InputEndingMidCombinationCastsNothing) {
    for (const char* typed : {"", "0", "0 1", "0 0 0", "2 0 3"}) {
        SCOPED_TRACE(typed);
        Player hero = starting_hero();
        std::vector<Ennemy> enemies = harmless_pair();
        type(typed);
        casting_spell(hero, enemies);
        EXPECT_EQ(take_output(), "");
        EXPECT_EQ(hero.mana, 50);
    }
}

// A whole combination counts as beginning with itself: three UPs match Tailwind CSS and Bubble,
// four only Bubble, five nothing.
TEST(Casting, PossibleSpellCountsCombinationsBeginningWithTheTypedCodes) {
    std::vector<Spell> book;
    init_spells(book);
    const struct {
        std::vector<int> entered;
        int count;
    } cases[] = {
        {{}, 6},
        {{UP}, 4},
        {{UP, UP}, 2},
        {{UP, UP, UP}, 2},
        {{UP, UP, UP, UP}, 1},
        {{UP, UP, UP, UP, UP}, 0},
        {{DOWN, UP, LEFT}, 2},
        {{RIGHT}, 0},
        {{9}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(possible_spell(book, c.entered), c.count);
}

// A mere prefix, no codes and unknown codes all give Fire Ball, so the result alone does not tell
// a match from the fallback.
TEST(Casting, LookupMatchesWholeCombinationsAndFallsBackToTheFirstSpell) {
    std::vector<Spell> book;
    init_spells(book);
    EXPECT_EQ(find_spell_by_combinaison(book, {UP, UP, UP}).name, "Tailwind CSS");
    EXPECT_EQ(find_spell_by_combinaison(book, {UP, UP, UP, UP}).name, "Bubble");
    EXPECT_EQ(find_spell_by_combinaison(book, {UP, UP}).name, "Fire Ball");
    EXPECT_EQ(find_spell_by_combinaison(book, {}).name, "Fire Ball");
    EXPECT_EQ(find_spell_by_combinaison(book, {LEFT, LEFT, LEFT}).name, "Fire Ball");
}

// The cast test compares lengths only: with a book in which the fallback
// spell has the typed length, it is what gets cast.
TEST_F(CastingTest, LengthOnlyCastTestCastsTheFallbackSpell) {
    Player hero = starting_hero();
    hero.spells.clear();
    Spell first, second;
    init_spell(first, "First", 1, 0, 1.0f, true, {}, {UP, UP});
    init_spell(second, "Second", 1, 0, 1.0f, true, {}, {DOWN, UP, UP});
    // The order matters: the fallback is whichever spell stands first.
    hero.spells = {first, second};
    std::vector<Ennemy> enemies;
    // Only Second begins with DOWN, UP, but its third code is missing, so the lookup falls back to
    // First, whose two codes equal the two typed in number.
    std::vector<int> entered = {DOWN, UP};
    EXPECT_FALSE(cast_spell(hero, entered, END_SPELL, enemies));
    EXPECT_EQ(take_output(), "Quenor le dieu casts First\n");
}

}  // namespace
