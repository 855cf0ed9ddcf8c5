// Combat Qerovin: the game window's way round a fight, on whatever desktop
// it runs on.
//
// While a fight is played in the terminal the window can neither draw nor
// answer its window manager. So, under a window manager, the window is
// withdrawn for the fight: off the screen and off the task bar, there is
// nothing to activate, to close or to ping, and no desktop can take it for
// a hung program. After the fight it is mapped again, full screen, and asked
// to the front.
//
// Talks to the X server on the window's own connection (GLFW's), with Xlib,
// whose names clash with raylib's: hence a file of its own.
#pragma once

// Withdraws the window under a window manager, once no pointer button is
// held (for at most 3 s). Whether one runs is asked once, on the first
// call; on a bare X server, or off X11, there is none, and the window stays
// where it is during a fight.
void make_way_for_fight();

// Marks the end of the fight with the X server and waits for its answer.
// The server sends events in order, so once this returns every key and
// click the window got before the fight ended is queued, ready to be
// dropped by one poll. Returns the server's time of the mark.
unsigned long mark_fight_end();

// Maps the window again under a window manager, full screen and raised, and
// asks for it to be focused, as of `time`, the end of the fight.
void come_back_after_fight(unsigned long time);
