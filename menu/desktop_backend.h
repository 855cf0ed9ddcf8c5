// Combat Qerovin: what a window system's backend gives the platform layer:
// one table of its ways, each backend in files of its own (x11_*.cpp,
// wayland_desktop.cpp). menu/desktop.cpp chooses one at start and calls
// through its table; nothing outside the platform layer sees this.
#pragma once

#include <chrono>
#include <string>

#include "menu/desktop.h"

struct DesktopBackend {
    const char* name;
    // Before InitWindow, in the chooser's order (menu/desktop.cpp): makes
    // the backend's record if its window system can be reached; false, and
    // no record, if not.
    bool (*start)(Desktop& desktop);
    // Once chosen: what keeps the game from being played there, or null.
    const char* (*cannot_play)(Desktop& desktop);
    void (*choose_first_window_size)(Desktop& desktop, int& width, int& height);
    // After InitWindow: finds the window raylib opened.
    void (*open_window)(Desktop& desktop);
    void (*make_window_full_screen)(Desktop& desktop);
    void (*watch_pointer)(Desktop& desktop);
    void (*wait_for_window_input)(Desktop& desktop, std::chrono::steady_clock::time_point until);
    void (*place_queued_presses)(Desktop& desktop);
    void (*follow_desktop)(Desktop& desktop);
    bool (*composited)(Desktop& desktop);
    void (*make_way_for_fight)(Desktop& desktop, const MenuPicture& menu);
    bool (*come_back_after_fight)(Desktop& desktop);
    void (*leave_screen)(Desktop& desktop);
    // Lets go of all the backend made, and of its record.
    void (*close)(Desktop& desktop);
    // For the player's line when no window opens (menu/desktop.cpp): what
    // was looked for and not found ("no X server answers at :199"); and,
    // once the window system answered, the display it answered on ("the
    // display :99"), empty if it never did, and the API its OpenGL comes
    // through.
    std::string (*say_not_found)();
    std::string (*name_display_reached)(Desktop& desktop);
    const char* opengl_api;
};

extern const DesktopBackend x11_backend;
extern const DesktopBackend wayland_backend;

// Shared by the backends, in menu/desktop.cpp.

// Reads the keys and clicks queued since the fight began and drops them,
// Escape included (it is raylib's exit key otherwise); tells whether a
// close request came. No waiting: the menu must come back at once.
bool drop_fight_input();

// The window system's connection is gone (its server or compositor ended,
// or the session did): nothing can be drawn or played any more. Says so in
// a line of the game's own and exits with status 1, at once: what the
// fight wrote is out already, and nothing else is worth tearing down.
[[noreturn]] void end_on_lost_display();
