// Combat Qerovin benchmarks: the game's draws on a kept engine, linked into
// combat_driver_kept_engine in place of game/chance.cpp, so that the same
// combats can be timed without a fresh random device and engine per draw.
// At exit the number of draws made goes to standard error as "draws N".
#include <cstdio>
#include <utility>

#include "game/chance.h"
#include "kept_engine.h"

namespace {

long draws = 0;

struct DrawCountAtExit {
    ~DrawCountAtExit() { std::fprintf(stderr, "draws %ld\n", draws); }
} draw_count_at_exit;

}  // namespace

bool random_success(float p) {
    draws++;
    return kept::random_success(p);
}

int random_choice(std::vector<int> v) {
    draws++;
    return kept::random_choice(std::move(v));
}
