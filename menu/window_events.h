// Combat Qerovin: what reached the menu window, as the window got it.
//
// raylib tells a press from the button's state before and after a poll, so
// a press and its release within one poll (a tap) would be lost, and it
// says nothing of exposes. The window's GLFW callbacks are chained here,
// raylib's own still called first, to keep every press where it was made,
// every key with its modifiers, and whether the picture needs drawing
// again. Only GLFW's public calls are used, so it works on X11 and on
// Wayland alike. A press is placed where the window system said it was
// made, or else where the pointer was last seen moving or entering; a
// moving pointer is never a reason to draw.
#pragma once

#include <chrono>
#include <vector>

//----------------------------------------------------------------------------
// Types
//----------------------------------------------------------------------------
enum MenuInputKind { MENU_INPUT_PRESS, MENU_INPUT_KEY };

// A press of the left button, or a key pressed, in the order they came.
struct MenuInput {
    MenuInputKind kind = MENU_INPUT_PRESS;
    float x = 0, y = 0;     // a press: where, in the window
    bool unplaced = false;  // a press: not placed yet (take_menu_inputs places it)
    int key = 0;            // a key: GLFW's key code, which is raylib's too
    bool shift = false;     // a key: Shift held with it
};

// A compositor may never show the last of frames drawn in quick
// succession: mutter on X11 reads a window's picture on one X connection
// and clears the window's damage on another, and a frame that lands in
// between is lost. The menu, drawn only when it changes, would then stay
// black (its first frames) or stale until the next change. So, where a
// compositor shows the window (menu/desktop.h), the last of such frames is
// drawn once more, once no other came for a while.
constexpr std::chrono::milliseconds FRAME_REPEAT_AFTER{200};

struct FrameRepeat {
    std::chrono::steady_clock::time_point last_frame{};
    // The last frame came within FRAME_REPEAT_AFTER of the one before, and
    // is due again FRAME_REPEAT_AFTER after it.
    bool pending = false;
};

//----------------------------------------------------------------------------
// Functions
//----------------------------------------------------------------------------
// Chains the callbacks to the window's; call once, after InitWindow.
void watch_window_events();

// The presses and keys since the last call, oldest first.
std::vector<MenuInput> take_menu_inputs();
// Forgets them; call right after a poll.
void drop_menu_inputs();

// Where the pointer is in the window, when something other than GLFW's
// callbacks told (menu/desktop.h): the next press is placed there.
void place_pointer(double x, double y);

// Where the presses queued for the window, not yet passed on by GLFW, were
// made, oldest first, as the window system tells (menu/desktop.h): GLFW
// says nothing of where a press was. They replace the places told before.
struct PressPlace {
    double x = 0, y = 0;
};
void place_coming_presses(const std::vector<PressPlace>& places);
// For a window that follows no motion (menu/desktop.h): a press beyond the
// places told is placed where GLFW finds the pointer as the menu takes it.
void ask_where_unplaced_presses_are();

// True once since the picture may have changed: an expose, a move or a
// resize, a change of focus or of iconified state, or a request_redraw.
bool take_redraw();
void request_redraw();

// Call as each frame is drawn, with the time.
void note_frame(FrameRepeat& frames, std::chrono::steady_clock::time_point now);
// True once when the pending repeat is due at `now`.
bool take_frame_repeat(FrameRepeat& frames, std::chrono::steady_clock::time_point now);
// Waits for the window's next events, until `until` at the latest
// (time_point::max(): no limit), and calls back for those that came;
// raylib's own state is left to its next poll, which must not wait.
void wait_for_window_events(std::chrono::steady_clock::time_point until);

