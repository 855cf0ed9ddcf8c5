// Combat Qerovin: the platform layer's chooser, and the calls the frame
// loop makes, passed on to the backend chosen.
#include "menu/desktop.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "menu/desktop_backend.h"
#include "menu/window_events.h"
#include "raylib.h"

namespace {

// The backends in the order they are tried: the first whose window system
// answers is chosen. X11 comes first wherever an X server answers, on a
// Wayland desktop too (see menu/desktop.h); Wayland takes whatever is left,
// and GLFW then says whether a compositor answers.
const DesktopBackend* const backends[] = {&x11_backend, &wayland_backend};

// GLFW's errors that say the window system answered but has no OpenGL
// context of the kind raylib asks for: no GLX on the X server (an 8-bit
// screen, an untrusted ssh -X client), indirect GLX's old version, or no
// pixel format that fits.
bool opengl_missing(const WindowSystemError& error) {
    switch (error.code) {
        case GLFW_API_UNAVAILABLE:
        case GLFW_VERSION_UNAVAILABLE:
        case GLFW_FORMAT_UNAVAILABLE:
        case GLFW_NO_WINDOW_CONTEXT:
            return true;
        default:
            return error.description.rfind("GLX: ", 0) == 0 || error.description.rfind("EGL: ", 0) == 0;
    }
}

// GLFW's description, without the API's name the line gives already.
std::string describe(const WindowSystemError& error, const char* api) {
    const std::string prefix = std::string(api) + ": ";
    if (error.description.rfind(prefix, 0) == 0) return error.description.substr(prefix.size());
    return error.description;
}

}  // namespace

const char* choose_window_system(Desktop& desktop) {
    for (const DesktopBackend* backend : backends) {
        if (backend->start(desktop)) {
            desktop.backend = backend;
            break;
        }
    }
    TraceLog(LOG_INFO, "DESKTOP: the window speaks %s", desktop.backend->name);
    return desktop.backend->cannot_play(desktop);
}

void choose_first_window_size(Desktop& desktop, int& width, int& height) {
    desktop.backend->choose_first_window_size(desktop, width, height);
}

void open_desktop(Desktop& desktop) { desktop.backend->open_window(desktop); }

void say_why_no_window(Desktop& desktop, const WindowSystemError& error) {
    const DesktopBackend& chosen = *desktop.backend;
    const std::string reached = chosen.name_display_reached(desktop);
    std::string line;
    if (reached.empty()) {
        // Nothing answered: every window system looked for is named.
        line = "cannot open the game window: ";
        for (const DesktopBackend* backend : backends) {
            if (backend != backends[0]) line += ", and ";
            line += backend->say_not_found();
        }
    } else if (opengl_missing(error)) {
        line = reached + " offers no OpenGL the game can use (" + chosen.opengl_api + "): " +
               describe(error, chosen.opengl_api);
    } else {
        line = "cannot open the game window on " + reached;
        if (!error.description.empty()) line += ": " + error.description;
    }
    std::fprintf(stderr, "combat-qerovin: %s\n", line.c_str());
}

void close_desktop(Desktop& desktop) { desktop.backend->close(desktop); }

void make_window_full_screen(Desktop& desktop) { desktop.backend->make_window_full_screen(desktop); }

void watch_pointer(Desktop& desktop) { desktop.backend->watch_pointer(desktop); }

void wait_for_window_input(Desktop& desktop, std::chrono::steady_clock::time_point until) {
    desktop.backend->wait_for_window_input(desktop, until);
}

void place_queued_presses(Desktop& desktop) { desktop.backend->place_queued_presses(desktop); }

void follow_desktop(Desktop& desktop) { desktop.backend->follow_desktop(desktop); }

bool composited(Desktop& desktop) { return desktop.backend->composited(desktop); }

void make_way_for_fight(Desktop& desktop, const MenuPicture& menu) {
    desktop.backend->make_way_for_fight(desktop, menu);
}

bool come_back_after_fight(Desktop& desktop) { return desktop.backend->come_back_after_fight(desktop); }

void leave_screen(Desktop& desktop) { desktop.backend->leave_screen(desktop); }

void end_on_lost_display() {
    std::fflush(stdout);
    static const char line[] = "combat-qerovin: the connection to the display was lost; the game ends\n";
    const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    static_cast<void>(written);
    _exit(1);
}

bool drop_fight_input() {
    SetExitKey(KEY_NULL);
    PollInputEvents();
    drop_menu_inputs();
    const bool close_requested = WindowShouldClose();
    SetExitKey(KEY_ESCAPE);
    return close_requested;
}
