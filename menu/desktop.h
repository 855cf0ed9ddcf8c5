// Combat Qerovin: the game window on its desktop: which window system it
// speaks, and its way round a fight. This is all the frame loop and the
// menu see of the platform layer; every native call the game makes (Xlib,
// Wayland, GLFW's native access) is behind it, in one backend per window
// system (menu/desktop_backend.h).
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
// full screen and is asked to the front, within one deadline for the
// whole way back (menu/desktop_limits.h). Whether an X window manager runs
// is asked as the menu is drawn, and after each fight: on a bare X server
// there is none, and the window stays where it is during a fight; with
// none left after it, the window covers its monitor itself. With none, the
// window also follows the screen's size itself, when it changes.
#pragma once

#include <chrono>

#include "menu/game_log.h"
#include "raylib.h"

struct DesktopBackend;
struct X11Desktop;
struct WaylandDesktop;

// The game window on its desktop: the backend chosen at start, and its
// record of the window (the other backend's stays null).
struct Desktop {
    const DesktopBackend* backend = nullptr;
    X11Desktop* x11 = nullptr;
    WaylandDesktop* wayland = nullptr;
};

// Call before InitWindow: chooses the window system, once. Returns what
// keeps the game from being played there (a Wayland compositor with no
// seat: no pointer, no keyboard), to be said before the game ends, or
// null. Should the X server or the compositor go away later, the game says
// so in a line of its own and exits with status 1 (on X11 also when a
// write to it raised SIGPIPE first; on Wayland once the frame loop ends).
const char* choose_window_system(Desktop& desktop);
// Call right after: the size the window opens at, given, becomes the
// screen's where the window will speak Wayland, so that its first frame
// has the full-screen size.
void choose_first_window_size(Desktop& desktop, int& width, int& height);
// Call right after InitWindow: finds the window raylib opened.
void open_desktop(Desktop& desktop);
// Call instead when InitWindow opened no window, with the last error
// GLFW gave: says in one line of the game's own what the game tried to
// reach (the X display, the Wayland socket) and what it found missing
// there. The game then ends with status 1.
void say_why_no_window(Desktop& desktop, const WindowSystemError& error);
// Call right before CloseWindow, after leave_screen: lets go of all the
// platform layer made, while the connection it was made on is still open.
void close_desktop(Desktop& desktop);

// Puts the window full screen, on the monitor it opened on.
void make_window_full_screen(Desktop& desktop);

// Call once, after watch_window_events. On X11 the window takes no
// pointer motion, which would wake it for nothing while the pointer sweeps
// over the menu: each press is placed where the X server says it was made,
// read off the queue before GLFW passes it on. On Wayland, the window
// follows where the pointer enters it, which GLFW does not pass on, so that
// a press made before any motion is placed where it was made.
void watch_pointer(Desktop& desktop);

// The frame loop's wait: until the window's next events, or `until` at the
// latest (time_point::max(): no limit). raylib's poll, which must not
// wait, then hands them to GLFW. On X11 the wait is on the X connection,
// and where the presses among the events were made is read on the way.
void wait_for_window_input(Desktop& desktop, std::chrono::steady_clock::time_point until);
// Reads where the presses queued so far were made: call right before a
// poll that did not come after wait_for_window_input (EndDrawing's).
void place_queued_presses(Desktop& desktop);

// Call whenever the picture may have changed at the menu: under a window
// manager that came since the last look, full screen and the focus are
// asked for again.
void follow_desktop(Desktop& desktop);

// Whether a compositing manager shows the X window: it reads the window's
// picture itself, and may lose a frame (menu/window_events.h). On Wayland
// the compositor is handed each frame, and on an X server with none the
// frame is on the screen at once: false.
bool composited(Desktop& desktop);

// The menu as the fight begins: the part its buttons are drawn in, on a
// background of one colour. If it will look the same after the fight, the
// window shows that picture again the moment it is back, before the menu
// is drawn.
struct MenuPicture {
    bool same_after = false;
    Rectangle buttons{};
    Color background{};
};

// Takes the window out of the way, once no pointer button is held. Call
// right before the fight.
void make_way_for_fight(Desktop& desktop, const MenuPicture& menu);

// Call right after the fight. Drops every key and click the window got
// until the fight ended, Escape included, keeping only a close request:
// returns true if one came, and the window is then left as it is, for the
// program to end. Otherwise the window comes back and the menu is drawn
// again.
bool come_back_after_fight(Desktop& desktop);

// Call right before CloseWindow (the game ends there if the connection to
// the compositor was found lost): takes the window off the screen at once,
// so that the player sees it go on Quit, not once the graphics are torn
// down; under a window manager, waits a little for it to take its frame
// away, and for the desktop to draw what was under it.
void leave_screen(Desktop& desktop);
