// Combat Qerovin: the game window's way round a fight, on whatever desktop
// it runs on.
//
// While a fight is played in the terminal the window can neither draw nor
// answer its window manager. So, under a window manager, the window is
// withdrawn for the fight: off the screen and off the task bar, there is
// nothing to activate, to close or to ping, and no desktop can take it for
// a hung program. After the fight, whatever the window got meanwhile is
// dropped, and it is mapped again, full screen, and asked to the front.
// Whether a window manager runs is asked once, on the first fight; on a
// bare X server, or off X11, there is none, and the window stays where it
// is during a fight.
#pragma once

// Withdraws the window under a window manager, once no pointer button is
// held (for at most 3 s). Call right before the fight.
void make_way_for_fight();

// Call right after the fight. Drops every key and click the window got
// until the fight ended, Escape included, keeping only a close request:
// returns true if one came, and the window is then left as it is, for the
// program to end. Otherwise the window comes back (under a window manager)
// and the menu is drawn again.
bool come_back_after_fight();
