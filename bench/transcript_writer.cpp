// Combat Qerovin benchmark: writes a transcript back, one flushed line at a
// time, as the game writes its own lines.
//
// Usage: transcript_writer FILE > out. The lines are read into memory first,
// so the time and the write system calls measured are those of the output
// alone. At exit the time the writing took and "syscw N" (write system calls,
// from /proc/self/io) go to standard error.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "write_calls.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: transcript_writer FILE\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "transcript_writer: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);

    const auto start = std::chrono::steady_clock::now();
    for (const std::string& l : lines) std::cout << l << std::endl;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "seconds %.6f\nsyscw %ld\n", took.count(), write_syscalls());
    return 0;
}
