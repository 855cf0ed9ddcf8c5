// Combat Qerovin benchmarks: what the X probes (click_latency, way_round)
// share: the clock, sleeping, the pointer gliding onto a point through
// XTest, and draining a program's output.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

#include <ctime>

constexpr int probe_glide_steps = 20;
constexpr long probe_glide_step_us = 5000;

inline double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline void sleep_us(long us) {
    const timespec t{us / 1000000, (us % 1000000) * 1000L};
    nanosleep(&t, nullptr);
}

// The pointer glides onto (x, y) from the left, 20 motions 5 ms apart, as
// a hand brings it there; the last motion is sent, not waited for.
inline void glide_to(Display* display, int x, int y) {
    for (int i = probe_glide_steps; i >= 1; --i) {
        XTestFakeMotionEvent(display, DefaultScreen(display), x - 4 * i, y, CurrentTime);
        XFlush(display);
        sleep_us(probe_glide_step_us);
    }
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
}

// Reads whatever fd holds until nothing has come for wait_ms.
inline void drain(int fd, int wait_ms) {
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, wait_ms) > 0 && read(fd, buffer, sizeof buffer) > 0) {
    }
}
