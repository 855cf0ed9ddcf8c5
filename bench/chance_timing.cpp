// Combat Qerovin benchmark: what one draw costs, the game's (a fresh random
// device and engine per call, game/chance.h) against the same draw on a
// kept engine (kept_engine.h).
//
// Usage: chance_timing [CALLS] (default 20000). Prints, in nanoseconds per
// call, "fresh_success", "kept_success", "fresh_choice" and "kept_choice";
// the choice picks among three, as an enemy with three spells does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/chance.h"
#include "kept_engine.h"

namespace {

// Keeps the compiler from dropping draws whose results nobody reads.
volatile long sink = 0;

template <typename Draw>
double ns_per_call(long calls, Draw draw) {
    const auto start = std::chrono::steady_clock::now();
    long total = 0;
    for (long i = 0; i < calls; ++i) total += draw();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    sink = sink + total;
    return took.count() / static_cast<double>(calls);
}

}  // namespace

int main(int argc, char** argv) {
    const long calls = argc > 1 ? std::atol(argv[1]) : 20000;
    if (calls <= 0) {
        std::fprintf(stderr, "usage: chance_timing [CALLS]\n");
        return 2;
    }
    const std::vector<int> three(3, 0);
    std::printf("fresh_success %.1f\n", ns_per_call(calls, [] { return random_success(0.5f); }));
    std::printf("kept_success %.1f\n", ns_per_call(calls, [] { return kept::random_success(0.5f); }));
    std::printf("fresh_choice %.1f\n", ns_per_call(calls, [&] { return random_choice(three); }));
    std::printf("kept_choice %.1f\n", ns_per_call(calls, [&] { return kept::random_choice(three); }));
    return 0;
}
