// Combat Qerovin: the X11 backend's window manager: whether one runs, and
// what it says of the game window.
#include "menu/x11_desktop.h"


#define Font XFont
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#undef Font

namespace {

// The window that a window manager names in `of`'s _NET_SUPPORTING_WM_CHECK,
// or None.
Window supporting_window(const X11Desktop& x11, Window of) {
    return static_cast<Window>(read_item(x11.display, of, x11.atoms.net_supporting_wm_check, XA_WINDOW, None));
}

// No window manager's frame holds the window any more.
bool on_root(const X11Desktop& x11) { return parent_of(x11.display, x11.window) == x11.root; }

}  // namespace

namespace {

// Someone redirects the root's map requests: only a window manager does,
// and only one at a time (ICCCM 4.1.2). Held by the server, this cannot go
// stale as a property left behind does.
bool redirected(const X11Desktop& x11) {
    XWindowAttributes root;
    return XGetWindowAttributes(x11.display, x11.root, &root) &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// The root's _NET_SUPPORTED names the full-screen state (EWMH).
bool offers_full_screen(const X11Desktop& x11) {
    return list_holds(x11.display, x11.root, x11.atoms.net_supported, XA_ATOM, x11.atoms.net_wm_state_fullscreen,
                      false);
}

}  // namespace

bool same_window_manager(const WindowManager& a, const WindowManager& b) {
    return a.running == b.running && a.check == b.check && a.owner == b.owner && a.comings == b.comings;
}

// Every request here is answered, so an error one causes is handled by the
// time it returns, with no XSync on either side.
WindowManager find_window_manager(const X11Desktop& x11) {
    const WindowManager& known = x11.window_manager;
    WindowManager found;
    found.comings = known.comings;
    found.owner = XGetSelectionOwner(x11.display, x11.atoms.wm_s);
    found.running = found.owner != None || redirected(x11);
    if (!found.running) return found;
    if (!known.running) ++found.comings;
    XErrorHandler previous = XSetErrorHandler(ignore_error);
    // A window manager that has gone leaves the property behind; the
    // window it names then no longer points at itself.
    const Window check = supporting_window(x11, x11.root);
    if (check != None && supporting_window(x11, check) == check) found.check = check;
    XSetErrorHandler(previous);
    found.full_screen = same_window_manager(found, known) ? known.full_screen
                                                          : found.check != None && offers_full_screen(x11);
    return found;
}

long read_wm_state(const X11Desktop& x11) {
    return read_item(x11.display, x11.window, x11.atoms.wm_state, x11.atoms.wm_state, WithdrawnState);
}

void send_to_window_manager(const X11Desktop& x11, Atom type, long l0, long l1, long l2, long l3) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x11.window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    XSendEvent(x11.display, x11.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
}

// Once the window is back on the root and its WM_STATE is withdrawn (or
// gone). The server is asked only what the queue does not tell: the
// questions come right before the map, where the player waits.
bool window_manager_let_go(const X11Desktop& x11) {
    const QueueNews news = read_queue(x11);
    // A window manager may also say Withdrawn as a new value.
    const bool withdrawn = news.wm_state_deleted || read_wm_state(x11) == WithdrawnState;
    return withdrawn && (news.reparented_to_root || on_root(x11));
}

Window find_frame(const X11Desktop& x11) {
    Window window = x11.window;
    for (;;) {
        const Window parent = parent_of(x11.display, window);
        if (parent == None) return None;
        if (parent == x11.root) return window == x11.window ? None : window;
        window = parent;
    }
}
