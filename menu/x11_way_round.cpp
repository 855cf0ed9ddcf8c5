// Combat Qerovin: the X11 backend's way round a fight: withdrawing the
// game window for it and mapping it again after, on GLFW's X connection,
// full screen and focused as of the player's last word; and the backend's
// table.
//
// GLFW's own ways of doing this (iconify and restore, hide and show) wait
// for a VisibilityNotify after mapping, and spin forever when it does not
// come while other events are queued, as on GNOME, which keeps an
// iconified window mapped. The requests are made here instead, and the
// whole way back is bounded by one deadline (WAY_BACK_LIMIT); the menu is
// drawn again on whatever event the map brings (expose, configure, focus).
#include "menu/x11_desktop.h"

#define Font XFont
#define GLFW_INCLUDE_NONE
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#undef Font
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "menu/desktop_backend.h"

namespace {

// GLFW 3.4 and later may speak Wayland; 3.3 speaks X11 only.
#if GLFW_VERSION_MAJOR > 3 || (GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR >= 4)
#define QEROVIN_GLFW_PLATFORMS 1
#endif

X11Desktop& record(Desktop& desktop) { return *desktop.x11; }

//----------------------------------------------------------------------------
// The connection
//----------------------------------------------------------------------------
// The X server has gone: the player gets the game's own line instead of
// Xlib's.
int leave_on_lost_display(Display*) { end_on_lost_display(); }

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


// The display XOpenDisplay looks for: DISPLAY's.
std::string x_display_name() { return XDisplayName(nullptr); }

std::string say_no_x_server() {
#ifdef QEROVIN_GLFW_PLATFORMS
    if (!glfwPlatformSupported(GLFW_PLATFORM_X11)) return "the game's GLFW speaks no X11";
#endif
    const std::string name = x_display_name();
    if (name.empty()) return "DISPLAY is not set";
    return "no X server answers at " + name;
}

// Chosen, the backend has found its X server.
std::string name_x_display(Desktop&) { return "the display " + x_display_name(); }

// GLFW would take Wayland wherever a compositor answers. The X server is
// asked first: with none (or a display that does not answer), the Wayland
// backend is chosen. GLFW 3.3 speaks X11 alone, and says so at InitWindow.
bool x11_start(Desktop& desktop) {
#ifdef QEROVIN_GLFW_PLATFORMS
    if (!glfwPlatformSupported(GLFW_PLATFORM_X11)) return false;
#endif
    Display* asked = XOpenDisplay(nullptr);
#ifdef QEROVIN_GLFW_PLATFORMS
    if (asked == nullptr) return false;
#endif
    desktop.x11 = new X11Desktop{};
    desktop.x11->asked = asked;
    XSetIOErrorHandler(leave_on_lost_display);
    std::signal(SIGPIPE, on_broken_pipe);
#ifdef QEROVIN_GLFW_PLATFORMS
    glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
#endif
    return true;
}

// The connection that asked whether an X server answers, once GLFW has its
// own or gave up.
void close_asked(X11Desktop& x11) {
    if (x11.asked != nullptr) XCloseDisplay(x11.asked);
    x11.asked = nullptr;
}

// An X server that answers has all the game needs, or InitWindow says what
// it lacks.
const char* x11_cannot_play(Desktop&) { return nullptr; }

void x11_keep_first_window_size(Desktop&, int&, int&) {}

// The root's size, as the server has it now; 0 x 0 if it could not say.
ScreenSize ask_screen_size(const X11Desktop& x11) {
    Window root = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(x11.display, x11.root, &root, &x, &y, &width, &height, &border, &depth) == 0) return {};
    return {static_cast<int>(width), static_cast<int>(height)};
}

// The window raylib opened: GLFW's only window, whose context is current.
void x11_open_window(Desktop& desktop) {
    X11Desktop& x11 = record(desktop);
    close_asked(x11);
    GLFWwindow* window = glfwGetCurrentContext();
    Display* display = window != nullptr ? glfwGetX11Display() : nullptr;
    const Window own = display != nullptr ? glfwGetX11Window(window) : None;
    if (own == None) return;
    x11.display = display;
    x11.window = own;
    x11.root = DefaultRootWindow(display);
    intern_atoms(x11);
    x11.screen = ask_screen_size(x11);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, own, &attributes) && attributes.visual != nullptr) {
        x11.depth = attributes.depth;
        x11.red_mask = attributes.visual->red_mask;
        x11.green_mask = attributes.visual->green_mask;
        x11.blue_mask = attributes.visual->blue_mask;
    }
}

void x11_close(Desktop& desktop) {
    close_asked(*desktop.x11);
    if (desktop.x11->display != nullptr) free_picture(*desktop.x11);
    delete desktop.x11;
    desktop.x11 = nullptr;
}

//----------------------------------------------------------------------------
// The monitor
//----------------------------------------------------------------------------
// Looked up as the menu is drawn, and once for each way back: each question
// of a monitor costs two round trips to the server, which a window manager
// at work would wait behind.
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

// The window's monitor on a screen of `screen`'s size. GLFW's list of
// monitors hears of a change only as it polls, after the root's news: a
// monitor that does not lie on the screen (gone, or not placed anew yet)
// is taken to be the whole screen.
MonitorArea find_monitor_on_screen(const ScreenSize& screen) {
    // With one monitor the screen is its monitor. Growing, xrandr makes the
    // screen bigger before the monitor's mode, and that second step tells
    // the root nothing: the monitor asked in between is the old one.
    int monitors = 0;
    glfwGetMonitors(&monitors);
    if (monitors <= 1) return {0, 0, screen.width, screen.height};
    const MonitorArea area = find_monitor_area();
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 || area.x + area.width > screen.width ||
        area.y + area.height > screen.height) {
        return {0, 0, screen.width, screen.height};
    }
    return area;
}

bool same_area(const MonitorArea& a, const MonitorArea& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Places the window over the whole of its monitor (a monitor that could
// not be looked up is none: a window of no size is an error).
void place_on_monitor(const X11Desktop& x11, const MonitorArea& area) {
    if (area.width <= 0 || area.height <= 0) return;
    XMoveResizeWindow(x11.display, x11.window, area.x, area.y, static_cast<unsigned>(area.width),
                      static_cast<unsigned>(area.height));
}

//----------------------------------------------------------------------------
// Waits on the window's state
//----------------------------------------------------------------------------
bool viewable(const X11Desktop& x11) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(x11.display, x11.window, &attributes) && attributes.map_state == IsViewable;
}

// Managed, on the screen, at its monitor's size: where the window manager
// put it full screen. A picture drawn any sooner would be lost, or drawn at
// another size, and a request made sooner may find a window manager still
// at its work (WM_STATE Normal says it is done, ICCCM 4.1.3.1).
bool shown_full_screen(const X11Desktop& x11, const MonitorArea& area) {
    XWindowAttributes attributes;
    return read_wm_state(x11) == NormalState && XGetWindowAttributes(x11.display, x11.window, &attributes) &&
           attributes.map_state == IsViewable && attributes.width == area.width &&
           attributes.height == area.height;
}

// At its monitor's place as well as its size, and among the windows the
// window manager lists, where it keeps a list (EWMH).
bool fully_full_screen(const X11Desktop& x11, const MonitorArea& area) {
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(x11.display, x11.window, x11.root, 0, 0, &x, &y, &child) || x != area.x ||
        y != area.y) {
        return false;
    }
    // A window manager that keeps no list lists nothing.
    const bool listed = list_holds(x11.display, x11.root, x11.atoms.net_client_list, XA_WINDOW, x11.window, true);
    return listed && shown_full_screen(x11, area);
}

// Waits, until `deadline`, for `done()`. It is asked on each Expose (the
// window is on the screen), every QUEUE_LOOK_INTERVAL, and at first if
// `ask_at_first`: not on every event the window manager's work brings,
// which would hold that work up behind the questions.
template <typename Done>
bool wait_asking_on_exposures(const X11Desktop& x11, Clock::time_point deadline, bool ask_at_first, Done done) {
    Clock::time_point next_look = Clock::now();
    if (!ask_at_first) next_look += QUEUE_LOOK_INTERVAL;
    return wait_until(x11, deadline, [&] {
        const bool exposed = read_queue(x11).exposed;
        const Clock::time_point now = Clock::now();
        if (!exposed && now < next_look) return false;
        next_look = now + QUEUE_LOOK_INTERVAL;
        return done();
    });
}

bool glfw_buttons_up() {
    GLFWwindow* window = glfwGetCurrentContext();
    for (int button = GLFW_MOUSE_BUTTON_1; button <= GLFW_MOUSE_BUTTON_5; ++button) {
        if (glfwGetMouseButton(window, button) == GLFW_PRESS) return false;
    }
    return true;
}

bool pointer_buttons_up(const X11Desktop& x11) {
    if (read_queue(x11).last_button_released) return true;
    Window root, child;
    int root_x, root_y, x, y;
    unsigned mask = 0;
    XQueryPointer(x11.display, x11.window, &root, &child, &root_x, &root_y, &x, &y, &mask);
    return (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) == 0;
}

// GNOME's mutter 48 on X11 crashes on the release of a pointer button that
// was pressed on a window withdrawn since. Play acts on the press, so the
// window waits for the player to let go: for the release, which the press
// sends to this window.
void wait_for_pointer_buttons_up(const X11Desktop& x11) {
    // A tap's release has come with its press, and GLFW has seen it.
    if (glfw_buttons_up()) return;
    wait_until(x11, Clock::now() + BUTTON_RELEASE_LIMIT, [&] { return pointer_buttons_up(x11); });
}

//----------------------------------------------------------------------------
// Marks
//----------------------------------------------------------------------------
// Marks this moment with the X server. The server sends events in order,
// so once its answer has come every key and click the window got before the
// mark (the end of the fight) is queued, ready to be dropped by one poll.
// Appending nothing to a property of the game's own changes nothing, yet
// the server answers with a PropertyNotify, stamped with its time; the
// window hears of its own property changes (make_window_full_screen).
void send_mark(X11Desktop& x11) {
    x11.mark_request = NextRequest(x11.display);
    XChangeProperty(x11.display, x11.window, x11.atoms.mark, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XFlush(x11.display);
}

// The answer's time, or CurrentTime if it did not come by `deadline`.
Time wait_for_mark(const X11Desktop& x11, Clock::time_point deadline) {
    Time time = CurrentTime;
    wait_until(x11, deadline, [&] {
        const QueueNews news = read_queue(x11);
        time = news.mark_time;
        return news.mark_answered;
    });
    return time;
}

Time mark_with_server(X11Desktop& x11, Clock::time_point deadline) {
    send_mark(x11);
    return wait_for_mark(x11, deadline);
}

//----------------------------------------------------------------------------
// Asking the window manager
//----------------------------------------------------------------------------
// Asks the window manager, for a mapped window, for full screen and for
// the focus, as of `time`, the player's last word (EWMH). The user time
// tells it that the player has just acted for this window, so that
// focus-stealing prevention lets it come to the front.
void ask_full_screen_and_focus(const X11Desktop& x11, Time time) {
    const long user_time = static_cast<long>(time);
    set_item(x11.display, x11.window, x11.atoms.net_wm_user_time, XA_CARDINAL, user_time);
    // Action 1: add; one property, no second; source 1: a request from
    // the application itself.
    send_to_window_manager(x11, x11.atoms.net_wm_state, 1, static_cast<long>(x11.atoms.net_wm_state_fullscreen), 0, 1);
    // Source 1, the time, no window of ours active.
    send_to_window_manager(x11, x11.atoms.net_active_window, 1, user_time, None, 0);
    XFlush(x11.display);
}

// Whether a window manager may manage the window (override-redirect, ICCCM).
void let_window_manager_manage(const X11Desktop& x11, bool may) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = may ? False : True;
    XChangeWindowAttributes(x11.display, x11.window, CWOverrideRedirect, &attributes);
}

// Maps the withdrawn window again under a window manager, full screen and
// raised, with its picture as its background.
void start_mapping_again(X11Desktop& x11, const MonitorArea& area, Clock::time_point deadline) {
    // Only once the window manager has let it go (ICCCM 4.1.4): one that
    // is still at it would undo, after the map, the state asked for before
    // it.
    wait_until(x11, deadline, [&] { return window_manager_let_go(x11); });
    // A window manager forgets a withdrawn window's state: full screen is
    // asked for in the property before the map, and again once the window
    // is managed.
    set_item(x11.display, x11.window, x11.atoms.net_wm_state, XA_ATOM,
             static_cast<long>(x11.atoms.net_wm_state_fullscreen));
    // The window manager gave the window back its size from before full
    // screen when it let it go; it comes back at full size already.
    place_on_monitor(x11, area);
    hang_picture(x11, area);
    x11.map_request = NextRequest(x11.display);
    XMapRaised(x11.display, x11.window);
    XFlush(x11.display);
}

// With no window manager (any more), the window covers its monitor itself,
// as full screen does on a bare X server; it is on the screen, painted, as
// soon as the server maps it. It is placed and mapped again: what went to a
// window manager that died before acting on it was lost with it.
void cover_monitor(X11Desktop& x11, const MonitorArea& area) {
    place_on_monitor(x11, area);
    XMapRaised(x11.display, x11.window);
    drop_picture(x11);
    XFlush(x11.display);
}

// The window takes the keyboard itself, as of `time`, the player's last
// word (ICCCM 4.1.7), noting from which window, which gets it back as the
// window makes way for the next fight.
void take_focus(X11Desktop& x11, Time time) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x11.display, &focus, &revert);
    if (focus != x11.window) x11.focus_taken_from = focus;
    // Refused (BadMatch) while the window is not viewable yet.
    XErrorHandler previous = XSetErrorHandler(ignore_error);
    XSetInputFocus(x11.display, x11.window, RevertToParent, time);
    XSync(x11.display, False);
    XSetErrorHandler(previous);
}

// Gives the keyboard back to the window it was taken from, if that is still
// on the screen and the window still has it: with no window manager that
// focuses windows as they come and go, nobody else would.
void give_focus_back(X11Desktop& x11) {
    const Window back = x11.focus_taken_from;
    x11.focus_taken_from = None;
    if (back == None || back == PointerRoot) return;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x11.display, &focus, &revert);
    if (focus != x11.window) return;
    // The window may be gone any moment.
    XErrorHandler previous = XSetErrorHandler(ignore_error);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x11.display, back, &attributes) && attributes.map_state == IsViewable) {
        XSetInputFocus(x11.display, back, RevertToPointerRoot, CurrentTime);
    }
    XSync(x11.display, False);
    XSetErrorHandler(previous);
}

// Past the deadline, with the window still off the screen: the window
// manager does not answer (it hangs, or holds the server). The window then
// maps itself, where no window manager may redirect it, covering the
// monitor (or the frame it is still in), and takes the focus, as of the
// player's last word, until the next fight gives the window manager
// another chance.
void carry_on_alone(X11Desktop& x11, const MonitorArea& area, Time time) {
    TraceLog(LOG_INFO, "DESKTOP: the window manager has not shown the window in time: it shows itself");
    let_window_manager_manage(x11, false);
    if (parent_of(x11.display, x11.window) == x11.root) {
        // A border a window manager gave it would shift it off its monitor.
        XSetWindowBorderWidth(x11.display, x11.window, 0);
        place_on_monitor(x11, area);
    } else if (area.width > 0 && area.height > 0) {
        XMoveResizeWindow(x11.display, x11.window, 0, 0, static_cast<unsigned>(area.width),
                          static_cast<unsigned>(area.height));
    }
    XMapRaised(x11.display, x11.window);
    drop_picture(x11);
    take_focus(x11, time);
    XFlush(x11.display);
    x11.on_its_own = true;
}

// Once the window manager has the window mapped again, asks for it to be
// focused, as of `time`, the player's last word; `placed`: the window
// manager has said where it put the window already. False if, at the
// deadline, the window is still off the screen, or on it but not taken in
// by the window manager, nothing asked.
bool finish_mapping_again(X11Desktop& x11, const MonitorArea& area, Time time, Clock::time_point deadline,
                          bool placed) {
    // A window manager may still place the window after it says Normal
    // (awesome moves it into its work area then): the window is judged
    // once the window manager has also said where it is, as each one that
    // frames it says when it takes it in (ICCCM 4.1.5).
    bool shown = false;
    wait_asking_on_exposures(x11, deadline, true, [&] {
        placed = placed || read_queue(x11).placed;
        shown = shown_full_screen(x11, area);
        return shown && placed;
    });
    // A window manager stopped during the fight may meet the map asked of
    // it then only once it goes on, after this way back's map: it takes
    // the window in and lets it go again, on the screen and lost to it.
    if (!shown && (!viewable(x11) || read_wm_state(x11) != NormalState)) return false;
    // A window manager that took full screen from the property as it
    // managed the window may not do all it does for a window put full
    // screen: awesome's default configuration still places it as any
    // other, into its work area under its panel; i3 leaves it off its list
    // of the windows it manages. Asked to leave full screen and come back
    // to it, each does it all.
    if (shown && !fully_full_screen(x11, area)) {
        send_to_window_manager(x11, x11.atoms.net_wm_state, 0, static_cast<long>(x11.atoms.net_wm_state_fullscreen), 0, 1);
        send_to_window_manager(x11, x11.atoms.net_wm_state, 1, static_cast<long>(x11.atoms.net_wm_state_fullscreen), 0, 1);
        XFlush(x11.display);
        wait_asking_on_exposures(x11, deadline, true, [&] { return fully_full_screen(x11, area); });
    }
    drop_picture(x11);
    // GLFW is told of the full size before the first picture is drawn.
    glfwPollEvents();
    ask_full_screen_and_focus(x11, time);
    return true;
}

// A window manager that came after the window manages it as it finds it:
// full screen and the focus are asked for again. But GLFW put the window
// full screen with no window manager by making it one that no window
// manager may manage (override-redirect); that is taken back, and it is
// mapped again to be managed. False if the window manager did not show it
// by the deadline.
bool be_managed(X11Desktop& x11) {
    const Clock::time_point deadline = Clock::now() + WAY_BACK_LIMIT;
    XWindowAttributes attributes;
    const bool on_its_own = XGetWindowAttributes(x11.display, x11.window, &attributes) && attributes.override_redirect;
    // One that offers no full screen leaves the window covering its
    // monitor itself; it takes the keyboard itself.
    if (!x11.window_manager.full_screen) {
        // GLFW makes a window that a window manager manages already one
        // that none may manage: the one that does is told to let it go,
        // or it would place it among its own at its next layout.
        const bool managed = !on_its_own || read_wm_state(x11) != WithdrawnState;
        if (managed) {
            XWithdrawWindow(x11.display, x11.window, DefaultScreen(x11.display));
            XFlush(x11.display);
            wait_until(x11, deadline, [&] { return window_manager_let_go(x11); });
        }
        // Marked once it has let go: letting the window go, it gave the
        // keyboard to one of its own (xmonad does), as of a later time
        // than any mark made before, and the server takes no older focus.
        const Time time = mark_with_server(x11, deadline);
        if (managed) {
            carry_on_alone(x11, find_monitor_area(), time);
            x11.on_its_own = false;
        } else {
            take_focus(x11, time);
            XFlush(x11.display);
        }
        return true;
    }
    if (!on_its_own) {
        ask_full_screen_and_focus(x11, mark_with_server(x11, deadline));
        return true;
    }
    let_window_manager_manage(x11, true);
    XUnmapWindow(x11.display, x11.window);
    const Time time = mark_with_server(x11, deadline);
    const MonitorArea area = find_monitor_area();
    start_mapping_again(x11, area, deadline);
    if (finish_mapping_again(x11, area, time, deadline, false)) return true;
    carry_on_alone(x11, area, time);
    return false;
}

// Waits, until `deadline`, for the window manager to take the withdrawn
// window's frame off the screen.
void wait_for_frame_gone(X11Desktop& x11, Clock::time_point deadline) {
    // The frame is the window manager's, and may be gone any moment.
    XErrorHandler previous = XSetErrorHandler(ignore_error);
    x11.leaving_frame = find_frame(x11);
    if (x11.leaving_frame != None) {
        // Told of its unmapping from now on; then asked whether it is
        // unmapped already.
        XSelectInput(x11.display, x11.leaving_frame, StructureNotifyMask);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x11.display, x11.leaving_frame, &attributes) &&
            attributes.map_state != IsUnmapped) {
            wait_until(x11, deadline, [&] { return read_queue(x11).frame_gone; });
        }
    }
    x11.leaving_frame = None;
    XSetErrorHandler(previous);
}

//----------------------------------------------------------------------------
// The backend's ways
//----------------------------------------------------------------------------
void x11_make_window_full_screen(Desktop& desktop) {
    ToggleFullscreen();
    X11Desktop& x11 = record(desktop);
    if (x11.display == nullptr) return;
    // GLFW asks a compositor to let a full-screen window bypass it; a still
    // menu gains nothing by it, and KDE's, switching back, may leave the
    // desktop black. 2: do not bypass (EWMH).
    set_item(x11.display, x11.window, x11.atoms.net_wm_bypass_compositor, XA_CARDINAL, 2);
    // The marks, and the waits on the window manager's WM_STATE, hear of
    // the window's property changes. GLFW asks for them too, but for its
    // own ends.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x11.display, x11.window, &attributes)) {
        XSelectInput(x11.display, x11.window, attributes.your_event_mask | PropertyChangeMask);
    }
    // A screen that changes size during a fight makes the kept picture
    // stale (hang_picture). The root's own changes only: next to none.
    if (XGetWindowAttributes(x11.display, x11.root, &attributes)) {
        XSelectInput(x11.display, x11.root, attributes.your_event_mask | StructureNotifyMask);
    }
    x11.window_manager = find_window_manager(x11);
    if (!x11.window_manager.running) return;
    if (!x11.window_manager.full_screen) be_managed(x11);
    x11.monitor = find_monitor_area();
}

void x11_follow_desktop(Desktop& desktop) {
    X11Desktop& x11 = record(desktop);
    if (x11.window_manager_just_asked) {
        x11.window_manager_just_asked = false;
        return;
    }
    if (x11.display == nullptr) return;
    // One that came, or took over from another at once, is asked for full
    // screen and the focus.
    WindowManager running = find_window_manager(x11);
    // One that has just come may not have named itself yet (openbox takes
    // the selection first): what it offers is judged once it has, or
    // once it is clear that it does not.
    if (running.running && running.check == None && !same_window_manager(running, x11.window_manager)) {
        wait_until(x11, Clock::now() + WAY_BACK_LIMIT, [&] {
            running = find_window_manager(x11);
            return !running.running || running.check != None;
        });
    }
    if (!same_window_manager(running, x11.window_manager)) {
        x11.window_manager = running;
        // One that has just come may throw away what came while it started
        // (openbox drops a map request then): the next look asks once more.
        if (running.running && !be_managed(x11) && !same_window_manager(x11.refused_by, running)) {
            x11.refused_by = running;
            x11.window_manager.running = false;
        }
    }
    // Where the window comes back after a fight; with no window manager,
    // it stays where it is.
    if (x11.window_manager.running) x11.monitor = find_monitor_area();
}

// A compositing manager owns this selection (EWMH).
bool x11_composited(Desktop& desktop) {
    const X11Desktop& x11 = record(desktop);
    return x11.display != nullptr && XGetSelectionOwner(x11.display, x11.atoms.net_wm_cm) != None;
}

void x11_make_way_for_fight(Desktop& desktop, const MenuPicture& menu) {
    X11Desktop& x11 = record(desktop);
    // Whether a window manager runs is known as of the menu's last picture:
    // asking now would keep a tap waiting.
    x11.withdrawn = x11.display != nullptr && x11.window_manager.running;
    if (!x11.withdrawn) return;
    wait_for_pointer_buttons_up(x11);
    if (menu.same_after) keep_picture(x11, menu);
    give_focus_back(x11);
    XWithdrawWindow(x11.display, x11.window, DefaultScreen(x11.display));
    XFlush(x11.display);
}

bool x11_come_back_after_fight(Desktop& desktop) {
    X11Desktop& x11 = record(desktop);
    if (x11.display == nullptr) return drop_fight_input();
    const Clock::time_point deadline = Clock::now() + WAY_BACK_LIMIT;
    // The fight's end is marked with the server at once; its answer is
    // read once the window is back. The window is mapped again where it
    // was, and nothing is asked of the server until it is on the screen:
    // the window manager's work to put it there would wait behind every
    // question. The fight's input is dropped then; being off the screen
    // until then, the window got none since. Whether a window manager still
    // runs, and where the monitor is now, are asked last.
    send_mark(x11);
    if (x11.withdrawn) {
        // The window manager gets another chance to manage it. It stayed
        // one no window manager may manage until now: a window manager that
        // was stopped meets the map asked of it last time only now, and
        // must pass it by.
        if (x11.on_its_own) {
            let_window_manager_manage(x11, x11.window_manager.full_screen);
            x11.on_its_own = false;
        }
        start_mapping_again(x11, x11.monitor, deadline);
        wait_asking_on_exposures(x11, deadline, false, [&] { return viewable(x11); });
    }
    const Time end = wait_for_mark(x11, deadline);
    // One look at the queue before the poll that drops the fight's input
    // with the rest of it: on a bare server a screen that changed size
    // meanwhile is followed now, so that the poll hands GLFW the window's
    // new size; what the window manager said of the window's place is kept.
    const QueueNews before_drop = read_queue(x11);
    if (!x11.withdrawn) follow_screen_size(x11);
    const bool placed = x11.withdrawn && before_drop.placed;
    if (drop_fight_input()) return true;
    if (x11.withdrawn) {
        x11.window_manager = find_window_manager(x11);
        x11.window_manager_just_asked = true;
        const MonitorArea area = find_monitor_area();
        if (!same_area(area, x11.monitor)) {
            drop_picture(x11);
            place_on_monitor(x11, area);
            x11.monitor = area;
        }
        if (x11.window_manager.running && !x11.window_manager.full_screen) {
            // It passed the map by: the window covers its monitor itself.
            drop_picture(x11);
            glfwPollEvents();
            take_focus(x11, end);
            XFlush(x11.display);
        } else if (x11.window_manager.running) {
            if (!finish_mapping_again(x11, area, end, deadline, placed)) carry_on_alone(x11, area, end);
        } else {
            cover_monitor(x11, area);
        }
    }
    x11.withdrawn = false;
    request_redraw();
    return false;
}

void x11_leave_screen(Desktop& desktop) {
    X11Desktop& x11 = record(desktop);
    if (x11.display == nullptr) return;
    XWithdrawWindow(x11.display, x11.window, DefaultScreen(x11.display));
    XFlush(x11.display);
    // A window manager's frame stays on the screen until it lets the
    // window go. Tearing the graphics down meanwhile would hold up the
    // window manager and the X server, and the menu would stay in sight for
    // as long.
    if (!x11.window_manager.running) return;
    wait_for_frame_gone(x11, Clock::now() + FRAME_GONE_LIMIT);
    // The teardown keeps the X server busy for a few milliseconds (the
    // software renderer's shared image is let go of there): the desktop
    // first draws again what the window covered.
    std::this_thread::sleep_for(DESKTOP_REDRAW_PAUSE);
}

}  // namespace

void follow_screen_size(X11Desktop& x11) {
    // A window manager places the windows it manages itself; one that puts
    // no window full screen leaves the window covering its monitor itself.
    if (x11.window_manager.running && x11.window_manager.full_screen) return;
    const ScreenSize screen = ask_screen_size(x11);
    if (screen.width <= 0 || (screen.width == x11.screen.width && screen.height == x11.screen.height)) return;
    x11.screen = screen;
    place_on_monitor(x11, find_monitor_on_screen(screen));
    // GLFW hears of the window's new size in the poll that follows.
    XSync(x11.display, False);
}

const DesktopBackend x11_backend = {
    "X11",
    x11_start,
    x11_cannot_play,
    x11_keep_first_window_size,
    x11_open_window,
    x11_make_window_full_screen,
    x11_watch_pointer,
    x11_wait_for_input,
    x11_place_presses,
    x11_follow_desktop,
    x11_composited,
    x11_make_way_for_fight,
    x11_come_back_after_fight,
    x11_leave_screen,
    x11_close,
    say_no_x_server,
    name_x_display,
    "GLX",
};
