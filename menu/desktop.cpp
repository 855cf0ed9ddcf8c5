// Combat Qerovin: asking the X server whether a window manager runs.
#include "menu/desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The window that a window manager names in the root window's
// _NET_SUPPORTING_WM_CHECK, or None.
static Window supporting_window(Display* display, Window of, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &left, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        found = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr) XFree(data);
    return found;
}

// A window named by a stale property may be gone: that is an answer, not
// an error that should end the program (Xlib's default).
static int ignore_error(Display*, XErrorEvent*) { return 0; }

bool window_manager_running() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XErrorHandler previous = XSetErrorHandler(ignore_error);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool running = false;
    if (check != None) {
        // A window manager that has gone leaves the property behind; the
        // window it names then no longer points at itself.
        const Window wm = supporting_window(display, DefaultRootWindow(display), check);
        running = wm != None && supporting_window(display, wm, check) == wm;
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return running;
}
