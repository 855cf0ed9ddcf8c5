// The floor for bench/menu_bench.sh under a window manager: an Xlib-only
// full-screen window that does what the game's menu does round a fight,
// and nothing else. It fills three boxes where the game has its buttons,
// Play in the menu's blue. A press on Play waits for the button to come up
// (an event), withdraws the window and writes a line, as the fight would;
// a line read on standard input maps it again, full screen, raised and
// asked to be focused. A press on Quit destroys the window and exits.
//
// Usage: xlib_menu PLAY OPTIONS QUIT   (each box LEFT,TOP,RIGHT,BOTTOM, as
//                                       tests/menu_boxes prints them)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>

namespace {

struct Box {
    int left, top, right, bottom;
};

bool inside(const Box& box, int x, int y) {
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

void draw(Display* display, Window window, GC gc, const Box (&boxes)[3]) {
    const unsigned long colours[3] = {0x0079F1, 0x828282, 0x828282};
    for (int i = 0; i < 3; ++i) {
        XSetForeground(display, gc, colours[i]);
        XFillRectangle(display, window, gc, boxes[i].left, boxes[i].top,
                       static_cast<unsigned>(boxes[i].right - boxes[i].left),
                       static_cast<unsigned>(boxes[i].bottom - boxes[i].top));
    }
    XFlush(display);
}

void map_full_screen(Display* display, Window window) {
    Atom fullscreen = atom(display, "_NET_WM_STATE_FULLSCREEN");
    XChangeProperty(display, window, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&fullscreen), 1);
    XMapRaised(display, window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &event);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    Box boxes[3];
    for (int i = 0; i < 3; ++i) {
        if (argc != 4 || std::sscanf(argv[i + 1], "%d,%d,%d,%d", &boxes[i].left, &boxes[i].top,
                                     &boxes[i].right, &boxes[i].bottom) != 4) {
            std::fprintf(stderr, "usage: xlib_menu PLAY OPTIONS QUIT (each LEFT,TOP,RIGHT,BOTTOM)\n");
            return 2;
        }
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xlib_menu: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(
        display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
        static_cast<unsigned>(DisplayHeight(display, screen)), 0, 0, 0);
    XStoreName(display, window, "Combat Qerovin");
    XSelectInput(display, window, ExposureMask | ButtonPressMask | ButtonReleaseMask);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    map_full_screen(display, window);

    bool withdrawn = false;
    bool play_held = false;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == Expose && event.xexpose.count == 0) {
                draw(display, window, gc, boxes);
            } else if (event.type == ButtonPress && inside(boxes[2], event.xbutton.x, event.xbutton.y)) {
                XDestroyWindow(display, window);
                XCloseDisplay(display);
                return 0;
            } else if (event.type == ButtonPress && inside(boxes[0], event.xbutton.x, event.xbutton.y)) {
                play_held = true;
            } else if (event.type == ButtonRelease && play_held) {
                play_held = false;
                XWithdrawWindow(display, window, screen);
                XFlush(display);
                withdrawn = true;
                if (write(STDOUT_FILENO, "fight\n", 6) != 6) return 1;
            }
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        poll(fds, withdrawn ? 2 : 1, -1);
        if (withdrawn && (fds[1].revents & POLLIN) != 0) {
            char line[256];
            if (read(STDIN_FILENO, line, sizeof line) <= 0) return 1;
            withdrawn = false;
            map_full_screen(display, window);
        }
    }
}
