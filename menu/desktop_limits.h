// Combat Qerovin: how long the platform layer waits, at most, for each
// thing it waits on, and why that long. Every wait on a window manager, a
// compositor or the X server is bounded by one of these.
#pragma once

#include <chrono>

// The whole way back after a fight, from its last word to the menu taking
// input, and the way in of a window manager that came at the menu: a
// window manager that is slow or hangs (stopped, or stuck in a server
// grab) costs the player this much once, then the window carries on
// without its help. A working window manager answers in a few frames.
constexpr std::chrono::milliseconds WAY_BACK_LIMIT{1000};

// Play acts on the press; the window waits for the button to be let go
// of before it is withdrawn (see x11_way_round.cpp). A player holds a
// press for well under a second; a pointer that never reports the release
// must not hold the fight back for longer than this.
constexpr std::chrono::milliseconds BUTTON_RELEASE_LIMIT{3000};

// On Quit, how long the window waits for the window manager to take its
// frame off the screen: the menu should be seen to go at once, yet a
// window manager that does not answer must not hold the exit.
constexpr std::chrono::milliseconds FRAME_GONE_LIMIT{200};
// Then, before the graphics are torn down (which keeps the X server busy
// for a few milliseconds), a pause for the desktop to draw what the window
// covered.
constexpr std::chrono::milliseconds DESKTOP_REDRAW_PAUSE{5};

// While it waits on the X server, the window looks at what the connection
// brought this often at least: some answers come as changes that bring no
// event (a window manager's reparenting seen only by asking).
constexpr std::chrono::milliseconds QUEUE_LOOK_INTERVAL{5};

// At start, how long the window waits for a Wayland compositor's answers
// (the full-screen size it gives, its seat): a compositor answers within a
// frame or two, and one that does not must not keep the menu from coming.
constexpr std::chrono::milliseconds COMPOSITOR_ANSWER_LIMIT{1000};

// mutter 43 animates a hidden Wayland window out for a while; shown again
// meanwhile, the window is drawn but never gets the pointer again. A fight
// that ends sooner (one number typed ahead) waits out the rest.
constexpr std::chrono::milliseconds SHORTEST_HIDING{500};
