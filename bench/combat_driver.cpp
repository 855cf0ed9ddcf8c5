// Combat Qerovin benchmark: plays scripted combats from standard input.
//
// The starting hero fights the real roster through init_combat, fight
// after fight, until the script on standard input runs out; between fights
// the hero is healed back to its maximums so that the script, not the
// enemies, decides how many hero turns are played. At exit the number of
// write system calls the process made is written to standard error as
// "syscw N", read from /proc/self/io, with the time the fights took.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "game/ennemy.h"
#include "game/player.h"

#include "write_calls.h"

int main() {
    Player hero;
    init_default_mage(hero);
    std::vector<Ennemy> roster;
    create_ennemies(roster);

    const auto start = std::chrono::steady_clock::now();
    int fights = 0;
    // A new fight only while words are left, so that no fight opens on an
    // empty script (which would show one more combat screen).
    while (std::cin >> std::ws && std::cin.peek() != EOF) {
        init_stats(hero);
        init_combat(hero, roster);
        fights++;
    }
    std::cout.flush();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "fights %d\nseconds %.6f\nsyscw %ld\n", fights, took.count(),
                 write_syscalls());
    return 0;
}
