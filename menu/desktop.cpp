// Combat Qerovin: the window system chosen at start; withdrawing the game
// window for a fight and mapping it again after, on GLFW's X connection,
// or hiding and showing it on Wayland; and dropping what it got meanwhile.
//
// On X11, GLFW's own ways of doing this (iconify and restore, hide and
// show) wait for a VisibilityNotify after mapping, and spin forever when it
// does not come while other events are queued, as on GNOME, which keeps an
// iconified window mapped. The requests are made here instead, and nothing
// waits on the window manager: the menu is drawn again on whatever event
// the map brings (expose, configure, focus).
#include "menu/desktop.h"

// Xlib names a type Font, as raylib does: Xlib's is renamed, and raylib's
// comes first so that Xlib's macros (None, Bool, Status...) cannot reach it.
#include "raylib.h"
#define Font XFont
#define GLFW_INCLUDE_NONE
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Font

#include <poll.h>

#include <cerrno>

#include <chrono>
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

struct GameWindow {
    Display* display = nullptr;
    Window window = None;
};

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

// The window that a window manager names in `of`'s _NET_SUPPORTING_WM_CHECK,
// or None.
Window supporting_window(Display* display, Window of, Atom check) {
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
int ignore_error(Display*, XErrorEvent*) { return 0; }

bool ask_window_manager(Display* display) {
    XSync(display, False);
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
    return running;
}

// A client message to the window manager about the game window (EWMH).
void send_to_window_manager(const GameWindow& game, Atom type, long l0, long l1, long l2) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = game.window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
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

// True when a window manager runs on the display: asked once.
bool window_manager_running() {
    static const bool running = [] {
        const GameWindow game = find_game_window();
        return game.display != nullptr && ask_window_manager(game.display);
    }();
    return running;
}

// GNOME's mutter 48 on X11 crashes on the release of a pointer button that
// was pressed on a window withdrawn since. Play acts on the press, so the
// window waits for the player to let go; a button held for seconds (or a
// pointer that never reports the release) does not hold the fight back.
void wait_for_pointer_buttons_up(const GameWindow& game) {
    constexpr unsigned buttons = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < give_up) {
        Window root, child;
        int root_x, root_y, x, y;
        unsigned mask = 0;
        XQueryPointer(game.display, game.window, &root, &child, &root_x, &root_y, &x, &y, &mask);
        if ((mask & buttons) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Waits for the event `wanted` picks, reading the connection as events
// come, for at most `limit`; false if none came.
bool wait_for_event(Display* display, XEvent& event, Bool (*wanted)(Display*, XEvent*, XPointer),
                    XPointer arg, std::chrono::milliseconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Looks through the queue, and what the connection holds already.
        if (XCheckIfEvent(display, &event, wanted, arg)) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    }
}

// Marks the end of the fight with the X server and waits for its answer.
// The server sends events in order, so once this returns every key and
// click the window got before the fight ended is queued, ready to be
// dropped by one poll. Returns the server's time of the mark, or
// CurrentTime if the server did not answer within a second.
unsigned long mark_fight_end() {
    const GameWindow game = find_game_window();
    if (game.display == nullptr) return CurrentTime;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(game.display, game.window, &attributes)) return CurrentTime;
    XSelectInput(game.display, game.window, attributes.your_event_mask | PropertyChangeMask);
    // Appending nothing to a property of our own changes nothing, yet the
    // server answers with a PropertyNotify, stamped with its time.
    const Mark mark{game.window, atom(game.display, "_COMBAT_QEROVIN_MARK")};
    XChangeProperty(game.display, game.window, mark.property, XA_INTEGER, 32, PropModeAppend,
                    nullptr, 0);
    XEvent event;
    if (!wait_for_event(game.display, event, is_mark,
                        reinterpret_cast<XPointer>(const_cast<Mark*>(&mark)),
                        std::chrono::seconds(1))) {
        return CurrentTime;
    }
    return event.xproperty.time;
}

// Maps the window again under a window manager, full screen and raised, and
// asks for it to be focused, as of `time`, the end of the fight.
void map_again(unsigned long time) {
    if (!window_manager_running()) return;
    const GameWindow game = find_game_window();
    Display* display = game.display;
    // A window manager forgets a withdrawn window's state: full screen is
    // asked for again before the map. The user time tells it that the
    // player has just acted for this window (the fight's last word), so
    // that focus-stealing prevention lets it come to the front.
    Atom fullscreen = atom(display, "_NET_WM_STATE_FULLSCREEN");
    XChangeProperty(display, game.window, atom(display, "_NET_WM_STATE"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&fullscreen), 1);
    long user_time = static_cast<long>(time);
    XChangeProperty(display, game.window, atom(display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&user_time), 1);
    XMapRaised(display, game.window);
    // Source 1: a request from the application itself.
    send_to_window_manager(game, atom(display, "_NET_ACTIVE_WINDOW"), 1, user_time, None);
    XFlush(display);
}

// Reads the queued keys and clicks and drops them, Escape included (it is
// raylib's exit key otherwise); tells whether a close request came. No
// waiting: the menu must come back at once.
bool drop_fight_input() {
    SetExitKey(KEY_NULL);
    DisableEventWaiting();
    PollInputEvents();
    drop_menu_inputs();
    const bool close_requested = WindowShouldClose();
    EnableEventWaiting();
    SetExitKey(KEY_ESCAPE);
    return close_requested;
}

// The monitor a Wayland window was full screen on before it was hidden,
// and when it was hidden.
GLFWmonitor* hidden_from = nullptr;
std::chrono::steady_clock::time_point hidden_at;
// mutter 43 animates a window out for a while after it is hidden; shown
// again meanwhile, the window is drawn but never gets the pointer again.
// A fight that ends sooner (one number typed ahead) waits out the rest.
constexpr std::chrono::milliseconds shortest_hiding{500};

// Hidden, a Wayland window has no surface on the screen, so the compositor
// has nothing to ping. GLFW hides no full-screen window: the window leaves
// full screen first, behind raylib's back, at the monitor's size, so that
// raylib keeps it for a full-screen one and nothing ever shows it smaller
// or framed. The requests go out with the poll.
void hide_from_compositor() {
    GLFWwindow* window = glfwGetCurrentContext();
    hidden_from = glfwGetWindowMonitor(window);
    if (hidden_from != nullptr) {
        const GLFWvidmode* mode = glfwGetVideoMode(hidden_from);
        glfwSetWindowMonitor(window, nullptr, 0, 0, mode->width, mode->height, GLFW_DONT_CARE);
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
        const GLFWvidmode* mode = glfwGetVideoMode(hidden_from);
        glfwSetWindowMonitor(window, hidden_from, 0, 0, mode->width, mode->height, mode->refreshRate);
    }
}

}  // namespace

void choose_window_system() {
#ifdef QEROVIN_GLFW_PLATFORMS
    if (!glfwPlatformSupported(GLFW_PLATFORM_X11)) return;
    // GLFW would take Wayland wherever a compositor answers. The X server
    // is asked first: with none (or a display that does not answer), GLFW
    // picks.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    XCloseDisplay(display);
    glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
#endif
}

void make_window_full_screen() {
    // A window that may not be resized tells a Wayland compositor that its
    // size is its only one, and mutter keeps it at that size full screen.
    if (on_wayland()) SetWindowState(FLAG_WINDOW_RESIZABLE);
    ToggleFullscreen();
}

void make_way_for_fight() {
    if (on_wayland()) {
        hide_from_compositor();
        return;
    }
    if (!window_manager_running()) return;
    const GameWindow game = find_game_window();
    wait_for_pointer_buttons_up(game);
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
    const unsigned long end = mark_fight_end();
    if (drop_fight_input()) return true;
    map_again(end);
    request_redraw();
    return false;
}
