// Combat Qerovin: the X11 backend's presses: where each was made, read off
// the queue before GLFW passes it on (GLFW says nothing of where a press
// was), and the frame loop's wait on the X connection.
#include "menu/x11_desktop.h"

// A pointer sweeping over the menu would wake the game for each motion;
// where a press was made is read off the queue instead.
void x11_watch_pointer(Desktop& desktop) {
    X11Desktop& x11 = *desktop.x11;
    XWindowAttributes attributes;
    if (x11.display == nullptr || !XGetWindowAttributes(x11.display, x11.window, &attributes)) return;
    XSelectInput(x11.display, x11.window, attributes.your_event_mask & ~PointerMotionMask);
    ask_where_unplaced_presses_are();
}

// The wait wakes on the root's ConfigureNotify too: on a bare server the
// window follows the screen's size from here.
void x11_place_presses(Desktop& desktop) {
    const X11Desktop& x11 = *desktop.x11;
    if (x11.display == nullptr) return;
    place_coming_presses(read_queue(x11).presses);
}

void x11_wait_for_input(Desktop& desktop, Clock::time_point until) {
    X11Desktop& x11 = *desktop.x11;
    if (x11.display == nullptr) {
        wait_for_window_events(until);
        return;
    }
    // The screen's size is asked before each wait, not read off the root's
    // news of a change: that may have gone with raylib's own poll, after a
    // frame (EndDrawing's), unread, and the wait would never end for it.
    follow_screen_size(x11);
    if (XEventsQueued(x11.display, QueuedAfterFlush) == 0) {
        int timeout_ms = -1;
        if (until != Clock::time_point::max()) {
            const auto left = until - Clock::now();
            timeout_ms = static_cast<int>(
                std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        pollfd connection = {ConnectionNumber(x11.display), POLLIN, 0};
        poll(&connection, 1, timeout_ms);
    }
    x11_place_presses(desktop);
}
