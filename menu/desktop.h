// Combat Qerovin: the game window on its desktop: which window system it
// speaks, and its way round a fight. Every native call the game makes
// (Xlib, GLFW's native access) is here.
//
// The window speaks X11 wherever an X server answers, on a Wayland desktop
// too (through Xwayland): there the game can withdraw its window for a
// fight and bring it back in front, focused, as of the player's last word,
// which a Wayland client cannot ask of its compositor. Where there is no X
// server, it speaks Wayland.
//
// While a fight is played in the terminal the window can neither draw nor
// answer its desktop. So, under an X window manager, the window is
// withdrawn for the fight: off the screen and off the task bar, there is
// nothing to activate, to close or to ping, and no desktop can take it for
// a hung program. On Wayland it is hidden, for the same reasons. After the
// fight, whatever the window got meanwhile is dropped, and it comes back
// full screen and is asked to the front. Whether an X window manager runs
// is asked as the menu is drawn, and after each fight: on a bare X server
// there is none, and the window stays where it is during a fight; with
// none left after it, the window covers its monitor itself.
#pragma once

#include <chrono>

#include "raylib.h"

// Call before InitWindow. Should the X server go away later, the game says
// so in a line of its own and exits with status 1 (also when a write to it
// raised SIGPIPE first).
void choose_window_system();
// Call right after: the size the window opens at, given, becomes the
// screen's where the window will speak Wayland, so that its first frame
// has the full-screen size.
void choose_first_window_size(int& width, int& height);

// Puts the window full screen, on the monitor it opened on.
void make_window_full_screen();

// Call once, after watch_window_events. On X11 the window takes no
// pointer motion, which would wake it for nothing while the pointer sweeps
// over the menu: each press is placed where the X server says it was made,
// read off the queue before GLFW passes it on. On Wayland, the window
// follows where the pointer enters it, which GLFW does not pass on, so that
// a press made before any motion is placed where it was made.
void watch_pointer();
// Call after leave_screen, right before CloseWindow: lets go of what
// watch_pointer made, while the connection it was made on is still open.
void let_go_of_pointer();

// The frame loop's wait: until the window's next events, or `until` at the
// latest (time_point::max(): no limit). raylib's poll, which must not
// wait, then hands them to GLFW. On X11 the wait is on the X connection,
// and where the presses among the events were made is read on the way.
void wait_for_window_input(std::chrono::steady_clock::time_point until);
// Reads where the presses queued so far were made: call right before a
// poll that did not come after wait_for_window_input (EndDrawing's).
void place_queued_presses();

// Call whenever the picture may have changed at the menu: under a window
// manager that came since the last look, full screen and the focus are
// asked for again.
void follow_desktop();

// Whether a compositing manager shows the X window: it reads the window's
// picture itself, and may lose a frame (menu/window_events.h). On Wayland
// the compositor is handed each frame, and on an X server with none the
// frame is on the screen at once: false.
bool composited();

// Takes the window out of the way, once no pointer button is held (for at
// most 3 s). Call right before the fight. `unchanged`: where the menu is
// drawn on its black, if it will look after the fight as it looks now; the
// window then shows it again as soon as it is back, before the menu is
// drawn. An empty rectangle if not.
void make_way_for_fight(Rectangle unchanged);

// Call right after the fight. Drops every key and click the window got
// until the fight ended, Escape included, keeping only a close request:
// returns true if one came, and the window is then left as it is, for the
// program to end. Otherwise the window comes back and the menu is drawn
// again.
bool come_back_after_fight();

// Call right before CloseWindow: takes the window off the screen at once,
// so that the player sees it go on Quit, not once the graphics are torn
// down; under a window manager, waits for it to take its frame away (for
// at most 200 ms), and 5 ms more for the desktop to draw what was under it.
void leave_screen();
