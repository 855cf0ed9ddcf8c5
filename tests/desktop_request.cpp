// A pager's or task bar's request about a window, sent to the window manager
// as they send it: source 2 (a pager) and a real server time, which some
// window managers need before they act (a zero time is refused by GNOME's).
// Or, with delete, the close request itself, sent to the window as a window
// manager sends it when its close button is clicked (ICCCM's
// WM_DELETE_WINDOW): what reaches a window where no window manager runs.
// Or, with typed, the mark a terminal that follows EWMH (Konsole, GNOME
// Terminal) leaves on its window at each key press: _NET_WM_USER_TIME, the
// time a window manager's focus-stealing prevention compares.
// Or, with wm_check, the root's _NET_SUPPORTING_WM_CHECK made to name
// WINDOW, as a window manager that died leaves it behind, pointing at a
// window that is not its check window.
//
// Usage: desktop_request close|activate|delete|typed|wm_check WINDOW
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The server's time now: the time stamp of a property change on a window
// of our own.
static Time server_time(Display* display) {
    const Window own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, own, PropertyChangeMask);
    const Atom stamp = XInternAtom(display, "_COMBAT_QEROVIN_STAMP", False);
    XChangeProperty(display, own, stamp, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != PropertyNotify);
    XDestroyWindow(display, own);
    return event.xproperty.time;
}

int main(int argc, char** argv) {
    const char* verb = argc == 3 ? argv[1] : "";
    const bool close = std::strcmp(verb, "close") == 0;
    const bool activate = std::strcmp(verb, "activate") == 0;
    const bool to_window = std::strcmp(verb, "delete") == 0;
    const bool typed = std::strcmp(verb, "typed") == 0;
    const bool wm_check = std::strcmp(verb, "wm_check") == 0;
    if (!close && !activate && !to_window && !typed && !wm_check) {
        std::fprintf(stderr, "usage: desktop_request close|activate|delete|typed|wm_check WINDOW\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "desktop_request: cannot open the display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[2], nullptr, 0);
    long time = static_cast<long>(server_time(display));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 32;
    if (wm_check) {
        XChangeProperty(display, DefaultRootWindow(display),
                        XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
    } else if (typed) {
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_USER_TIME", False),
                        XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&time), 1);
    } else if (to_window) {
        // WM_PROTOCOLS: the protocol, time.
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = time;
        XSendEvent(display, window, False, NoEventMask, &event);
    } else {
        event.xclient.message_type =
            XInternAtom(display, close ? "_NET_CLOSE_WINDOW" : "_NET_ACTIVE_WINDOW", False);
        // _NET_CLOSE_WINDOW: time, source; _NET_ACTIVE_WINDOW: source, time.
        event.xclient.data.l[0] = close ? time : 2;
        event.xclient.data.l[1] = close ? 2 : time;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureNotifyMask | SubstructureRedirectMask, &event);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
