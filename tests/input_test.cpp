// Reading the player's numbers from standard input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/input.h"
#include "console.h"
#include "fighters.h"

namespace {

using InputTest = ConsoleTest;

// As `std::cin >> int` reads: a word that begins with a number gives it, and
// its rest is read next; what cannot be read at all, or does not fit an
// int, is skipped to the end of its word.
TEST_F(InputTest, ReadNumberReadsAsTheStreamExtractionDoes) {
    const struct {
        std::string typed;
        std::vector<int> numbers;
        int skipped;
    } cases[] = {
        {"12 +7 -3 007 000000000000000000000042", {12, 7, -3, 7, 42}, 0},
        {"2147483647 -2147483648", {2147483647, -2147483647 - 1}, 0},
        {"2147483648 -2147483649 99999999999999999999", {}, 3},
        {"2147483648abc 7", {7}, 1},
        {"3abc", {3}, 1},
        {"0x10", {0}, 1},
        {"1e3", {1}, 1},
        {"12.5", {12}, 1},
        {"5-3", {5, -3}, 0},
        {std::string("3\0", 2), {3}, 1},
        {"x1 - + +-1 .5", {}, 5},
        {"1- \t\n\v\f\r 5", {1, 5}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        type(c.typed);
        std::vector<int> got;
        for (int value = 0; read_number(value);) got.push_back(value);
        EXPECT_EQ(got, c.numbers);
        EXPECT_EQ(count_of(take_output(), "Not a number\n"), c.skipped);
        EXPECT_TRUE(input_ended());
    }
}

TEST_F(InputTest, ReadNumberSkipsAnEndlessWordAndLeavesWhatFollowsIt) {
    type(std::string(8 << 20, '7') + "x 5\n3");
    int value = 0;
    ASSERT_TRUE(read_number(value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(take_output(), "Not a number\n");
    EXPECT_EQ(unread(), "\n3");
}

}  // namespace
