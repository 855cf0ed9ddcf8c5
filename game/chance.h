// Combat Qerovin: the game's randomness.
//
// Each call seeds a fresh Mersenne Twister from the system's random device,
// so no state is kept between calls and no run can be replayed.
#pragma once

#include <vector>

// True with probability p (0 always false, 1 always true).
bool random_success(float p);

// A uniform index into v; only its length matters. v must not be empty.
int random_choice(std::vector<int> v);
