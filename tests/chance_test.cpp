// The chance helpers: exact at the ends, fair in between.
#include <gtest/gtest.h>

#include <array>

#include "game/chance.h"

namespace {

TEST(Chance, CertainAndImpossibleTrials) {
    for (int i = 0; i < 2000; i++) {
        ASSERT_TRUE(random_success(1.0f));
        ASSERT_FALSE(random_success(0.0f));
    }
}

TEST(Chance, ChoiceOverOneElementIsAlwaysZero) {
    for (int i = 0; i < 1000; i++) ASSERT_EQ(random_choice({42}), 0);
}

// With 30000 draws each count has a standard deviation of about 82; a
// margin of 1000 is more than 12 of them, so the test cannot flake, while
// a biased or stuck pick still falls far outside it.
TEST(Chance, ChoiceOverThreeIsUniform) {
    constexpr int kDraws = 30000;
    std::array<int, 3> counts = {0, 0, 0};
    for (int i = 0; i < kDraws; i++) {
        int index = random_choice({7, 7, 7});
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 2);
        counts[static_cast<std::size_t>(index)]++;
    }
    for (int count : counts) EXPECT_NEAR(count, kDraws / 3, 1000);
}

TEST(Chance, SuccessFollowsItsProbability) {
    constexpr int kTrials = 20000;
    int hits = 0;
    for (int i = 0; i < kTrials; i++) hits += random_success(0.8f) ? 1 : 0;
    // Standard deviation about 57: 800 is 14 of them.
    EXPECT_NEAR(hits, kTrials * 0.8, 800);
}

}  // namespace
