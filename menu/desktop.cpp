// Combat Qerovin: the window system chosen at start; withdrawing the game
// window for a fight and mapping it again after, on GLFW's X connection,
// or hiding and showing it on Wayland; and dropping what it got meanwhile.
//
// On X11, GLFW's own ways of doing this (iconify and restore, hide and
// show) wait for a VisibilityNotify after mapping, and spin forever when it
// does not come while other events are queued, as on GNOME, which keeps an
// iconified window mapped. The requests are made here instead, and every
// wait on the window manager or the compositor is bounded; the menu is
// drawn again on whatever event the map brings (expose, configure, focus).
#include "menu/desktop.h"

// Xlib names a type Font, as raylib does: Xlib's is renamed, and raylib's
// comes first so that Xlib's macros (None, Bool, Status...) cannot reach it.
#include "raylib.h"
#define Font XFont
#define GLFW_INCLUDE_NONE
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_WAYLAND
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Font
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "menu/window_events.h"

namespace {

// GLFW 3.4 and later may speak Wayland; 3.3 speaks X11 only.
#if GLFW_VERSION_MAJOR > 3 || (GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR >= 4)
#define QEROVIN_GLFW_PLATFORMS 1
#endif

bool on_wayland() {
#ifdef QEROVIN_GLFW_PLATFORMS
    return glfwGetPlatform() == GLFW_PLATFORM_WAYLAND;
#else
    return false;
#endif
}

#ifdef QEROVIN_GLFW_PLATFORMS
// An X server answered at start: the window speaks X11 (choose_window_system).
bool x11_chosen = false;
#endif

struct GameWindow {
    Display* display = nullptr;
    Window window = None;
};

// Where the window's monitor is on the screen. Looked up as the menu is
// drawn, and once for each way back: each question of a monitor costs two
// round trips to the server, which a window manager at work would wait
// behind.
struct MonitorArea {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

bool same_area(const MonitorArea& a, const MonitorArea& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The window raylib opened: GLFW's only window, whose context is current.
GameWindow find_game_window() {
    GameWindow game;
    GLFWwindow* window = glfwGetCurrentContext();
    if (window == nullptr || on_wayland()) return game;
    game.display = glfwGetX11Display();
    if (game.display != nullptr) game.window = glfwGetX11Window(window);
    if (game.window == None) game.display = nullptr;
    return game;
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The one 32-bit item of `property`, of type `type`, on `window`, or
// `otherwise` when there is none.
long read_item(Display* display, Window window, Atom property, Atom type, long otherwise) {
    Atom found_type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    long item = otherwise;
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &found_type, &format,
                           &count, &left, &data) == Success &&
        found_type == type && format == 32 && count == 1) {
        item = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) XFree(data);
    return item;
}

// The window that a window manager names in `of`'s _NET_SUPPORTING_WM_CHECK,
// or None.
Window supporting_window(Display* display, Window of, Atom check) {
    return static_cast<Window>(read_item(display, of, check, XA_WINDOW, None));
}

// A window named by a stale property may be gone: that is an answer, not
// an error that should end the program (Xlib's default).
int ignore_error(Display*, XErrorEvent*) { return 0; }

// The check window of the window manager that runs, or None. A window
// manager that replaces another at once has a check window of its own.
// Every request here is answered, so an error one causes is handled by the
// time it returns, with no XSync on either side.
Window ask_window_manager(Display* display) {
    XErrorHandler previous = XSetErrorHandler(ignore_error);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool running = false;
    Window wm = None;
    if (check != None) {
        // A window manager that has gone leaves the property behind; the
        // window it names then no longer points at itself.
        wm = supporting_window(display, DefaultRootWindow(display), check);
        running = wm != None && supporting_window(display, wm, check) == wm;
    }
    XSetErrorHandler(previous);
    return running ? wm : None;
}

// A client message to the window manager about the game window (EWMH).
void send_to_window_manager(const GameWindow& game, Atom type, long l0, long l1, long l2, long l3) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = game.window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    XSendEvent(game.display, DefaultRootWindow(game.display), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &event);
}

struct Mark {
    Window window;
    Atom property;
};

Bool is_mark(Display*, XEvent* event, XPointer arg) {
    const Mark* mark = reinterpret_cast<const Mark*>(arg);
    return event->type == PropertyNotify && event->xproperty.window == mark->window &&
           event->xproperty.atom == mark->property;
}

// The window manager that ran when the window last looked (its check
// window; None for none): asked whenever the picture may have changed at
// the menu, and after each fight.
Window window_manager_seen = None;
// Asked after the fight just over: the menu's first picture need not ask
// again.
bool window_manager_just_asked = false;
// The window was withdrawn for the fight under way.
bool withdrawn = false;

// The menu's picture as the window made way for the fight, kept by the X
// server while the window is withdrawn: the window's background is black,
// as the menu's is, and the part with the buttons is a child window whose
// background is that part of the picture. Mapped again, the window shows
// the menu the moment it is on the screen, painted by the server, not a
// frame drawn in software later (the frame that follows draws the same
// picture). Let go of once the window is back.
//
// The pixmap, and the GC that copies into it, stay from fight to fight
// while the picture's size does not change: made as Play is pressed, they
// kept the player waiting, and the X server too, which fills a new
// pixmap's pages.
struct KeptPicture {
    Pixmap pixmap = None;  // width x height
    GC gc = nullptr;
    bool taken = false;  // the pixmap holds the picture of the fight under way
    int left = 0, top = 0;
    unsigned width = 0, height = 0;
    Window part = None;
    int window_width = 0, window_height = 0;  // the window's size it fits
};
KeptPicture kept_picture;
// The game window's depth, which the picture's pixmap must have.
int window_depth = 0;

// Takes the picture of the part `drawn`, from the window on the screen.
void keep_picture(const GameWindow& game, Rectangle drawn) {
    const int width = GetScreenWidth(), height = GetScreenHeight();
    // Whole pixels, inside the window.
    const int left = std::max(0, static_cast<int>(std::floor(drawn.x)));
    const int top = std::max(0, static_cast<int>(std::floor(drawn.y)));
    const int right = std::min(width, static_cast<int>(std::ceil(drawn.x + drawn.width)));
    const int bottom = std::min(height, static_cast<int>(std::ceil(drawn.y + drawn.height)));
    if (window_depth == 0 || right <= left || bottom <= top) return;
    KeptPicture& kept = kept_picture;
    Display* display = game.display;
    const unsigned part_width = static_cast<unsigned>(right - left);
    const unsigned part_height = static_cast<unsigned>(bottom - top);
    if (kept.pixmap != None && (kept.width != part_width || kept.height != part_height)) {
        XFreePixmap(display, kept.pixmap);
        kept.pixmap = None;
    }
    kept.left = left;
    kept.top = top;
    kept.width = part_width;
    kept.height = part_height;
    kept.window_width = width;
    kept.window_height = height;
    if (kept.pixmap == None) {
        kept.pixmap = XCreatePixmap(display, game.window, kept.width, kept.height,
                                    static_cast<unsigned>(window_depth));
    }
    if (kept.gc == nullptr) {
        XGCValues values{};
        values.graphics_exposures = False;
        kept.gc = XCreateGC(display, kept.pixmap, GCGraphicsExposures, &values);
    }
    XCopyArea(display, game.window, kept.pixmap, kept.gc, left, top, kept.width, kept.height, 0, 0);
    kept.taken = true;
}

// Whether a ConfigureNotify of the root is queued: the screen changed size
// while the window was away (make_window_full_screen asks to hear of it).
// Only looked at: GLFW handles it after the fight.
Bool is_screen_resize(Display*, XEvent* event, XPointer seen) {
    if (event->type == ConfigureNotify && event->xconfigure.window == event->xconfigure.event &&
        event->xconfigure.window == DefaultRootWindow(event->xconfigure.display)) {
        *reinterpret_cast<bool*>(seen) = true;
    }
    return False;
}

// Hangs the picture in the withdrawn window, where putting it paints
// nothing, if it fits the window's size on `area`, and the screen kept its
// size during the fight: the monitor's may have changed with it, and the
// picture would show the menu laid out for the old one, where it was.
void hang_picture(const GameWindow& game, const MonitorArea& area) {
    KeptPicture& kept = kept_picture;
    if (!kept.taken) return;
    bool resized = false;
    XEvent event;
    XCheckIfEvent(game.display, &event, is_screen_resize, reinterpret_cast<XPointer>(&resized));
    if (resized || kept.window_width != area.width || kept.window_height != area.height) {
        kept.taken = false;
        return;
    }
    Display* display = game.display;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = kept.pixmap;
    kept.part = XCreateWindow(display, game.window, kept.left, kept.top, kept.width, kept.height,
                              0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap,
                              &attributes);
    XMapWindow(display, kept.part);
    XSetWindowBackground(display, game.window, BlackPixel(display, DefaultScreen(display)));
}

// The window is back, painted, or the picture would not fit it: its
// background is none again, as GLFW made it, so that nothing but the game
// draws in it, and the part goes (leaving its pixels, as nothing is
// painted where it was).
void let_go_of_picture(const GameWindow& game) {
    KeptPicture& kept = kept_picture;
    if (!kept.taken) return;
    if (kept.part != None) {
        XSetWindowBackgroundPixmap(game.display, game.window, None);
        XDestroyWindow(game.display, kept.part);
        kept.part = None;
    }
    kept.taken = false;
}

// The window's monitor as of the menu's last picture: where the window is
// mapped again at once after a fight, then looked up again once it is on
// the screen.
MonitorArea monitor_seen;

Window window_manager_running(const GameWindow& game) {
    return game.display != nullptr ? ask_window_manager(game.display) : None;
}

// What the window manager says of the window in WM_STATE (ICCCM):
// NormalState, IconicState, or WithdrawnState, also when there is none.
long wm_state(const GameWindow& game) {
    const Atom wm_state_atom = atom(game.display, "WM_STATE");
    return read_item(game.display, game.window, wm_state_atom, wm_state_atom, WithdrawnState);
}

MonitorArea find_monitor_area() {
    // The monitor GLFW put the window full screen on: its mode gives both
    // sides in one question.
    GLFWmonitor* full_screen_on = glfwGetWindowMonitor(glfwGetCurrentContext());
    const GLFWvidmode* mode = full_screen_on != nullptr ? glfwGetVideoMode(full_screen_on) : nullptr;
    if (mode != nullptr) {
        MonitorArea area;
        glfwGetMonitorPos(full_screen_on, &area.x, &area.y);
        area.width = mode->width;
        area.height = mode->height;
        return area;
    }
    const int monitor = GetCurrentMonitor();
    const Vector2 origin = GetMonitorPosition(monitor);
    return {static_cast<int>(origin.x), static_cast<int>(origin.y), GetMonitorWidth(monitor),
            GetMonitorHeight(monitor)};
}

// Managed, on the screen, at its monitor's size: where the window manager
// put it full screen. A picture drawn any sooner would be lost, or drawn at
// another size, and a request made sooner may find a window manager still
// at its work (WM_STATE Normal says it is done, ICCCM 4.1.3.1).
bool shown_full_screen(const GameWindow& game, const MonitorArea& area) {
    XWindowAttributes attributes;
    return wm_state(game) == NormalState &&
           XGetWindowAttributes(game.display, game.window, &attributes) &&
           attributes.map_state == IsViewable && attributes.width == area.width &&
           attributes.height == area.height;
}

struct Exposure {
    Window window;
    bool seen;
};

// Whether an Expose for the window is queued: the server sends none to a
// window off the screen. Only looked at: GLFW handles it.
Bool is_exposure(Display*, XEvent* event, XPointer arg) {
    Exposure* exposure = reinterpret_cast<Exposure*>(arg);
    if (event->type == Expose && event->xexpose.window == exposure->window) exposure->seen = true;
    return False;
}

// The window `window` is in, or None if the server could not say.
Window parent_of(Display* display, Window window) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    const Status status = XQueryTree(display, window, &root, &parent, &children, &count);
    if (children != nullptr) XFree(children);
    return status != 0 ? parent : None;
}

// No window manager's frame holds the window any more.
bool on_root(const GameWindow& game) {
    return parent_of(game.display, game.window) == DefaultRootWindow(game.display);
}

// Waits, for at most `limit`, until `done()` holds; it is asked again
// whenever the connection brings something, and every 5 ms. What `done()`
// asks the server may bring events along with the answer, into the queue
// and out of poll's sight: then it is asked again at once.
template <typename Done>
bool wait_until(const GameWindow& game, std::chrono::milliseconds limit, Done done) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const int queued = XQLength(game.display);
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= give_up) return false;
        if (XQLength(game.display) != queued) continue;
        pollfd connection = {ConnectionNumber(game.display), POLLIN, 0};
        poll(&connection, 1, 5);
    }
}

constexpr unsigned pointer_buttons = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

// Whether a release queued for the window lets go of the last button held.
// Only looked at: GLFW handles it after the fight, as any other.
Bool is_last_release(Display*, XEvent* event, XPointer last_seen) {
    if (event->type == ButtonRelease) {
        // X has buttons up to 255, only the first five with a mask; the
        // shift would be undefined past 31.
        const unsigned button = event->xbutton.button;
        const unsigned released = button >= Button1 && button <= Button5 ? Button1Mask << (button - Button1) : 0;
        if ((event->xbutton.state & pointer_buttons & ~released) == 0) *reinterpret_cast<bool*>(last_seen) = true;
    }
    return False;
}

bool glfw_buttons_up() {
    GLFWwindow* window = glfwGetCurrentContext();
    for (int button = GLFW_MOUSE_BUTTON_1; button <= GLFW_MOUSE_BUTTON_5; ++button) {
        if (glfwGetMouseButton(window, button) == GLFW_PRESS) return false;
    }
    return true;
}

bool pointer_buttons_up(const GameWindow& game) {
    bool last_release = false;
    XEvent event;
    XCheckIfEvent(game.display, &event, is_last_release, reinterpret_cast<XPointer>(&last_release));
    if (last_release) return true;
    Window root, child;
    int root_x, root_y, x, y;
    unsigned mask = 0;
    XQueryPointer(game.display, game.window, &root, &child, &root_x, &root_y, &x, &y, &mask);
    return (mask & pointer_buttons) == 0;
}

// GNOME's mutter 48 on X11 crashes on the release of a pointer button that
// was pressed on a window withdrawn since. Play acts on the press, so the
// window waits for the player to let go: for the release, which the press
// sends to this window; a button held for seconds (or a pointer that never
// reports the release) does not hold the fight back.
void wait_for_pointer_buttons_up(const GameWindow& game) {
    // A tap's release has come with its press, and GLFW has seen it.
    if (glfw_buttons_up()) return;
    wait_until(game, std::chrono::seconds(3), [&] { return pointer_buttons_up(game); });
}

// Marks this moment with the X server. The server sends events in order,
// so once its answer has come every key and click the window got before the
// mark (the end of the fight) is queued, ready to be dropped by one poll.
// The window hears of its own property changes (make_window_full_screen).
Mark send_mark(const GameWindow& game) {
    // Appending nothing to a property of our own changes nothing, yet the
    // server answers with a PropertyNotify, stamped with its time.
    const Mark mark{game.window, atom(game.display, "_COMBAT_QEROVIN_MARK")};
    XChangeProperty(game.display, game.window, mark.property, XA_INTEGER, 32, PropModeAppend,
                    nullptr, 0);
    XFlush(game.display);
    return mark;
}

// Waits for the server's answer to a mark: returns its time, or
// CurrentTime if the server did not answer within a second.
unsigned long wait_for_mark(const GameWindow& game, Mark mark) {
    if (mark.window == None) return CurrentTime;
    XEvent event;
    // XCheckIfEvent looks through the queue, and what the connection holds.
    const bool answered = wait_until(game, std::chrono::seconds(1), [&] {
        return XCheckIfEvent(game.display, &event, is_mark, reinterpret_cast<XPointer>(&mark));
    });
    return answered ? event.xproperty.time : CurrentTime;
}

unsigned long mark_with_server(const GameWindow& game) { return wait_for_mark(game, send_mark(game)); }

// Asks the window manager, for a mapped window, for full screen and for
// the focus, as of `time`, the player's last word (EWMH). The user time
// tells it that the player has just acted for this window, so that
// focus-stealing prevention lets it come to the front.
void ask_full_screen_and_focus(const GameWindow& game, unsigned long time) {
    Display* display = game.display;
    long user_time = static_cast<long>(time);
    XChangeProperty(display, game.window, atom(display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&user_time), 1);
    // Action 1: add; one property, no second; source 1: a request from
    // the application itself.
    send_to_window_manager(game, atom(display, "_NET_WM_STATE"), 1,
                           static_cast<long>(atom(display, "_NET_WM_STATE_FULLSCREEN")), 0, 1);
    // Source 1, the time, no window of ours active.
    send_to_window_manager(game, atom(display, "_NET_ACTIVE_WINDOW"), 1, user_time, None, 0);
    XFlush(display);
}

// Places the window over the whole of its monitor (a monitor that could
// not be looked up is none: a window of no size is an error).
void place_on_monitor(const GameWindow& game, const MonitorArea& area) {
    if (area.width <= 0 || area.height <= 0) return;
    XMoveResizeWindow(game.display, game.window, area.x, area.y,
                      static_cast<unsigned>(area.width), static_cast<unsigned>(area.height));
}

// What the events queued since the window was withdrawn say of the window
// manager letting it go, as of the last of each kind.
struct LettingGo {
    Window window;
    Window root;
    Atom wm_state;
    bool on_root;    // it was reparented to the root
    bool withdrawn;  // its WM_STATE was deleted
};

// Only looked at: GLFW handles them after the fight, as any other.
Bool note_letting_go(Display*, XEvent* event, XPointer arg) {
    LettingGo* seen = reinterpret_cast<LettingGo*>(arg);
    if (event->type == ReparentNotify && event->xreparent.window == seen->window) {
        seen->on_root = event->xreparent.parent == seen->root;
    } else if (event->type == PropertyNotify && event->xproperty.window == seen->window &&
               event->xproperty.atom == seen->wm_state) {
        seen->withdrawn = event->xproperty.state == PropertyDelete;
    }
    return False;
}

// ICCCM: the window manager has let the withdrawn window go once the
// window is back on the root and its WM_STATE is withdrawn (or gone). The
// server is asked only what the queue does not tell: the questions would
// come right before the map, where the player waits.
bool let_go(const GameWindow& game) {
    LettingGo seen{game.window, DefaultRootWindow(game.display), atom(game.display, "WM_STATE"),
                   false, false};
    XEvent event;
    XCheckIfEvent(game.display, &event, note_letting_go, reinterpret_cast<XPointer>(&seen));
    return (seen.withdrawn || wm_state(game) == WithdrawnState) && (seen.on_root || on_root(game));
}

// Maps the window again under a window manager, full screen and raised.
void start_mapping_again(const GameWindow& game, const MonitorArea& area) {
    Display* display = game.display;
    // A withdrawn window is mapped again only once the window manager has
    // let it go (ICCCM 4.1.4); one that is still at it would undo, after
    // the map, the state asked for before it.
    wait_until(game, std::chrono::seconds(1), [&] { return let_go(game); });
    // A window manager forgets a withdrawn window's state: full screen is
    // asked for in the property before the map, and again once the window
    // is managed.
    Atom fullscreen = atom(display, "_NET_WM_STATE_FULLSCREEN");
    XChangeProperty(display, game.window, atom(display, "_NET_WM_STATE"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&fullscreen), 1);
    // The window manager gave the window back its size from before full
    // screen when it let it go; it comes back at full size already.
    place_on_monitor(game, area);
    hang_picture(game, area);
    XMapRaised(display, game.window);
    XFlush(display);
}

// Waits, for at most a second, until `done()` holds. It is asked on each
// Expose (the window is on the screen), every 5 ms, and at first if
// `ask_at_first`: not on every event the window manager's work brings,
// which would hold that work up behind the questions.
template <typename Done>
void wait_asking_on_exposures(const GameWindow& game, bool ask_at_first, Done done) {
    Exposure exposure{game.window, false};
    auto next_look = std::chrono::steady_clock::now();
    if (!ask_at_first) next_look += std::chrono::milliseconds(5);
    wait_until(game, std::chrono::seconds(1), [&] {
        XEvent event;
        XCheckIfEvent(game.display, &event, is_exposure, reinterpret_cast<XPointer>(&exposure));
        const auto now = std::chrono::steady_clock::now();
        if (!exposure.seen && now < next_look) return false;
        exposure.seen = false;
        next_look = now + std::chrono::milliseconds(5);
        return done();
    });
}

// Waits until the window manager has the window managed and on the screen
// at its full size, where a picture drawn lands.
void wait_until_shown(const GameWindow& game, const MonitorArea& area) {
    wait_asking_on_exposures(game, true, [&] { return shown_full_screen(game, area); });
}

// Waits until the window mapped again is on the screen, asking nothing
// before the first Expose or 5 ms.
void wait_until_on_screen(const GameWindow& game) {
    wait_asking_on_exposures(game, false, [&] {
        XWindowAttributes attributes;
        return XGetWindowAttributes(game.display, game.window, &attributes) &&
               attributes.map_state == IsViewable;
    });
}

// The window manager's frame round the window: the root's child it is in,
// or None if it is on the root itself.
Window find_frame(const GameWindow& game) {
    const Window root = DefaultRootWindow(game.display);
    Window window = game.window;
    for (;;) {
        const Window parent = parent_of(game.display, window);
        if (parent == None) return None;
        if (parent == root) return window == game.window ? None : window;
        window = parent;
    }
}

struct Frame {
    Window window;
    bool gone;
};

// Whether an event queued says the frame is off the screen. Only looked at.
Bool is_frame_gone(Display*, XEvent* event, XPointer arg) {
    Frame* frame = reinterpret_cast<Frame*>(arg);
    if ((event->type == UnmapNotify && event->xunmap.window == frame->window) ||
        (event->type == DestroyNotify && event->xdestroywindow.window == frame->window)) {
        frame->gone = true;
    }
    return False;
}

// Waits, for at most `limit`, until the window manager has taken the
// withdrawn window's frame off the screen.
void wait_for_frame_gone(const GameWindow& game, std::chrono::milliseconds limit) {
    // The frame is the window manager's, and may be gone any moment: that
    // is an answer, not an error.
    XErrorHandler previous = XSetErrorHandler(ignore_error);
    Frame frame{find_frame(game), false};
    if (frame.window != None) {
        // Told of its unmapping from now on; then asked whether it is
        // unmapped already.
        XSelectInput(game.display, frame.window, StructureNotifyMask);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(game.display, frame.window, &attributes) &&
            attributes.map_state != IsUnmapped) {
            wait_until(game, limit, [&] {
                XEvent event;
                XCheckIfEvent(game.display, &event, is_frame_gone, reinterpret_cast<XPointer>(&frame));
                return frame.gone;
            });
        }
    }
    XSetErrorHandler(previous);
}

// Once the window manager has the window mapped again, asks for it to be
// focused, as of `time`, the end of the fight.
void finish_mapping_again(const GameWindow& game, const MonitorArea& area, unsigned long time) {
    wait_until_shown(game, area);
    let_go_of_picture(game);
    // GLFW is told of the full size before the first picture is drawn.
    glfwPollEvents();
    ask_full_screen_and_focus(game, time);
}

void map_again(const GameWindow& game, unsigned long time) {
    const MonitorArea area = find_monitor_area();
    start_mapping_again(game, area);
    finish_mapping_again(game, area, time);
}

// A window manager that came after the window manages it as it finds it:
// full screen and the focus are asked for again. But GLFW put the window
// full screen with no window manager by making it one that no window
// manager may manage (override-redirect); that is taken back, and it is
// mapped again to be managed.
void be_managed(const GameWindow& game) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(game.display, game.window, &attributes) &&
        attributes.override_redirect) {
        XSetWindowAttributes managed;
        managed.override_redirect = False;
        XChangeWindowAttributes(game.display, game.window, CWOverrideRedirect, &managed);
        XUnmapWindow(game.display, game.window);
        map_again(game, mark_with_server(game));
    } else {
        ask_full_screen_and_focus(game, mark_with_server(game));
    }
}

// Reads the queued keys and clicks and drops them, Escape included (it is
// raylib's exit key otherwise); tells whether a close request came. No
// waiting: the menu must come back at once.
bool drop_fight_input() {
    SetExitKey(KEY_NULL);
    PollInputEvents();
    drop_menu_inputs();
    const bool close_requested = WindowShouldClose();
    SetExitKey(KEY_ESCAPE);
    return close_requested;
}

// Waits for the compositor's answer to a Wayland window's asking for full
// screen, before anything is drawn: a first picture drawn at another size
// would show the window somewhere else first (KWin places it), and a still
// pointer would then be told it entered the window there.
void take_full_screen_size() { wl_display_roundtrip(glfwGetWaylandDisplay()); }

// The monitor a Wayland window was full screen on before it was hidden,
// and when it was hidden.
GLFWmonitor* hidden_from = nullptr;
std::chrono::steady_clock::time_point hidden_at;
// mutter 43 animates a window out for a while after it is hidden; shown
// again meanwhile, the window is drawn but never gets the pointer again.
// A fight that ends sooner (one number typed ahead) waits out the rest.
constexpr std::chrono::milliseconds shortest_hiding{500};

// The size a window full screen on `monitor` has: its mode's. GLFW gives
// no mode for a monitor it cannot ask (one going away): the window's own
// size stands in, which is what the player sees.
struct FullScreenSize {
    int width = 0, height = 0;
    int refresh_rate = GLFW_DONT_CARE;
};
FullScreenSize full_screen_size(GLFWwindow* window, GLFWmonitor* monitor) {
    FullScreenSize size;
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (mode != nullptr) {
        size.width = mode->width;
        size.height = mode->height;
        size.refresh_rate = mode->refreshRate;
    } else {
        glfwGetWindowSize(window, &size.width, &size.height);
    }
    return size;
}

// A monitor unplugged during the fight is gone from GLFW's list, and its
// handle with it: the window comes back full screen on the primary
// monitor, or, with none left, stays as it is shown.
GLFWmonitor* monitor_still_there(GLFWmonitor* monitor) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; ++i) {
        if (monitors[i] == monitor) return monitor;
    }
    return glfwGetPrimaryMonitor();
}

// Hidden, a Wayland window has no surface on the screen, so the compositor
// has nothing to ping. GLFW hides no full-screen window: the window leaves
// full screen first, behind raylib's back, at the monitor's size, so that
// raylib keeps it for a full-screen one and nothing ever shows it smaller
// or framed. The requests go out with the poll.
void hide_from_compositor() {
    GLFWwindow* window = glfwGetCurrentContext();
    hidden_from = glfwGetWindowMonitor(window);
    if (hidden_from != nullptr) {
        const FullScreenSize size = full_screen_size(window, hidden_from);
        glfwSetWindowMonitor(window, nullptr, 0, 0, size.width, size.height, GLFW_DONT_CARE);
    }
    glfwHideWindow(window);
    glfwPollEvents();
    hidden_at = std::chrono::steady_clock::now();
}

// Shown again (and, as GLFW shows a window, asked to be focused), then
// full screen on the same monitor.
void show_to_compositor() {
    GLFWwindow* window = glfwGetCurrentContext();
    std::this_thread::sleep_until(hidden_at + shortest_hiding);
    glfwShowWindow(window);
    if (hidden_from != nullptr) {
        GLFWmonitor* monitor = monitor_still_there(hidden_from);
        if (monitor != nullptr) {
            const FullScreenSize size = full_screen_size(window, monitor);
            glfwSetWindowMonitor(window, monitor, 0, 0, size.width, size.height, size.refresh_rate);
        }
    }
    take_full_screen_size();
}

// The window's own pointer of the Wayland seat, beside GLFW's: the
// compositor tells each where the pointer entered, and GLFW 3.4 drops it.
struct WaylandPointer {
    wl_surface* window = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
};
WaylandPointer wayland_pointer;

void on_enter(void*, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    if (surface == wayland_pointer.window) place_pointer(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void on_leave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void on_motion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void on_button(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void on_axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void on_frame(void*, wl_pointer*) {}
void on_axis_source(void*, wl_pointer*, uint32_t) {}
void on_axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}
void on_axis_discrete(void*, wl_pointer*, uint32_t, int32_t) {}
// The seat is bound at version 5 at most: every event a pointer of it may
// send has a handler (later versions' would be left empty).
wl_pointer_listener make_pointer_listener() {
    wl_pointer_listener listener{};
    listener.enter = on_enter;
    listener.leave = on_leave;
    listener.motion = on_motion;
    listener.button = on_button;
    listener.axis = on_axis;
    listener.frame = on_frame;
    listener.axis_source = on_axis_source;
    listener.axis_stop = on_axis_stop;
    listener.axis_discrete = on_axis_discrete;
    return listener;
}
const wl_pointer_listener pointer_listener = make_pointer_listener();

// A pointer comes and goes with the seat's capabilities (KWin's, when an
// input device is plugged in).
void on_capabilities(void*, wl_seat* seat, uint32_t capabilities) {
    const bool has_pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (has_pointer && wayland_pointer.pointer == nullptr) {
        wayland_pointer.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(wayland_pointer.pointer, &pointer_listener, nullptr);
    } else if (!has_pointer && wayland_pointer.pointer != nullptr) {
        wl_pointer_destroy(wayland_pointer.pointer);
        wayland_pointer.pointer = nullptr;
    }
}
void on_seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener seat_listener = {on_capabilities, on_seat_name};

void on_global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, wl_seat_interface.name) != 0 || wayland_pointer.seat != nullptr) return;
    wayland_pointer.seat = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5));
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {on_global, on_global_remove};

// The X server has gone (it ended, or the session did): nothing can be
// drawn or played any more. The player gets one line of the game's own
// instead of Xlib's, and the status of a failure. What the fight wrote is
// out already; nothing else is worth tearing down.
int leave_on_lost_display(Display*) {
    std::fflush(stdout);
    static const char line[] = "combat-qerovin: the connection to the display was lost; the game ends\n";
    const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    static_cast<void>(written);
    _exit(1);
}

// A request written to the X server just as it goes away may meet the
// broken connection before a read has seen it gone: the SIGPIPE for it is
// not the end of the game, the I/O error that follows is (above). A broken
// standard output still ends the game, as it ends any console program.
void on_broken_pipe(int) {
    pollfd output = {STDOUT_FILENO, 0, 0};
    if (poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
}

struct PressFinding {
    Window window;
    std::vector<PressPlace>* places;
};

// Where a press queued for the window was made, if it is one of the left
// button's (which GLFW passes on as such): only looked at, GLFW handles it.
Bool note_press_place(Display*, XEvent* event, XPointer arg) {
    const PressFinding* finding = reinterpret_cast<const PressFinding*>(arg);
    if (event->type == ButtonPress && event->xbutton.window == finding->window && event->xbutton.button == Button1) {
        finding->places->push_back({static_cast<double>(event->xbutton.x), static_cast<double>(event->xbutton.y)});
    }
    return False;
}

}  // namespace

void place_queued_presses() {
    const GameWindow game = find_game_window();
    if (game.display == nullptr) return;
    std::vector<PressPlace> places;
    PressFinding finding{game.window, &places};
    XEvent event;
    // XCheckIfEvent also takes in what the connection holds.
    XCheckIfEvent(game.display, &event, note_press_place, reinterpret_cast<XPointer>(&finding));
    place_coming_presses(places);
}

void wait_for_window_input(std::chrono::steady_clock::time_point until) {
    const GameWindow game = find_game_window();
    if (game.display == nullptr) {
        wait_for_window_events(until);
        return;
    }
    if (XEventsQueued(game.display, QueuedAfterFlush) == 0) {
        int timeout_ms = -1;
        if (until != std::chrono::steady_clock::time_point::max()) {
            const auto left = until - std::chrono::steady_clock::now();
            timeout_ms = static_cast<int>(std::max<long long>(
                0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        pollfd connection = {ConnectionNumber(game.display), POLLIN, 0};
        poll(&connection, 1, timeout_ms);
    }
    place_queued_presses();
}

void watch_pointer() {
    if (!on_wayland()) {
        // A pointer sweeping over the menu would wake the game for each
        // motion; where a press was made is read off the queue instead.
        const GameWindow game = find_game_window();
        XWindowAttributes attributes;
        if (game.display == nullptr || !XGetWindowAttributes(game.display, game.window, &attributes)) return;
        XSelectInput(game.display, game.window, attributes.your_event_mask & ~PointerMotionMask);
        ask_where_unplaced_presses_are();
        return;
    }
    wl_display* display = glfwGetWaylandDisplay();
    wayland_pointer.window = glfwGetWaylandWindow(glfwGetCurrentContext());
    if (display == nullptr || wayland_pointer.window == nullptr) return;
    // The seat is looked up on a queue of its own, so that no GLFW event
    // is handled meanwhile; then it joins GLFW's, so that where the pointer
    // entered is known before GLFW handles the press that follows.
    wl_event_queue* lookup = wl_display_create_queue(display);
    wl_registry* registry = wl_display_get_registry(display);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(registry), lookup);
    wl_registry_add_listener(registry, &registry_listener, nullptr);
    wl_display_roundtrip_queue(display, lookup);
    if (wayland_pointer.seat != nullptr) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wayland_pointer.seat), nullptr);
        wl_seat_add_listener(wayland_pointer.seat, &seat_listener, nullptr);
    }
    wl_registry_destroy(registry);
    wl_event_queue_destroy(lookup);
}

void let_go_of_pointer() {
    WaylandPointer& own = wayland_pointer;
    // Released (seat version 5, pointer version 3) where the compositor
    // knows the request, so that it forgets them too; destroyed otherwise.
    if (own.pointer != nullptr) {
        if (wl_pointer_get_version(own.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
            wl_pointer_release(own.pointer);
        } else {
            wl_pointer_destroy(own.pointer);
        }
    }
    if (own.seat != nullptr) {
        if (wl_seat_get_version(own.seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(own.seat);
        } else {
            wl_seat_destroy(own.seat);
        }
    }
    own = WaylandPointer{};
}

void choose_window_system() {
    XSetIOErrorHandler(leave_on_lost_display);
    std::signal(SIGPIPE, on_broken_pipe);
#ifdef QEROVIN_GLFW_PLATFORMS
    if (!glfwPlatformSupported(GLFW_PLATFORM_X11)) return;
    // GLFW would take Wayland wherever a compositor answers. The X server
    // is asked first: with none (or a display that does not answer), GLFW
    // picks.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    XCloseDisplay(display);
    glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
    x11_chosen = true;
#endif
}

void choose_first_window_size(int& width, int& height) {
#ifdef QEROVIN_GLFW_PLATFORMS
    // Mesa's software EGL takes a buffer of the window's first size as the
    // context is made current, and draws the first frame into it, whatever
    // the size the compositor gave the window meanwhile. Where the window
    // speaks Wayland, its first size is the screen's, read from GLFW
    // initialised here: raylib's InitWindow finds it so, and sets no hint
    // of its own that this would miss.
    if (x11_chosen || !glfwInit() || glfwGetPlatform() != GLFW_PLATFORM_WAYLAND) return;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor == nullptr ? nullptr : glfwGetVideoMode(monitor);
    if (mode == nullptr) return;
    width = mode->width;
    height = mode->height;
#else
    static_cast<void>(width);
    static_cast<void>(height);
#endif
}

void make_window_full_screen() {
    // A window that may not be resized tells a Wayland compositor that its
    // size is its only one, and mutter keeps it at that size full screen.
    if (on_wayland()) SetWindowState(FLAG_WINDOW_RESIZABLE);
    ToggleFullscreen();
    if (on_wayland()) take_full_screen_size();
    const GameWindow game = find_game_window();
    if (game.display == nullptr) return;
    // GLFW asks a compositor to let a full-screen window bypass it; a still
    // menu gains nothing by it, and KDE's, switching back, may leave the
    // desktop black. 2: do not bypass (EWMH).
    long composite = 2;
    XChangeProperty(game.display, game.window, atom(game.display, "_NET_WM_BYPASS_COMPOSITOR"),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&composite), 1);
    // The marks, and the waits on the window manager's WM_STATE, hear of
    // the window's property changes. GLFW asks for them too, but for its
    // own ends.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(game.display, game.window, &attributes)) {
        XSelectInput(game.display, game.window, attributes.your_event_mask | PropertyChangeMask);
        window_depth = attributes.depth;
    }
    // GLFW waits for an input method to come: Xlib then hears of every
    // change of the root window's properties (openbox makes one on each
    // click, ahead of the click, and a few on each map), and asks the
    // server for the atom XIM_SERVERS on each, as long as no input method
    // has made it. Once made, Xlib remembers it, and those events cost no
    // round trip.
    atom(game.display, "XIM_SERVERS");
    // A screen that changes size during a fight makes the picture kept for
    // the way back stale (hang_picture). The root's own changes only: next
    // to none.
    const Window root = DefaultRootWindow(game.display);
    if (XGetWindowAttributes(game.display, root, &attributes)) {
        XSelectInput(game.display, root, attributes.your_event_mask | StructureNotifyMask);
    }
    window_manager_seen = window_manager_running(game);
    if (window_manager_seen != None) monitor_seen = find_monitor_area();
}

void follow_desktop() {
    if (window_manager_just_asked) {
        window_manager_just_asked = false;
        return;
    }
    const GameWindow game = find_game_window();
    if (game.display == nullptr) return;
    // One that came, or took over from another at once, is asked for full
    // screen and the focus.
    const Window running = window_manager_running(game);
    if (running != window_manager_seen) {
        window_manager_seen = running;
        if (running != None) be_managed(game);
    }
    // Where the window comes back after a fight; with no window manager,
    // it stays where it is.
    if (window_manager_seen != None) monitor_seen = find_monitor_area();
}

bool composited() {
    if (on_wayland()) return false;
    const GameWindow game = find_game_window();
    if (game.display == nullptr) return false;
    // A compositing manager owns this selection (EWMH).
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(game.display));
    return XGetSelectionOwner(game.display, atom(game.display, selection.c_str())) != None;
}

void make_way_for_fight(Rectangle unchanged) {
    if (on_wayland()) {
        hide_from_compositor();
        return;
    }
    // Whether a window manager runs is known as of the menu's last picture:
    // asking now would keep a tap waiting.
    withdrawn = window_manager_seen != None;
    if (!withdrawn) return;
    const GameWindow game = find_game_window();
    wait_for_pointer_buttons_up(game);
    keep_picture(game, unchanged);
    XWithdrawWindow(game.display, game.window, DefaultScreen(game.display));
    XFlush(game.display);
}

bool come_back_after_fight() {
    if (on_wayland()) {
        if (drop_fight_input()) return true;
        show_to_compositor();
        request_redraw();
        return false;
    }
    const GameWindow game = find_game_window();
    if (game.display == nullptr) return drop_fight_input();
    // The window is mapped again where it was, at once, and nothing is
    // asked of the server until it is on the screen: the window manager's
    // work to put it there would wait behind every question. The fight's
    // input is dropped then; being off the screen until then, the window got
    // none since. Whether a window manager still runs, and where the monitor
    // is now, are asked last.
    if (withdrawn) {
        start_mapping_again(game, monitor_seen);
        wait_until_on_screen(game);
    }
    const Mark end_mark = send_mark(game);
    const unsigned long end = wait_for_mark(game, end_mark);
    if (drop_fight_input()) return true;
    if (withdrawn) {
        window_manager_seen = window_manager_running(game);
        window_manager_just_asked = true;
        const MonitorArea area = find_monitor_area();
        if (!same_area(area, monitor_seen)) {
            let_go_of_picture(game);
            place_on_monitor(game, area);
            monitor_seen = area;
        }
        if (window_manager_seen != None) {
            finish_mapping_again(game, area, end);
        } else {
            // With none (any more), the window covers its monitor itself, as
            // full screen does on a bare X server; it was on the screen,
            // painted, as soon as the server mapped it. It is placed and
            // mapped again: what went to a window manager that died before
            // acting on it was lost with it.
            place_on_monitor(game, area);
            XMapRaised(game.display, game.window);
            let_go_of_picture(game);
            XFlush(game.display);
        }
    }
    withdrawn = false;
    request_redraw();
    return false;
}

void leave_screen() {
    if (on_wayland()) {
        // A surface with no buffer is no longer shown.
        wl_surface* surface = glfwGetWaylandWindow(glfwGetCurrentContext());
        if (surface == nullptr) return;
        wl_surface_attach(surface, nullptr, 0, 0);
        wl_surface_commit(surface);
        wl_display_flush(glfwGetWaylandDisplay());
        return;
    }
    const GameWindow game = find_game_window();
    if (game.display == nullptr) return;
    XWithdrawWindow(game.display, game.window, DefaultScreen(game.display));
    XFlush(game.display);
    // A window manager's frame stays on the screen until it lets the
    // window go. Tearing the graphics down meanwhile would hold up the
    // window manager and the X server, and the menu would stay in sight for
    // as long.
    if (window_manager_seen == None) return;
    wait_for_frame_gone(game, std::chrono::milliseconds(200));
    // The teardown keeps the X server busy for a few milliseconds (the
    // software renderer's shared image is let go of there): the desktop
    // first draws again what the window covered.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
