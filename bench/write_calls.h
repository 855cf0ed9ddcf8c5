// Combat Qerovin benchmarks: how many write system calls this process has
// made so far, from /proc/self/io ("syscw"); -1 where it cannot be read.
#pragma once

#include <fstream>
#include <string>

inline long write_syscalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = -1;
    while (io >> key >> value) {
        if (key == "syscw:") return value;
    }
    return -1;
}
