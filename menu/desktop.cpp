// Combat Qerovin: the platform layer's chooser, and the calls the frame
// loop makes, passed on to the backend chosen.
#include "menu/desktop.h"

#include <unistd.h>

#include <cstdio>

#include "menu/desktop_backend.h"
#include "menu/window_events.h"
#include "raylib.h"

namespace {

// The backends in the order they are tried: the first whose window system
// answers is chosen. X11 comes first wherever an X server answers, on a
// Wayland desktop too (see menu/desktop.h); Wayland takes whatever is left,
// and GLFW then says whether a compositor answers.
const DesktopBackend* const backends[] = {&x11_backend, &wayland_backend};

}  // namespace

const char* choose_window_system(Desktop& desktop) {
    for (const DesktopBackend* backend : backends) {
        if (backend->answers()) {
            desktop.backend = backend;
            break;
        }
    }
    TraceLog(LOG_INFO, "DESKTOP: the window speaks %s", desktop.backend->name);
    return desktop.backend->start(desktop);
}

void choose_first_window_size(Desktop& desktop, int& width, int& height) {
    desktop.backend->choose_first_window_size(desktop, width, height);
}

void open_desktop(Desktop& desktop) { desktop.backend->open_window(desktop); }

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
