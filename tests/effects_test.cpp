// The damage rule, the hero's spell effects and the enemy turn.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "combat/effects.h"
#include "combat/ennemy_turn.h"
#include "console.h"
#include "fighters.h"

namespace {

using EffectsTest = ConsoleTest;

// One row of the damage table: a combatant's shield and health before a hit, the hit's damage, and
// both values expected after it. The name labels the row when it fails.
struct HitCase {
    const char* name;
    int shield, health, damage;
    int shield_after, health_after;
};

// In the row 5, 10, 12 the shield takes 5 and the other 7 come off health, leaving 3. In the row
// -3, 10, 4 the negative shield absorbs nothing and stays at -3, so health drops by the full 4.
const HitCase kHits[] = {
    {"shield equal to the hit absorbs it whole", 15, 30, 15, 0, 30},
    {"shield larger than the hit", 60, 70, 15, 45, 70},
    {"the rest of the hit goes to health, stopping at 0", 5, 10, 20, 0, 0},
    {"the rest of the hit goes to health", 5, 50, 15, 0, 40},
    {"health alone outlasts the hit's rest, not the hit", 5, 10, 12, 0, 3},
    {"no shield, hit larger than health", 0, 3, 5, 0, 0},
    {"no shield, hit equal to health", 0, 12, 12, 0, 0},
    {"no shield, hit smaller than health", 0, 12, 5, 0, 7},
    {"a shield below 0 counts as none", -3, 10, 4, -3, 6},
    {"Tsunami on the starting hero", 20, 50, 15, 5, 50},
    {"Rolling Rock after it", 5, 50, 15, 0, 40},
    {"a hit on a dead combatant", 0, 0, 8, 0, 0},
};

// Runs each row through spell_damage on an enemy and ennemy_use_spell on the hero against the same
// expected numbers, so a change to one side's rule alone fails here.
TEST_F(EffectsTest, DamageRuleIsTheSameForBothSides) {
    for (const HitCase& c : kHits) {
        SCOPED_TRACE(c.name);
        Spell spell = sure_spell("Hit", c.damage, 1.0f);

        Ennemy enemy = fixed_enemy("Target", 100, 0, 10, spell);
        enemy.shield = c.shield;
        enemy.health = c.health;
        spell_damage(enemy, spell);
        EXPECT_EQ(enemy.shield, c.shield_after);
        EXPECT_EQ(enemy.health, c.health_after);

        Player hero = starting_hero();
        hero.shield = c.shield;
        hero.health = c.health;
        // The caster is the enemy just hit above, which some rows leave at 0 health:
        // ennemy_use_spell must cast whatever the caster's health.
        ennemy_use_spell(spell, hero, enemy);
        EXPECT_EQ(hero.shield, c.shield_after);
        EXPECT_EQ(hero.health, c.health_after);
        // The capture still holds whatever spell_damage wrote, so this also checks that it prints
        // nothing. Taking it empties the capture for the next row.
        EXPECT_EQ(take_output(), "Target casts Hit\n");
    }
}

// Mana equal to the cost, 13, is enough and leaves 0; one less is refused.
TEST_F(EffectsTest, ManaAtTheEdge) {
    std::vector<Spell> book;
    init_spells(book);
    const Spell& rolling_rock = book[3];

    Player hero = starting_hero();
    hero.mana = 13;
    std::vector<Ennemy> enemies = harmless_pair();
    type("1");
    use_spell(rolling_rock, hero, enemies);
    EXPECT_EQ(take_output(), kBothTargets + "Quenor le dieu casts Rolling Rock\n");
    EXPECT_EQ(hero.mana, 0);
    EXPECT_EQ(enemies[1].shield, 0);
    EXPECT_EQ(enemies[1].health, 30);

    hero.mana = 12;
    // A fresh pair, because the first cast took the shield off enemies[1].
    enemies = harmless_pair();
    type("1");
    use_spell(rolling_rock, hero, enemies);
    EXPECT_EQ(take_output(), "Not enough mana\n");
    EXPECT_EQ(hero.mana, 12);
    EXPECT_EQ(enemies[1].shield, 15);
    // The typed target is still there: the mana check comes before the prompt and reads nothing.
    EXPECT_EQ(unread(), "1");
}

TEST_F(EffectsTest, ZoneSpellsHitEveryEnemyAndCostTheirManaEvenAgainstNone) {
    std::vector<Spell> book;
    init_spells(book);
    Player hero = starting_hero();
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    std::vector<Ennemy> enemies = {roster[1], roster[2]};

    use_spell(book[1], hero, enemies);  // Tsunami
    EXPECT_EQ(take_output(), "Quenor le dieu casts Tsunami\n");
    EXPECT_EQ(enemies[0].shield, 45);
    EXPECT_EQ(enemies[0].health, 70);
    EXPECT_EQ(enemies[1].shield, 0);
    EXPECT_EQ(enemies[1].health, 30);
    EXPECT_EQ(hero.mana, 42);

    // An empty list still costs a zone spell its 5 mana, from 42 to 37, whereas a spell that needs
    // a target is refused free of charge.
    std::vector<Ennemy> none;
    use_spell(book[0], hero, none);  // Fire Ball
    EXPECT_EQ(take_output(), "Quenor le dieu casts Fire Ball\n");
    EXPECT_EQ(hero.mana, 37);
}

TEST_F(EffectsTest, TargetIndexOutsideTheListIsAskedAgain) {
    std::vector<Spell> book;
    init_spells(book);
    Player hero = starting_hero();
    std::vector<Ennemy> enemies = harmless_pair();
    // 2 and -1 are numbers outside the two-enemy list, so each brings the prompt back, making
    // three in all. A word, or a number too large for an int, gets "Not a number" without a new
    // prompt. The last 1 picks the target, and the 10 mana is paid once however many tries it
    // took.
    type("2 -1 one 99999999999 1");
    use_spell(book[4], hero, enemies);  // Lightning
    EXPECT_EQ(take_output(),
              kBothTargets + kBothTargets + kBothTargets + "Not a number\nNot a number\n" +
              "Quenor le dieu casts Lightning\n");
    EXPECT_EQ(enemies[0].shield, 60);
    EXPECT_EQ(enemies[1].shield, 0);
    EXPECT_EQ(enemies[1].health, 25);
    EXPECT_EQ(hero.mana, 40);
}

TEST_F(EffectsTest, NoTargetNoHit) {
    std::vector<Spell> book;
    init_spells(book);
    Player hero = starting_hero();

    // Nobody left to pick: nothing is asked, nothing paid.
    std::vector<Ennemy> none;
    type("0");
    use_spell(book[2], hero, none);  // Tailwind CSS
    EXPECT_EQ(take_output(), "No target\n");
    EXPECT_EQ(hero.mana, 50);
    EXPECT_EQ(unread(), "0");

    // The player leaves at the prompt: the cost was paid before it was
    // shown, and nobody is hit.
    std::vector<Ennemy> enemies = harmless_pair();
    // 7 is out of range, so the prompt shows twice. The trailing space ends the number, so the end
    // of input is met only at the second read.
    type("7 ");
    use_spell(book[2], hero, enemies);
    EXPECT_EQ(take_output(), kBothTargets + kBothTargets);
    EXPECT_EQ(hero.mana, 46);
    EXPECT_EQ(enemies[0].shield, 60);
    EXPECT_EQ(enemies[1].shield, 15);
}

// Precision 1 and 0 fix the random outcome. The hero carries over from the hit to the miss, so a
// shield still at 5 shows that the miss did nothing.
TEST_F(EffectsTest, EnemyTurnHitsOrMissesByPrecision) {
    Player hero = starting_hero();
    Ennemy sure = fixed_enemy("Arzkalin", 70, 60, 10, sure_spell("Tsunami", 15, 1.0f));
    ennemy_turn(hero, sure);
    EXPECT_EQ(take_output(), "Arzkalin's turn\nArzkalin casts Tsunami\n");
    EXPECT_EQ(hero.shield, 5);

    Ennemy clumsy = fixed_enemy("Arzkalin", 70, 60, 10, sure_spell("Lightning", 20, 0.0f));
    ennemy_turn(hero, clumsy);
    EXPECT_EQ(take_output(), "Arzkalin's turn\nArzkalin fails Lightning\n");
    EXPECT_EQ(hero.shield, 5);
    EXPECT_EQ(hero.health, 50);
    EXPECT_EQ(clumsy.mana, 10);  // enemies never pay mana
}

TEST_F(EffectsTest, EnemyPaysTheHealthCostOfItsSpell) {
    Player hero = starting_hero();
    // Precision 0 makes the spell fail, which shows that the health cost, 10 to 6, is paid on a
    // miss too.
    Spell costly = sure_spell("Blood Pact", 0, 0.0f);
    costly.health_cost = 4;
    Ennemy e = fixed_enemy("Cultist", 10, 0, 10, costly);
    ennemy_turn(hero, e);
    EXPECT_EQ(e.health, 6);
    EXPECT_EQ(take_output(), "Cultist's turn\nCultist fails Blood Pact\n");
}

// Arzkalin's real turns, many times over: each of its three spells is drawn
// about a third of the time, and each one hits by its own precision. Every
// count must fall within 7 standard deviations of what the odds give; a
// fair game misses any one by that much with a probability below 3e-12,
// so all six together fail it less than once in 1e10.
TEST_F(EffectsTest, EnemyTurnCastsTheDrawnSpellAndHitsByItsPrecision) {
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    Ennemy arzkalin = roster[1];
    ASSERT_EQ(arzkalin.spells.size(), 3u);
    Player hero = starting_hero();
    constexpr int kTurns = 30000;
    std::map<std::string, std::array<int, 2>> seen;  // spell: casts, fails
    for (int i = 0; i < kTurns; i++) {
        // Refilled before each turn, so that thousands of hits can't wear the hero down to 0.
        hero.health = 1 << 30;
        ennemy_turn(hero, arzkalin);
        const std::string out = take_output();
        const std::string casts = "Arzkalin's turn\nArzkalin casts ";
        const std::string fails = "Arzkalin's turn\nArzkalin fails ";
        const bool hit = out.rfind(casts, 0) == 0;
        ASSERT_TRUE(hit || out.rfind(fails, 0) == 0) << out;
        // Both prefixes have the same length, so one offset serves for hits and misses; the final
        // -1 drops the newline.
        const std::string name = out.substr(casts.size(), out.size() - casts.size() - 1);
        seen[name][hit ? 0 : 1]++;
    }
    // Binomial spread: 30000 turns at 1/3 give a mean of 10000 and a deviation of about 82, so
    // roughly 571 either way passes.
    const auto within = [](int count, double n, double p) {
        const double sd = std::sqrt(n * p * (1 - p));
        return std::abs(count - n * p) <= 7 * sd;
    };
    for (const Spell& spell : arzkalin.spells) {
        SCOPED_TRACE(spell.name);
        const int casts = seen[spell.name][0];
        const int drawn = casts + seen[spell.name][1];
        EXPECT_TRUE(within(drawn, kTurns, 1.0 / 3)) << drawn << " draws of " << kTurns;
        // Measured against the spell's own draws, not kTurns / 3, so luck in the drawing doesn't
        // blur the precision check.
        EXPECT_TRUE(within(casts, drawn, spell.precision))
            << casts << " hits of " << drawn << ", precision " << spell.precision;
    }
    // The lookups above add an entry even for a spell never drawn, so this catches a printed name
    // that is not among the enemy's spells.
    EXPECT_EQ(seen.size(), 3u);
}

TEST(EnemyTurn, SingleSpellEnemyAlwaysCastsIt) {
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    for (int i = 0; i < 200; i++) ASSERT_EQ(choose_spell(roster[2]).name, "Bubble");
}

TEST(EnemyTurn, SpellIsPickedUniformly) {
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    const Ennemy& arzkalin = roster[1];
    std::array<int, 3> counts = {0, 0, 0};
    constexpr int kDraws = 9000;
    for (int i = 0; i < kDraws; i++) {
        const std::string name = choose_spell(arzkalin).name;
        // The comparison adds 1 for the matching spell and 0 for the others.
        for (std::size_t k = 0; k < 3; k++) counts[k] += name == arzkalin.spells[k].name;
    }
    // Standard deviation about 45 per count: 600 is over 13 of them.
    for (int count : counts) EXPECT_NEAR(count, kDraws / 3, 600);
}

}  // namespace
