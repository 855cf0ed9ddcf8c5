// Combat Qerovin: the X11 backend's protocol helpers: atoms, properties,
// and reading the queue ahead of GLFW.
#include "menu/x11_desktop.h"

#define Font XFont
#include <X11/Xatom.h>
#undef Font

#include <algorithm>
#include <string>

void intern_atoms(X11Desktop& x11) {
    // _NET_WM_CM_Sn names the screen.
    const std::string compositor = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x11.display));
    const std::string window_manager = "WM_S" + std::to_string(DefaultScreen(x11.display));
    X11Atoms& atoms = x11.atoms;
    struct Named {
        const char* name;
        Atom* atom;
    };
    // XIM_SERVERS is the game's for no purpose of its own: GLFW waits for
    // an input method to come, and Xlib then asks the server for that atom
    // on every change of the root's properties (openbox makes one on each
    // click, ahead of the click) for as long as it has not been made. Made
    // here, Xlib remembers it, and those events cost no round trip.
    Atom xim_servers = None;
    const Named named[] = {
        {"WM_STATE", &atoms.wm_state},
        {"_NET_WM_STATE", &atoms.net_wm_state},
        {"_NET_WM_STATE_FULLSCREEN", &atoms.net_wm_state_fullscreen},
        {"_NET_ACTIVE_WINDOW", &atoms.net_active_window},
        {"_NET_WM_USER_TIME", &atoms.net_wm_user_time},
        {"_NET_SUPPORTING_WM_CHECK", &atoms.net_supporting_wm_check},
        {"_NET_SUPPORTED", &atoms.net_supported},
        {"_NET_CLIENT_LIST", &atoms.net_client_list},
        {window_manager.c_str(), &atoms.wm_s},
        {"_NET_WM_BYPASS_COMPOSITOR", &atoms.net_wm_bypass_compositor},
        {compositor.c_str(), &atoms.net_wm_cm},
        {"_COMBAT_QEROVIN_MARK", &atoms.mark},
        {"XIM_SERVERS", &xim_servers},
    };
    constexpr int count = sizeof named / sizeof named[0];
    char* names[count];
    Atom found[count];
    for (int i = 0; i < count; ++i) names[i] = const_cast<char*>(named[i].name);
    if (XInternAtoms(x11.display, names, count, False, found) == 0) return;
    for (int i = 0; i < count; ++i) *named[i].atom = found[i];
}

long read_item(Display* display, Window window, Atom property, Atom type, long otherwise) {
    Atom found_type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    long item = otherwise;
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &found_type, &format,
                           &count, &left, &data) == Success &&
        found_type == type && format == 32 && count == 1) {
        item = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) XFree(data);
    return item;
}

bool list_holds(Display* display, Window window, Atom property, Atom type, unsigned long item, bool otherwise) {
    Atom found_type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    bool holds = otherwise;
    // Longer than any list of windows or atoms a desktop keeps.
    constexpr long longest = 65536;
    if (XGetWindowProperty(display, window, property, 0, longest, False, type, &found_type, &format, &count, &left,
                           &data) == Success &&
        found_type == type && format == 32) {
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        holds = std::find(items, items + count, item) != items + count;
    }
    if (data != nullptr) XFree(data);
    return holds;
}

void set_item(Display* display, Window window, Atom property, Atom type, long item) {
    XChangeProperty(display, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&item), 1);
}

int ignore_error(Display*, XErrorEvent*) { return 0; }

Window parent_of(Display* display, Window window) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    const Status status = XQueryTree(display, window, &root, &parent, &children, &count);
    if (children != nullptr) XFree(children);
    return status != 0 ? parent : None;
}

namespace {

constexpr unsigned pointer_buttons = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

struct QueueReading {
    const X11Desktop* x11;
    QueueNews* news;
};

// Notes what one queued event says; returns False, so that the event stays
// for GLFW.
Bool note_event(Display*, XEvent* event, XPointer arg) {
    const QueueReading* reading = reinterpret_cast<const QueueReading*>(arg);
    const X11Desktop& x11 = *reading->x11;
    QueueNews& news = *reading->news;
    switch (event->type) {
        case ButtonPress:
            // The left button's, which GLFW passes on as such.
            if (event->xbutton.window == x11.window && event->xbutton.button == Button1) {
                news.presses.push_back({static_cast<double>(event->xbutton.x),
                                        static_cast<double>(event->xbutton.y)});
            }
            break;
        case ButtonRelease: {
            // X has buttons up to 255, only the first five with a mask; the
            // shift would be undefined past 31.
            const unsigned button = event->xbutton.button;
            const unsigned released =
                button >= Button1 && button <= Button5 ? Button1Mask << (button - Button1) : 0;
            if ((event->xbutton.state & pointer_buttons & ~released) == 0) news.last_button_released = true;
            break;
        }
        case Expose:
            if (event->xexpose.window == x11.window) news.exposed = true;
            break;
        case ReparentNotify:
            if (event->xreparent.window == x11.window) news.reparented_to_root = event->xreparent.parent == x11.root;
            break;
        case PropertyNotify:
            if (event->xproperty.window != x11.window) break;
            if (event->xproperty.atom == x11.atoms.wm_state) {
                news.wm_state_deleted = event->xproperty.state == PropertyDelete;
            } else if (event->xproperty.atom == x11.atoms.mark && x11.mark_request != 0 &&
                       event->xproperty.serial >= x11.mark_request) {
                // An event carries the number of the last request the
                // server had handled: older marks' answers are not this one.
                news.mark_answered = true;
                news.mark_time = event->xproperty.time;
            }
            break;
        case UnmapNotify:
            if (x11.leaving_frame != None && event->xunmap.window == x11.leaving_frame) news.frame_gone = true;
            break;
        case DestroyNotify:
            if (x11.leaving_frame != None && event->xdestroywindow.window == x11.leaving_frame) {
                news.frame_gone = true;
            }
            break;
        case ConfigureNotify:
            if (event->xconfigure.window == x11.root && event->xconfigure.event == x11.root) {
                news.screen_resized = true;
            } else if (event->xconfigure.window == x11.window && event->xconfigure.send_event &&
                       x11.map_request != 0 && event->xconfigure.serial >= x11.map_request) {
                news.placed = true;
            }
            break;
        case GraphicsExpose:
            // Part of the window was not its own to copy (another window
            // covered it); the last of these, or NoExpose, ends the copy.
            if (x11.kept.pixmap != None && event->xgraphicsexpose.drawable == x11.kept.pixmap) {
                news.picture_covered = true;
                if (event->xgraphicsexpose.count == 0) news.picture_answered = true;
            }
            break;
        case NoExpose:
            if (x11.kept.pixmap != None && event->xnoexpose.drawable == x11.kept.pixmap) {
                news.picture_answered = true;
            }
            break;
        default: break;
    }
    return False;
}

}  // namespace

QueueNews read_queue(const X11Desktop& x11) {
    QueueNews news;
    QueueReading reading{&x11, &news};
    XEvent event;
    XCheckIfEvent(x11.display, &event, note_event, reinterpret_cast<XPointer>(&reading));
    return news;
}
