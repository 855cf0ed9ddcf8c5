// Combat Qerovin: the X11 backend: its record of the game window, and what
// its parts share. Each part is a file of its own:
//   x11_protocol.cpp        atoms, properties, the queue, bounded waits
//   x11_window_manager.cpp  whether a window manager runs, what it says
//   x11_kept_picture.cpp    the menu's picture, shown on the way back
//   x11_presses.cpp         where presses were made; the frame loop's wait
//   x11_way_round.cpp       the way round a fight, and the backend's table
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// Xlib names a type Font, as raylib does: Xlib's is renamed, and raylib's
// comes first so that Xlib's macros (None, Bool, Status...) cannot reach it.
#include "raylib.h"
#define Font XFont
#include <X11/Xlib.h>
#undef Font
#include <poll.h>

#include "menu/desktop.h"
#include "menu/desktop_limits.h"
#include "menu/window_events.h"

using Clock = std::chrono::steady_clock;

//----------------------------------------------------------------------------
// Types
//----------------------------------------------------------------------------
// Every atom the backend names, interned in one round trip at start.
struct X11Atoms {
    Atom wm_state = None;
    Atom net_wm_state = None;
    Atom net_wm_state_fullscreen = None;
    Atom net_active_window = None;
    Atom net_wm_user_time = None;
    Atom net_supporting_wm_check = None;
    Atom net_supported = None;
    Atom net_client_list = None;
    Atom wm_s = None;       // the window manager's selection, WM_Sn (ICCCM)
    Atom net_wm_bypass_compositor = None;
    Atom net_wm_cm = None;  // the compositing manager's selection, _NET_WM_CM_Sn
    Atom mark = None;       // the game's own, for marks (x11_way_round.cpp)
};

// The window manager that runs, as far as the window can tell, and what it
// offers. Whether one runs is ICCCM's question (someone redirects the
// root's map requests); EWMH's check window only says which one it is, and
// not every window manager has one.
struct WindowManager {
    bool running = false;
    Window check = None;  // its EWMH check window, if it names one
    Window owner = None;  // WM_Sn's owner, if it takes the selection
    // Tells apart two that have neither: counts the times a window manager
    // was seen to come where none ran.
    unsigned long comings = 0;
    // It puts a window full screen when asked (EWMH's _NET_WM_STATE_FULLSCREEN).
    // Where it does not, the window covers its monitor itself, one that no
    // window manager may manage, as GLFW puts it full screen there.
    bool full_screen = false;
};

struct ScreenSize {
    int width = 0, height = 0;
};

// Where the window's monitor is on the screen.
struct MonitorArea {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

// The menu's picture as the window made way for the fight, kept by the X
// server while the window is withdrawn: the window's background is the
// menu's, and the part with the buttons is a child window whose background
// is that part of the picture. Mapped again, the window shows the menu the
// moment it is on the screen, painted by the server, not a frame drawn in
// software later (the frame that follows draws the same picture). The
// pixmap, and the GC that copies into it, stay from fight to fight while
// the part's size does not change: made as Play is pressed, they kept the
// player waiting, and the X server too, which fills a new pixmap's pages.
struct KeptPicture {
    Pixmap pixmap = None;  // width x height
    GC gc = nullptr;
    bool taken = false;  // the pixmap holds the picture of the fight under way
    int left = 0, top = 0;
    unsigned width = 0, height = 0;
    unsigned long background = 0;  // the menu's, as a pixel of the window
    int window_width = 0, window_height = 0;  // the window's size it fits
    Window part = None;  // the child window that shows it
};

// The X11 backend's record of the game window: the window raylib opened on
// GLFW's connection, and all the backend knows of its desktop.
struct X11Desktop {
    // The connection that found the X server at start, open until GLFW
    // has its own: an X server whose last client leaves resets (Xvfb, Xorg
    // with no -noreset), and turns away whoever connects meanwhile.
    Display* asked = nullptr;
    Display* display = nullptr;
    Window window = None;
    Window root = None;
    // The window's depth, which the picture's pixmap must have, and how its
    // visual makes a pixel of a colour.
    int depth = 0;
    unsigned long red_mask = 0, green_mask = 0, blue_mask = 0;
    X11Atoms atoms;
    // The window manager that ran when the window last looked: asked
    // whenever the picture may have changed at the menu, and after each
    // fight.
    WindowManager window_manager;
    // The window manager that came and did not map the window when it
    // was first asked.
    WindowManager refused_by;
    // Asked after the fight just over: the menu's first picture need not
    // ask again.
    bool window_manager_just_asked = false;
    // Withdrawn for the fight under way.
    bool withdrawn = false;
    // Mapped by itself, past the way back's deadline, with the window
    // manager not answering: no window manager manages it until the next
    // fight.
    bool on_its_own = false;
    // The window's monitor as of the menu's last picture: where the window
    // is mapped again at once after a fight.
    MonitorArea monitor;
    // The screen's size the window last covered by itself (follow_screen_size).
    ScreenSize screen;
    KeptPicture kept;
    // The request that sent the last mark (x11_way_round.cpp).
    unsigned long mark_request = 0;
    // The request that mapped the window again last, under a window
    // manager: what it says of the window's place comes after it.
    unsigned long map_request = 0;
    // The window that had the keyboard when the window took it itself
    // (with no window manager to give it): it gets it back as the window
    // makes way for a fight.
    Window focus_taken_from = None;
    // The window manager's frame the window leaves on Quit.
    Window leaving_frame = None;
};

// What the events queued for the game, not yet handled by GLFW, say: read
// all at once by read_queue, which leaves them to GLFW. Each item is as of
// the last event of its kind.
struct QueueNews {
    // The left button's presses in the window, oldest first.
    std::vector<PressPlace> presses;
    bool last_button_released = false;  // a release let go of the last button held
    bool exposed = false;               // an Expose of the window
    bool reparented_to_root = false;    // the window, by the last ReparentNotify
    bool wm_state_deleted = false;      // the window's, by the last change of it
    bool mark_answered = false;         // the server's answer to the last mark...
    Time mark_time = CurrentTime;       // ...with its time
    bool frame_gone = false;            // the leaving frame unmapped or destroyed
    bool screen_resized = false;        // a ConfigureNotify of the root
    // The window manager said where the window is since it was mapped
    // again (a ConfigureNotify it sent, ICCCM 4.1.5).
    bool placed = false;
    bool picture_answered = false;      // the copy into the kept picture is done...
    bool picture_covered = false;       // ...and part of it was not the window's own
};

//----------------------------------------------------------------------------
// x11_protocol.cpp
//----------------------------------------------------------------------------
void intern_atoms(X11Desktop& x11);
// The one 32-bit item of `property`, of type `type`, on `window`, or
// `otherwise` when there is none.
long read_item(Display* display, Window window, Atom property, Atom type, long otherwise);
void set_item(Display* display, Window window, Atom property, Atom type, long item);
// Whether the 32-bit list `property`, of type `type`, on `window` holds
// `item`; `otherwise` when there is no such list.
bool list_holds(Display* display, Window window, Atom property, Atom type, unsigned long item, bool otherwise);
// A window named by a stale property, or a window manager's frame, may be
// gone any moment: that is an answer, not an error that should end the
// program (Xlib's default). Set for as long as such windows are asked of.
int ignore_error(Display*, XErrorEvent*);
// The window `window` is in, or None if the server could not say.
Window parent_of(Display* display, Window window);
// Looks through the queue, and takes in what the connection holds.
QueueNews read_queue(const X11Desktop& x11);

// Waits, until `deadline` at the latest, for `done()` to hold: it is asked
// again whenever the connection brings something, and every
// QUEUE_LOOK_INTERVAL. What `done()` asks the server may bring events
// along with the answer, into the queue and out of poll's sight: then it is
// asked again at once. `done()` is asked once even past the deadline.
template <typename Done>
bool wait_until(const X11Desktop& x11, Clock::time_point deadline, Done done) {
    for (;;) {
        const int queued = XQLength(x11.display);
        if (done()) return true;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        if (XQLength(x11.display) != queued) continue;
        const auto look = std::min(deadline - now, Clock::duration(QUEUE_LOOK_INTERVAL));
        pollfd connection = {ConnectionNumber(x11.display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(look).count()));
    }
}

//----------------------------------------------------------------------------
// x11_window_manager.cpp
//----------------------------------------------------------------------------
// The window manager that runs now; what it offers is asked again only of
// one other than the one known.
WindowManager find_window_manager(const X11Desktop& x11);
bool same_window_manager(const WindowManager& a, const WindowManager& b);
// What the window manager says of the window in WM_STATE (ICCCM):
// NormalState, IconicState, or WithdrawnState, also when there is none.
long read_wm_state(const X11Desktop& x11);
// A client message to the window manager about the game window (EWMH).
void send_to_window_manager(const X11Desktop& x11, Atom type, long l0, long l1, long l2, long l3);
// The window manager has let the withdrawn window go (ICCCM 4.1.4).
bool window_manager_let_go(const X11Desktop& x11);
// The window manager's frame round the window, or None if it is on the
// root itself.
Window find_frame(const X11Desktop& x11);

//----------------------------------------------------------------------------
// x11_kept_picture.cpp
//----------------------------------------------------------------------------
// Copies the menu's picture from the window on the screen.
void keep_picture(X11Desktop& x11, const MenuPicture& menu);
// Hangs the picture in the withdrawn window, where putting it paints
// nothing, if it holds only the window's own pixels, fits the window's size
// on `area`, and the screen kept its size during the fight.
void hang_picture(X11Desktop& x11, const MonitorArea& area);
// The window is back and painted, or the picture would not fit it: its
// background is none again, as GLFW made it, so that nothing but the game
// draws in it, and the part goes (leaving its pixels, as nothing is
// painted where it was).
void drop_picture(X11Desktop& x11);
void free_picture(X11Desktop& x11);

//----------------------------------------------------------------------------
// x11_presses.cpp
//----------------------------------------------------------------------------
void x11_watch_pointer(Desktop& desktop);
void x11_place_presses(Desktop& desktop);
void x11_wait_for_input(Desktop& desktop, Clock::time_point until);

//----------------------------------------------------------------------------
// x11_way_round.cpp
//----------------------------------------------------------------------------
// Where no window manager puts it full screen: asks the screen's size (a
// round trip), and if it changed since the window last covered it, puts
// the window over its monitor's new area, with the server's answer queued
// for the poll that follows: GLFW, and the menu's layout, hear of the
// window's new size before the menu is drawn again.
void follow_screen_size(X11Desktop& x11);
