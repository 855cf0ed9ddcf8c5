// Holds a window manager's frame on the screen as the window in it leaves,
// and tells how soon after the frame went the window's program let go of
// the window: the window manager is stopped (SIGSTOP) before the window is
// withdrawn, so the frame stays for as long as it is stopped; it is let go
// on (SIGCONT) HOLD_MS after the window was unmapped.
//
// Usage: frame_hold WINDOW WM_PID HOLD_MS
// Prints "ready" once the window manager is stopped, then, once the window
// is destroyed, "frame_gone=F destroyed=D": the milliseconds from the
// window's unmapping to its frame's leaving the screen, and to the window's
// destruction. Exits 1, the window manager let go on, if any of it does not
// come within 10 s. A SIGTERM lets the window manager go on too.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using Clock = std::chrono::steady_clock;

static pid_t window_manager = 0;

static void let_window_manager_go_on() {
    if (window_manager > 0) kill(window_manager, SIGCONT);
}

static void on_term(int) {
    let_window_manager_go_on();
    _exit(1);
}

[[noreturn]] static void give_up(const char* why) {
    let_window_manager_go_on();
    std::fprintf(stderr, "frame_hold: %s\n", why);
    std::exit(1);
}

// The root's child that holds `window`, or None if the window is on the
// root itself.
static Window frame_of(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    for (Window at = window;;) {
        Window found_root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, at, &found_root, &parent, &children, &count) == 0) return None;
        if (children != nullptr) XFree(children);
        if (parent == root) return at == window ? None : at;
        at = parent;
    }
}

// The next event, or false once `until` has passed.
static bool next_event(Display* display, Clock::time_point until, XEvent& event) {
    while (XPending(display) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return false;
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
    XNextEvent(display, &event);
    return true;
}

static long ms_since(Clock::time_point start, Clock::time_point then) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(then - start).count());
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: frame_hold WINDOW WM_PID HOLD_MS\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const pid_t wm = static_cast<pid_t>(std::strtol(argv[2], nullptr, 10));
    const auto hold = std::chrono::milliseconds(std::strtol(argv[3], nullptr, 10));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) give_up("cannot open the display");
    const Window frame = frame_of(display, window);
    if (frame == None) give_up("the window is in no frame");
    XSelectInput(display, window, StructureNotifyMask);
    XSelectInput(display, frame, StructureNotifyMask);
    XSync(display, False);

    signal(SIGTERM, on_term);
    window_manager = wm;
    if (kill(wm, SIGSTOP) != 0) give_up("cannot stop the window manager");
    std::printf("ready\n");
    std::fflush(stdout);

    // The window's own unmapping, not the synthetic one a withdrawal sends
    // the root.
    XEvent event;
    Clock::time_point unmapped, frame_gone, destroyed;
    bool frame_left = false, window_destroyed = false;
    for (const auto until = Clock::now() + std::chrono::seconds(10);;) {
        if (!next_event(display, until, event)) give_up("the window was not unmapped");
        if (event.type == UnmapNotify && event.xunmap.window == window && !event.xunmap.send_event) break;
    }
    unmapped = Clock::now();
    // Held: whatever comes meanwhile is noted, the window manager stays
    // stopped.
    const auto let_go_at = unmapped + hold;
    for (;;) {
        if (!next_event(display, let_go_at, event)) break;
        if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            window_destroyed = true;
            destroyed = Clock::now();
        }
    }
    let_window_manager_go_on();
    for (const auto until = Clock::now() + std::chrono::seconds(10); !frame_left || !window_destroyed;) {
        if (!next_event(display, until, event)) give_up("the frame or the window stayed");
        const auto now = Clock::now();
        if (!frame_left && ((event.type == UnmapNotify && event.xunmap.window == frame) ||
                            (event.type == DestroyNotify && event.xdestroywindow.window == frame))) {
            frame_left = true;
            frame_gone = now;
        }
        if (!window_destroyed && event.type == DestroyNotify && event.xdestroywindow.window == window) {
            window_destroyed = true;
            destroyed = now;
        }
    }
    std::printf("frame_gone=%ld destroyed=%ld\n", ms_since(unmapped, frame_gone), ms_since(unmapped, destroyed));
    XCloseDisplay(display);
    return 0;
}
