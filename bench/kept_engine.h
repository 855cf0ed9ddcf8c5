// Combat Qerovin benchmarks: the game's two draws (game/chance.h) on one
// engine kept from draw to draw, seeded once, instead of a fresh random
// device and engine per draw. Same distributions, same arguments.
#pragma once

#include <random>
#include <vector>

namespace kept {

inline std::mt19937& engine() {
    static std::mt19937 kept_engine{std::random_device{}()};
    return kept_engine;
}

inline bool random_success(float p) {
    std::bernoulli_distribution trial(static_cast<double>(p));
    return trial(engine());
}

inline int random_choice(std::vector<int> v) {
    std::uniform_int_distribution<int> pick(0, static_cast<int>(v.size()) - 1);
    return pick(engine());
}

}  // namespace kept
