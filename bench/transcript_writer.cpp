// Combat Qerovin benchmark: writes a transcript back, one line at a time.
//
// Usage: transcript_writer [--buffered | --raw] FILE > out
//   (default) through std::cout with std::endl, a flush per line, as the
//             game writes its own lines;
//   --buffered through std::cout with '\n', flushed once at the end: the
//             same stream without the flush per line;
//   --raw     one write(2) per line, no iostream: the floor for a line
//             that must reach the reader as soon as it is printed.
// The lines are read into memory first, so the time and the write system
// calls measured are those of the output alone. At exit the time the
// writing took and "syscw N" (write system calls, from /proc/self/io) go
// to standard error.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "write_calls.h"

namespace {

bool write_all(const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = write(STDOUT_FILENO, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc == 3 ? argv[1] : "";
    const bool buffered = std::strcmp(mode, "--buffered") == 0;
    const bool raw = std::strcmp(mode, "--raw") == 0;
    if (argc < 2 || argc > 3 || (argc == 3 && !buffered && !raw)) {
        std::fprintf(stderr, "usage: transcript_writer [--buffered | --raw] FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "transcript_writer: cannot read %s\n", path);
        return 1;
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(raw ? line + '\n' : line);

    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    if (raw) {
        for (const std::string& l : lines) ok = ok && write_all(l);
    } else if (buffered) {
        for (const std::string& l : lines) std::cout << l << '\n';
        std::cout.flush();
    } else {
        for (const std::string& l : lines) std::cout << l << std::endl;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "seconds %.6f\nsyscw %ld\n", took.count(), write_syscalls());
    return ok && std::cout ? 0 : 1;
}
