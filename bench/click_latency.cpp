// Click probe for bench/menu_bench.sh: times how fast a running menu
// reacts to a held press, through the X server's XTest extension, as
// xdotool does, but without a process start between the press and the
// clock (spawning xdotool alone takes milliseconds).
//
// Usage: click_latency PID PLAY_X PLAY_Y QUIT_X QUIT_Y FROM TO TRIALS
//   FROM is what the program writes to (its standard output), TO what it
//   reads (its standard input); both are FIFOs the caller keeps open.
// Each of TRIALS trials presses Play three ways, and the clock runs from
// the press until the first byte arrives on FROM:
//   still   the pointer is moved onto Play and left to settle, so that a
//           program waiting for input events is asleep again; the button
//           goes down, and up once timed;
//   motion  the pointer glides onto Play (20 motions, 5 ms apart) and the
//           button goes down right after the last;
//   tap     as still, but the button goes down and up back to back, as a
//           touchpad's tap gives them.
// After each reaction "4" on TO ends the game's fight, and the probe waits
// for the output to go quiet. Last, a held press on Quit is timed to the
// program's exit (a pidfd becoming readable).
// Prints "play_still MS", "play_motion MS" and "play_tap MS" per trial (MS
// is "lost" for a press that got no reaction in a second), and "quit MS",
// in milliseconds.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "probe.h"

namespace {

// How long the pointer rests before a press: well over the game's few
// frames of reaction to a motion, so the press finds it waiting again;
// plus a random fraction of a 60 FPS frame, so that presses fall anywhere in a
// continuous loop's frame (a whole number of frames would put every press
// at the same point of it).
constexpr int settle_ms = 300;
constexpr long frame_us = 16667;
// Output stops this long after the end of a fight before the next trial.
constexpr int quiet_ms = 300;
constexpr int give_up_ms = 5000;
// A press that got no reaction in this long was lost.
constexpr int lost_ms = 1000;

void move_to(Display* display, int x, int y, std::mt19937& jitter) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
    sleep_us(settle_ms * 1000L + std::uniform_int_distribution<long>(0, frame_us - 1)(jitter));
}

enum class Press { still, motion, tap, held };

// Presses the left button on (x, y) as `how` says; returns the
// milliseconds from just before the press left until fd became readable,
// or -1 after `wait_ms`. The button is up again at the end.
double time_press(Display* display, int x, int y, Press how, int fd, int wait_ms,
                  std::mt19937& jitter) {
    if (how == Press::motion) {
        glide_to(display, x, y);
    } else {
        move_to(display, x, y, jitter);
    }
    const double pressed = now_ms();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    if (how == Press::tap) XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    pollfd p{fd, POLLIN, 0};
    const bool reacted = poll(&p, 1, wait_ms) > 0;
    const double took = now_ms() - pressed;
    if (how != Press::tap) XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return reacted ? took : -1;
}

// Prints "BOX MS", or what went wrong instead; false on a failure.
bool report(const char* box, double took, const char* failure) {
    if (took < 0) {
        std::fprintf(stderr, "click_latency: %s %d ms after a press on %s\n", failure, give_up_ms,
                     box);
        return false;
    }
    std::printf("%s %.3f\n", box, took);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr,
                     "usage: click_latency PID PLAY_X PLAY_Y QUIT_X QUIT_Y FROM TO TRIALS\n");
        return 2;
    }
    const pid_t pid = static_cast<pid_t>(std::atoi(argv[1]));
    const int play_x = std::atoi(argv[2]), play_y = std::atoi(argv[3]);
    const int quit_x = std::atoi(argv[4]), quit_y = std::atoi(argv[5]);
    const int trials = std::atoi(argv[8]);

    // Read-write opens of a FIFO never block, whoever is at the other end.
    const int from = open(argv[6], O_RDWR | O_NONBLOCK);
    const int to = open(argv[7], O_RDWR | O_NONBLOCK);
    const int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    Display* display = XOpenDisplay(nullptr);
    if (from < 0 || to < 0 || exited < 0 || display == nullptr) {
        std::fprintf(stderr, "click_latency: cannot open the FIFOs, the process or the display\n");
        return 1;
    }

    std::mt19937 jitter{std::random_device{}()};
    int status = 0;
    const struct {
        Press how;
        const char* name;
    } kinds[] = {{Press::still, "play_still"}, {Press::motion, "play_motion"}, {Press::tap, "play_tap"}};
    for (int i = 0; i < trials && status == 0; ++i) {
        for (const auto& kind : kinds) {
            drain(from, 0);
            const double took = time_press(display, play_x, play_y, kind.how, from, lost_ms, jitter);
            if (took < 0) {
                std::printf("%s lost\n", kind.name);
                continue;
            }
            std::printf("%s %.3f\n", kind.name, took);
            if (write(to, "4\n", 2) != 2) status = 1;
            drain(from, quiet_ms);
        }
    }
    if (status == 0 &&
        !report("quit", time_press(display, quit_x, quit_y, Press::held, exited, give_up_ms, jitter),
                "still running"))
        status = 1;
    XCloseDisplay(display);
    return status;
}
