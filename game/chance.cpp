// Combat Qerovin: yes/no trials and uniform picks.
#include "game/chance.h"

#include <random>

// Turns one draw from a freshly seeded engine into a weighted yes or no, or an index.
bool random_success(float p) {
    std::random_device device;
    std::mt19937 engine(device());
    std::bernoulli_distribution trial(static_cast<double>(p));
    return trial(engine);
}

int random_choice(std::vector<int> v) {
    std::random_device device;
    std::mt19937 engine(device());
    // Both bounds are inclusive: length 3 gives 0 to 2.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(v.size()) - 1);
    return pick(engine);
}
