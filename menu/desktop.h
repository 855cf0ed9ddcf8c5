// Combat Qerovin: what the desktop around the game window offers.
//
// Kept apart from the rest of the menu because it talks to the X server
// directly, and Xlib's names clash with raylib's.
#pragma once

// True when a window manager runs on the display: only then can the game
// window be iconified while a fight is played in the terminal, and raised
// and focused again after it. On a bare X server there is none.
bool window_manager_running();
