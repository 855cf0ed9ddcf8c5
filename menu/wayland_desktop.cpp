// Combat Qerovin: the Wayland backend, where no X server answers: the
// window hidden for a fight and shown again after, full screen, and the
// window's own pointer of the seat, beside GLFW's.
#include "raylib.h"
#define GLFW_INCLUDE_NONE
#define GLFW_EXPOSE_NATIVE_WAYLAND
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "menu/desktop_backend.h"
#include "menu/desktop_limits.h"
#include "menu/window_events.h"

// The Wayland backend's record of the game window.
struct WaylandDesktop {
    wl_display* display = nullptr;
    wl_surface* window = nullptr;
    // The window's own pointer: the compositor tells each of a seat's
    // pointers where the pointer entered, and GLFW 3.4 drops it.
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    // The monitor the window was full screen on before it was hidden, and
    // when it was hidden.
    GLFWmonitor* hidden_from = nullptr;
    std::chrono::steady_clock::time_point hidden_at;
    // Whether GLFW reached a compositor before the window was opened.
    bool compositor_answered = false;
};

namespace {

using Clock = std::chrono::steady_clock;

WaylandDesktop& record(Desktop& desktop) { return *desktop.wayland; }

//----------------------------------------------------------------------------
// Bounded round trips
//----------------------------------------------------------------------------
void on_sync_done(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener sync_listener = {on_sync_done};

// libwayland's round trip, with an end: handles `queue`'s events (null:
// the display's own, GLFW's) until the compositor has answered all asked
// before, or until `deadline`. False if it had not by then, or the
// connection broke. A write that meets a closed connection (EPIPE) leaves
// the compositor's last words, or the end of the connection, to be read:
// the read then sets the display's error.
bool roundtrip_until(wl_display* display, wl_event_queue* queue, Clock::time_point deadline) {
    wl_display* on_queue = display;
    if (queue != nullptr) {
        on_queue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(on_queue), queue);
    }
    bool done = false;
    wl_callback* answer = wl_display_sync(on_queue);
    wl_callback_add_listener(answer, &sync_listener, &done);
    const auto dispatch_pending = [&] {
        return queue != nullptr ? wl_display_dispatch_queue_pending(display, queue)
                                : wl_display_dispatch_pending(display);
    };
    const auto prepare_read = [&] {
        return queue != nullptr ? wl_display_prepare_read_queue(display, queue) : wl_display_prepare_read(display);
    };
    for (;;) {
        if (dispatch_pending() < 0 || done) break;
        if (prepare_read() != 0) continue;
        const Clock::duration left = deadline - Clock::now();
        if ((wl_display_flush(display) < 0 && errno != EAGAIN && errno != EPIPE) ||
            left <= Clock::duration::zero()) {
            wl_display_cancel_read(display);
            break;
        }
        pollfd connection = {wl_display_get_fd(display), POLLIN, 0};
        const int ready =
            poll(&connection, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        if (ready <= 0) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) continue;  // the deadline is looked at above
            break;
        }
        if (wl_display_read_events(display) < 0) break;
    }
    // An answer that comes later meets no listener.
    wl_callback_destroy(answer);
    if (on_queue != display) wl_proxy_wrapper_destroy(on_queue);
    return done;
}

//----------------------------------------------------------------------------
// The seat's pointer
//----------------------------------------------------------------------------
void on_enter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    const WaylandDesktop& wayland = *static_cast<WaylandDesktop*>(data);
    if (surface == wayland.window) place_pointer(wl_fixed_to_double(x), wl_fixed_to_double(y));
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
void on_capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    WaylandDesktop& wayland = *static_cast<WaylandDesktop*>(data);
    const bool has_pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (has_pointer && wayland.pointer == nullptr) {
        wayland.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(wayland.pointer, &pointer_listener, &wayland);
    } else if (!has_pointer && wayland.pointer != nullptr) {
        wl_pointer_destroy(wayland.pointer);
        wayland.pointer = nullptr;
    }
}
void on_seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener seat_listener = {on_capabilities, on_seat_name};

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    WaylandDesktop& wayland = *static_cast<WaylandDesktop*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) != 0 || wayland.seat != nullptr) return;
    wayland.seat = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5));
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {on_global, on_global_remove};

void wayland_watch_pointer(Desktop& desktop) {
    WaylandDesktop& wayland = record(desktop);
    if (wayland.display == nullptr || wayland.window == nullptr) return;
    // The seat is looked up on a queue of its own, so that no GLFW event
    // is handled meanwhile; then it joins GLFW's, so that where the pointer
    // entered is known before GLFW handles the press that follows.
    wl_event_queue* lookup = wl_display_create_queue(wayland.display);
    wl_registry* registry = wl_display_get_registry(wayland.display);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(registry), lookup);
    wl_registry_add_listener(registry, &registry_listener, &wayland);
    roundtrip_until(wayland.display, lookup, Clock::now() + COMPOSITOR_ANSWER_LIMIT);
    if (wayland.seat != nullptr) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wayland.seat), nullptr);
        wl_seat_add_listener(wayland.seat, &seat_listener, &wayland);
    }
    wl_registry_destroy(registry);
    wl_event_queue_destroy(lookup);
}

// Released (seat version 5, pointer version 3) where the compositor knows
// the request, so that it forgets them too; destroyed otherwise.
void let_go_of_pointer(WaylandDesktop& wayland) {
    if (wayland.pointer != nullptr) {
        if (wl_pointer_get_version(wayland.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
            wl_pointer_release(wayland.pointer);
        } else {
            wl_pointer_destroy(wayland.pointer);
        }
    }
    if (wayland.seat != nullptr) {
        if (wl_seat_get_version(wayland.seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(wayland.seat);
        } else {
            wl_seat_destroy(wayland.seat);
        }
    }
    wayland.pointer = nullptr;
    wayland.seat = nullptr;
}

//----------------------------------------------------------------------------
// Full screen
//----------------------------------------------------------------------------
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

// Waits for the compositor's answer to the window's asking for full
// screen, before anything is drawn: a first picture drawn at another size
// would show the window somewhere else first (KWin places it), and a still
// pointer would then be told it entered the window there.
void take_full_screen_size(const WaylandDesktop& wayland, Clock::time_point deadline) {
    if (wayland.display != nullptr) roundtrip_until(wayland.display, nullptr, deadline);
}

//----------------------------------------------------------------------------
// Where the compositor is looked for
//----------------------------------------------------------------------------
// Where libwayland looks for the compositor, as wl_display_connect does:
// a socket handed down, or WAYLAND_DISPLAY's (wayland-0 by default) in
// XDG_RUNTIME_DIR unless it is a path itself. Empty: nowhere to look.
std::string wayland_socket() {
    if (std::getenv("WAYLAND_SOCKET") != nullptr) return "the socket WAYLAND_SOCKET hands down";
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') name = "wayland-0";
    if (name[0] == '/') return name;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return "";
    return std::string(runtime) + "/" + name;
}

std::string say_no_compositor() {
    const std::string socket = wayland_socket();
    if (socket.empty()) return "no Wayland socket to look for (XDG_RUNTIME_DIR is not set)";
    return "no Wayland compositor answers at " + socket;
}

std::string name_compositor(Desktop& desktop) {
    if (desktop.wayland == nullptr || !record(desktop).compositor_answered) return "";
    return "the Wayland compositor at " + wayland_socket();
}

// libwayland writes its complaints (no XDG_RUNTIME_DIR, a protocol error)
// to standard error itself: they join raylib's log as warnings instead.
void pass_on_wayland_log(const char* format, va_list args) {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    const size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
    TraceLog(LOG_WARNING, "WAYLAND: %s", line);
}

//----------------------------------------------------------------------------
// The backend's ways
//----------------------------------------------------------------------------
void on_any_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}
const wl_registry_listener seat_lookup_listener = {on_any_global, on_global_remove};

// Whether the compositor offers no seat at all, asked on a connection of
// its own before GLFW is initialised: GLFW 3.4 asks a seat it has not
// found for its version, and crashes (weston's headless backend has
// none). A compositor that does not answer in time, or none, is left for
// GLFW to find out about.
bool compositor_has_no_seat() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    bool has_seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &seat_lookup_listener, &has_seat);
    const bool listed = roundtrip_until(display, nullptr, Clock::now() + COMPOSITOR_ANSWER_LIMIT);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return listed && !has_seat;
}

// The last resort: GLFW says at InitWindow whether a compositor answers.
bool wayland_start(Desktop& desktop) {
    desktop.wayland = new WaylandDesktop{};
    wl_log_set_handler_client(pass_on_wayland_log);
#if GLFW_VERSION_MAJOR > 3 || (GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR >= 4)
    // The window is never decorated (full screen, and born undecorated),
    // and libdecor's plugins would only write what they lack to standard
    // error as they load.
    glfwInitHint(GLFW_WAYLAND_LIBDECOR, GLFW_WAYLAND_DISABLE_LIBDECOR);
#endif
    return true;
}

const char* wayland_cannot_play(Desktop&) {
    if (compositor_has_no_seat()) return "the Wayland compositor offers no seat (no pointer, no keyboard) to play with";
    return nullptr;
}

// Mesa's software EGL takes a buffer of the window's first size as the
// context is made current, and draws the first frame into it, whatever the
// size the compositor gave the window meanwhile. The window's first size
// is the screen's, read from GLFW initialised here: raylib's InitWindow
// finds it so, and sets no hint of its own that this would miss.
void wayland_choose_first_window_size(Desktop& desktop, int& width, int& height) {
    if (!glfwInit()) return;
    record(desktop).compositor_answered = glfwGetWaylandDisplay() != nullptr;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor == nullptr ? nullptr : glfwGetVideoMode(monitor);
    if (mode == nullptr) return;
    width = mode->width;
    height = mode->height;
}

void wayland_open_window(Desktop& desktop) {
    WaylandDesktop& wayland = record(desktop);
    GLFWwindow* window = glfwGetCurrentContext();
    if (window == nullptr) return;
    wayland.display = glfwGetWaylandDisplay();
    wayland.window = glfwGetWaylandWindow(window);
    if (wayland.display == nullptr || wayland.window == nullptr) wayland = WaylandDesktop{};
}

void wayland_close(Desktop& desktop) {
    let_go_of_pointer(record(desktop));
    delete desktop.wayland;
    desktop.wayland = nullptr;
}

void wayland_make_window_full_screen(Desktop& desktop) {
    // A window that may not be resized tells a Wayland compositor that its
    // size is its only one, and mutter keeps it at that size full screen.
    SetWindowState(FLAG_WINDOW_RESIZABLE);
    ToggleFullscreen();
    take_full_screen_size(record(desktop), Clock::now() + COMPOSITOR_ANSWER_LIMIT);
}

void wayland_wait_for_input(Desktop&, Clock::time_point until) { wait_for_window_events(until); }

// GLFW's pointer and the window's own tell where each press was made.
void wayland_place_presses(Desktop&) {}

// The compositor keeps the window full screen; there is no window manager
// to come or go.
void wayland_follow_compositor(Desktop&) {}

// The compositor is handed each frame.
bool wayland_composited(Desktop&) { return false; }

// Hidden, a Wayland window has no surface on the screen, so the compositor
// has nothing to ping. GLFW hides no full-screen window: the window leaves
// full screen first, behind raylib's back, at the monitor's size, so that
// raylib keeps it for a full-screen one and nothing ever shows it smaller
// or framed. The requests go out with the poll. The compositor draws the
// window's last frame again itself: no picture is kept.
void wayland_make_way_for_fight(Desktop& desktop, const MenuPicture&) {
    WaylandDesktop& wayland = record(desktop);
    GLFWwindow* window = glfwGetCurrentContext();
    wayland.hidden_from = glfwGetWindowMonitor(window);
    if (wayland.hidden_from != nullptr) {
        const FullScreenSize size = full_screen_size(window, wayland.hidden_from);
        glfwSetWindowMonitor(window, nullptr, 0, 0, size.width, size.height, GLFW_DONT_CARE);
    }
    glfwHideWindow(window);
    glfwPollEvents();
    wayland.hidden_at = Clock::now();
}

// Shown again (and, as GLFW shows a window, asked to be focused), then
// full screen on the same monitor, within the way back's deadline.
bool wayland_come_back_after_fight(Desktop& desktop) {
    const Clock::time_point deadline = Clock::now() + WAY_BACK_LIMIT;
    if (drop_fight_input()) return true;
    WaylandDesktop& wayland = record(desktop);
    GLFWwindow* window = glfwGetCurrentContext();
    std::this_thread::sleep_until(wayland.hidden_at + SHORTEST_HIDING);
    // weston fades a hidden window out, and empties its surface's input
    // region for the fade: the same surface, shown again, would take no
    // pointer event ever after. The whole surface takes input again from
    // the commit that shows it.
    if (wayland.window != nullptr) wl_surface_set_input_region(wayland.window, nullptr);
    glfwShowWindow(window);
    if (wayland.hidden_from != nullptr) {
        GLFWmonitor* monitor = monitor_still_there(wayland.hidden_from);
        if (monitor != nullptr) {
            const FullScreenSize size = full_screen_size(window, monitor);
            glfwSetWindowMonitor(window, monitor, 0, 0, size.width, size.height, size.refresh_rate);
        }
    }
    take_full_screen_size(wayland, deadline);
    request_redraw();
    return false;
}

// A surface with no buffer is no longer shown. GLFW takes a connection
// the compositor broke for a close request of every window: the frame
// loop then ends as on Quit, and here the game learns why. GLFW may have
// met the break writing, which sets no error on the display (libwayland
// leaves it to a read): the read is made here.
void wayland_leave_screen(Desktop& desktop) {
    const WaylandDesktop& wayland = record(desktop);
    if (wayland.window == nullptr) return;
    wl_surface_attach(wayland.window, nullptr, 0, 0);
    wl_surface_commit(wayland.window);
    if (wl_display_flush(wayland.display) < 0 && errno == EPIPE) {
        roundtrip_until(wayland.display, nullptr, Clock::now() + COMPOSITOR_ANSWER_LIMIT);
    }
    if (wl_display_get_error(wayland.display) != 0) end_on_lost_display();
}

}  // namespace

const DesktopBackend wayland_backend = {
    "Wayland",
    wayland_start,
    wayland_cannot_play,
    wayland_choose_first_window_size,
    wayland_open_window,
    wayland_make_window_full_screen,
    wayland_watch_pointer,
    wayland_wait_for_input,
    wayland_place_presses,
    wayland_follow_compositor,
    wayland_composited,
    wayland_make_way_for_fight,
    wayland_come_back_after_fight,
    wayland_leave_screen,
    wayland_close,
    say_no_compositor,
    name_compositor,
    "EGL",
};
