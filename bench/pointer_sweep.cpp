// Pointer probe for bench/menu_bench.sh: sweeps the pointer to and fro
// across the screen at a steady rate of motion events, from one long-lived
// XTest client (a process per motion, as xdotool makes, would cost the X
// server more than the program being measured).
//
// Usage: pointer_sweep RATE SECONDS Y
//   RATE motion events a second along the row Y, from a tenth of the width
//   to nine tenths and back, for SECONDS seconds; no button is pressed.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

timespec add_ns(timespec t, long ns) {
    t.tv_nsec += ns;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        t.tv_sec++;
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pointer_sweep RATE SECONDS Y\n");
        return 2;
    }
    const long rate = std::atol(argv[1]);
    const double seconds = std::atof(argv[2]);
    const int y = std::atoi(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || rate <= 0 || seconds <= 0) {
        std::fprintf(stderr, "pointer_sweep: no display, or a rate or length that is not positive\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int from = width / 10, to = width * 9 / 10;
    const long events = static_cast<long>(static_cast<double>(rate) * seconds);
    const long period_ns = 1000000000L / rate;

    // Absolute deadlines, so that the rate holds however long each send
    // takes.
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    int x = from, step = 4;
    for (long i = 0; i < events; ++i) {
        XTestFakeMotionEvent(display, screen, x, y, CurrentTime);
        XFlush(display);
        x += step;
        if (x >= to || x <= from) step = -step;
        next = add_ns(next, period_ns);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
