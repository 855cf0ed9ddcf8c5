// Combat Qerovin: the game's log: raylib's lines (and, through them,
// GLFW's and libwayland's) on standard error, warnings and errors only;
// COMBAT_QEROVIN_LOG=info (or debug) shows more. Standard output belongs
// to the fight.
//
// While the window opens, warnings are held back: a start that fails ends
// with one line of the game's own saying what was tried, not the
// libraries' chatter that led to it (shown as it comes when asked for).
#pragma once

#include <string>

// The last error GLFW gave, as raylib passed it on (code 0: none).
struct WindowSystemError {
    int code = 0;
    std::string description;
};

// Call first: raylib's log goes to standard error from here on, at the
// level COMBAT_QEROVIN_LOG asks for.
void start_game_log();
// Call once InitWindow returned: the warnings held back since the start
// are written if the window opened, and dropped if not.
void end_start_up_log(bool window_opened);
WindowSystemError last_window_system_error();
