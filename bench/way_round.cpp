// Probe for bench/menu_bench.sh under a window manager: times a menu's way
// round a fight as a player sees it, through XTest and the screen's pixels.
//
// Usage: way_round PID PLAY_X PLAY_Y PROBE_Y QUIT_X QUIT_Y FROM TO TRIALS
//   FROM is what the program writes to (its standard output), TO what it
//   reads (its standard input); both are FIFOs the caller keeps open. The
//   menu is on the screen while the pixel at PLAY_X PROBE_Y is Play's blue.
// Each of TRIALS trials presses Play three ways (as click_latency does:
// still, right after motion, tapped), and the clock runs from the button's
// release to the fight's first byte on FROM ("play_still MS" and so on).
// Once the menu is off the screen and the fight has gone quiet, "4" on TO
// ends the fight, and the clock runs until the menu is back on the screen
// ("back MS"). Last, a held press on Quit is timed until the menu is off
// the screen ("quit_gone MS") and until the program has exited
// ("quit_exit MS"). A figure is "lost" when it did not come within a
// second (Quit: five).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "probe.h"

namespace {

constexpr int settle_ms = 300;
constexpr int hold_ms = 50;
constexpr int quiet_ms = 300;
constexpr int lost_ms = 1000;
constexpr int quit_lost_ms = 5000;
constexpr int start_ms = 30000;
// How often the screen is looked at: fine against a reaction of a few
// milliseconds, and leaving the X server time for the program's requests.
constexpr long look_us = 250;
constexpr unsigned long menu_blue = 0x0079F1;

// Where the menu is looked for on the screen.
struct Probe {
    Display* display;
    int x, y;
};

bool menu_shown(const Probe& probe) {
    XImage* image = XGetImage(probe.display, DefaultRootWindow(probe.display), probe.x, probe.y,
                              1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const bool blue = (XGetPixel(image, 0, 0) & 0xFFFFFFul) == menu_blue;
    XDestroyImage(image);
    return blue;
}

// Milliseconds from `since` until the menu is shown (or not), or -1 after
// `wait_ms`.
double until_menu(const Probe& probe, bool shown, double since, int wait_ms) {
    while (now_ms() - since < wait_ms) {
        if (menu_shown(probe) == shown) return now_ms() - since;
        sleep_us(look_us);
    }
    return -1;
}

// Milliseconds from `since` until fd is readable, or -1 after `wait_ms`.
double until_readable(int fd, double since, int wait_ms) {
    pollfd p{fd, POLLIN, 0};
    const int left = wait_ms - static_cast<int>(now_ms() - since);
    return left > 0 && poll(&p, 1, left) > 0 ? now_ms() - since : -1;
}

enum class Press { still, motion, tap };

// Presses Play as `how` says and returns the moment of the release.
double press_play(Display* display, int x, int y, Press how) {
    if (how == Press::motion) {
        glide_to(display, x, y);
    } else {
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        XSync(display, False);
        sleep_us(settle_ms * 1000L);
    }
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    if (how != Press::tap) {
        XSync(display, False);
        sleep_us(hold_ms * 1000L);
    }
    const double released = now_ms();
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    return released;
}

void print(const char* name, double ms) {
    if (ms < 0) {
        std::printf("%s lost\n", name);
    } else {
        std::printf("%s %.3f\n", name, ms);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 10) {
        std::fprintf(stderr,
                     "usage: way_round PID PLAY_X PLAY_Y PROBE_Y QUIT_X QUIT_Y FROM TO TRIALS\n");
        return 2;
    }
    const pid_t pid = static_cast<pid_t>(std::atoi(argv[1]));
    const int play_x = std::atoi(argv[2]), play_y = std::atoi(argv[3]);
    const int probe_y = std::atoi(argv[4]);
    const int quit_x = std::atoi(argv[5]), quit_y = std::atoi(argv[6]);
    const int trials = std::atoi(argv[9]);
    const int from = open(argv[7], O_RDWR | O_NONBLOCK);
    const int to = open(argv[8], O_RDWR | O_NONBLOCK);
    const int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    Display* display = XOpenDisplay(nullptr);
    if (from < 0 || to < 0 || exited < 0 || display == nullptr) {
        std::fprintf(stderr, "way_round: cannot open the FIFOs, the process or the display\n");
        return 1;
    }
    const Probe probe{display, play_x, probe_y};
    if (until_menu(probe, true, now_ms(), start_ms) < 0) {
        std::fprintf(stderr, "way_round: no menu on the screen after %d s\n", start_ms / 1000);
        return 1;
    }
    // Whatever start-up left to do (focus, full screen) is done first.
    sleep_us(1000000);

    const struct {
        Press how;
        const char* name;
    } kinds[] = {{Press::still, "play_still"}, {Press::motion, "play_motion"}, {Press::tap, "play_tap"}};
    for (int i = 0; i < trials; ++i) {
        for (const auto& kind : kinds) {
            if (until_menu(probe, true, now_ms(), lost_ms) < 0) {
                std::fprintf(stderr, "way_round: the menu is not on the screen\n");
                return 1;
            }
            drain(from, 0);
            const double released = press_play(display, play_x, play_y, kind.how);
            print(kind.name, until_readable(from, released, lost_ms));
            if (until_menu(probe, false, now_ms(), lost_ms) < 0) {
                std::fprintf(stderr, "way_round: the menu stayed on the screen during the fight\n");
                return 1;
            }
            drain(from, quiet_ms);
            const double typed = now_ms();
            if (write(to, "4\n", 2) != 2) return 1;
            print("back", until_menu(probe, true, typed, lost_ms));
            drain(from, quiet_ms);
        }
    }

    if (until_menu(probe, true, now_ms(), lost_ms) < 0) return 1;
    XTestFakeMotionEvent(display, DefaultScreen(display), quit_x, quit_y, CurrentTime);
    XSync(display, False);
    sleep_us(settle_ms * 1000L);
    const double pressed = now_ms();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    print("quit_gone", until_menu(probe, false, pressed, quit_lost_ms));
    const double exit_ms = until_readable(exited, pressed, quit_lost_ms);
    print("quit_exit", exit_ms);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return exit_ms < 0 ? 1 : 0;
}
