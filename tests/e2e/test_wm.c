// A small window manager for the end-to-end cases, with the faults of real
// ones chosen by options, so that a case can show what the game does about
// each. It frames every window and keeps the root's EWMH properties as a
// real one does. What it saw goes to standard output (the desktop's log,
// QEROVIN_DESKTOP_LOG), a line each, with window ids as xprop prints them.
//
// Usage: test_wm [--slow-let-go MS] [--slow-normal MS] [--slow-to-go-on MS]
//                [--fullscreen-by-message-only] [--focus-stealing-prevention]
//   --slow-let-go MS     a withdrawn window (ICCCM 4.1.4) stays in its frame,
//                        its WM_STATE Normal, for MS before it is let go
//   --slow-normal MS     a window mapped again after a withdraw is framed
//                        and shown at once, but WM_STATE says Normal only
//                        MS later; requests about it meanwhile are dropped
//   --slow-to-go-on MS   stopped (SIGSTOP) and let go on (SIGCONT), it reads
//                        nothing for MS, as a loaded machine may have it: a
//                        map asked while it was stopped meets what the
//                        client did since
//   --fullscreen-by-message-only
//                        _NET_WM_STATE, as a window has it at its map, is
//                        not read: full screen only by the client message
//   --focus-stealing-prevention
//                        _NET_ACTIVE_WINDOW with a time of 0, or older than
//                        the last input another window says it had
//                        (_NET_WM_USER_TIME), is refused; so is the focus
//                        at the map of a window whose user time says so
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/select.h>
#include <time.h>

enum { TITLE = 20, MAX_CLIENTS = 64, MAX_SEEN = 256 };

typedef struct {
    Window window;
    Window frame;
    int x, y, width, height;  // asked for by the client, outside full screen
    int fullscreen;
    long normal_at;   // when WM_STATE becomes Normal (ms); 0: it is
    long let_go_at;   // when the withdrawn window is let go of (ms); 0: not withdrawn
    Time user_time;
    int has_user_time;
    unsigned long raised;  // the stacking order: higher is above
} Client;

typedef struct {
    long slow_let_go_ms;
    long slow_normal_ms;
    long slow_to_go_on_ms;
    int fullscreen_by_message_only;
    int focus_stealing_prevention;
} Options;

typedef struct {
    Atom wm_state, wm_protocols, wm_delete_window;
    Atom supported, supporting_wm_check, client_list, client_list_stacking, active_window;
    Atom wm_state_net, fullscreen, user_time, close_window, wm_name, utf8_string;
} Atoms;

static Display* display;
static Window root;
static Atoms atoms;
static Options options;
static Client clients[MAX_CLIENTS];
static int client_count;
// Windows let go of once: mapped again, they are windows back from a withdraw.
static Window seen_before[MAX_SEEN];
static int seen_count;
static unsigned long raise_count;
static int other_wm;
static volatile sig_atomic_t let_go_on;

static void note_let_go_on(int signal_number) {
    (void)signal_number;
    let_go_on = 1;
}

static long now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// X times wrap round after 49 days: compared as a difference.
static int older(Time a, Time b) { return (int32_t)(uint32_t)(a - b) < 0; }

// Windows come and go while their requests are under way.
static int ignore_error(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}
static int note_other_wm(Display* d, XErrorEvent* e) {
    (void)d;
    if (e->error_code == BadAccess) other_wm = 1;
    return 0;
}

static Client* find_client(Window window) {
    for (int i = 0; i < client_count; i++) {
        if (clients[i].window == window) return &clients[i];
    }
    return NULL;
}

static int managed(const Client* c) { return c->normal_at == 0 && c->let_go_at == 0; }

static void set_window_property(Window on, Atom property, const Window* windows, int count) {
    XChangeProperty(display, on, property, XA_WINDOW, 32, PropModeReplace,
                    (const unsigned char*)windows, count);
}

// _NET_CLIENT_LIST in the order of mapping, _NET_CLIENT_LIST_STACKING from
// the bottom up: the windows managed, Normal and not withdrawn.
static void publish_client_lists(void) {
    Window list[MAX_CLIENTS] = {0};
    int count = 0;
    for (int i = 0; i < client_count; i++) {
        if (managed(&clients[i])) list[count++] = clients[i].window;
    }
    set_window_property(root, atoms.client_list, list, count);
    for (int i = 1; i < count; i++) {
        for (int j = i; j > 0 && find_client(list[j - 1])->raised > find_client(list[j])->raised; j--) {
            const Window w = list[j];
            list[j] = list[j - 1];
            list[j - 1] = w;
        }
    }
    set_window_property(root, atoms.client_list_stacking, list, count);
}

static void set_active(Window window) {
    set_window_property(root, atoms.active_window, &window, 1);
}

static void focus(Client* c) {
    c->raised = ++raise_count;
    XRaiseWindow(display, c->frame);
    XSetInputFocus(display, c->window, RevertToPointerRoot, CurrentTime);
    set_active(c->window);
    publish_client_lists();
}

// The focus goes back to the window on top, or to no one.
static void focus_top(void) {
    Client* top = NULL;
    for (int i = 0; i < client_count; i++) {
        if (managed(&clients[i]) && (top == NULL || clients[i].raised > top->raised)) top = &clients[i];
    }
    if (top != NULL) {
        focus(top);
    } else {
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        set_active(None);
        publish_client_lists();
    }
}

// The window manager's own idea of the window's state (EWMH).
static void publish_state(const Client* c) {
    if (c->fullscreen) {
        XChangeProperty(display, c->window, atoms.wm_state_net, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char*)&atoms.fullscreen, 1);
    } else {
        XChangeProperty(display, c->window, atoms.wm_state_net, XA_ATOM, 32, PropModeReplace, NULL, 0);
    }
}

// The frame where the client asked to be, or over the whole screen; the
// client is told where it is on the screen (ICCCM 4.1.5).
static void place(const Client* c) {
    int x = c->x, y = c->y, width = c->width, height = c->height, top = TITLE;
    if (c->fullscreen) {
        x = 0;
        y = 0;
        width = DisplayWidth(display, DefaultScreen(display));
        height = DisplayHeight(display, DefaultScreen(display));
        top = 0;
    }
    XMoveResizeWindow(display, c->frame, x, y, (unsigned)width, (unsigned)(height + top));
    XMoveResizeWindow(display, c->window, 0, top, (unsigned)width, (unsigned)height);
    XEvent event = {0};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = c->window;
    event.xconfigure.window = c->window;
    event.xconfigure.x = x;
    event.xconfigure.y = y + top;
    event.xconfigure.width = width;
    event.xconfigure.height = height;
    XSendEvent(display, c->window, False, StructureNotifyMask, &event);
}

// The first item of a 32-bit property, if there is one.
static int read_item(Window window, Atom property, Atom type, unsigned long* item) {
    Atom found = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = NULL;
    int ok = XGetWindowProperty(display, window, property, 0, 1, False, type, &found, &format,
                                &count, &left, &data) == Success &&
             found == type && format == 32 && count >= 1;
    if (ok) *item = *(unsigned long*)data;
    if (data != NULL) XFree(data);
    return ok;
}

static int asks_fullscreen(Window window) {
    Atom found = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = NULL;
    int asked = 0;
    if (XGetWindowProperty(display, window, atoms.wm_state_net, 0, 32, False, XA_ATOM, &found,
                           &format, &count, &left, &data) == Success && format == 32) {
        for (unsigned long i = 0; i < count; i++) asked |= ((Atom*)data)[i] == atoms.fullscreen;
    }
    if (data != NULL) XFree(data);
    return asked;
}

// The last input any window but `except` says it had, and whether one did.
static int last_input(const Client* except, Time* time) {
    int found = 0;
    for (int i = 0; i < client_count; i++) {
        const Client* c = &clients[i];
        if (c == except || !c->has_user_time) continue;
        if (!found || older(*time, c->user_time)) *time = c->user_time;
        found = 1;
    }
    return found;
}

static void read_user_time(Client* c) {
    unsigned long time = 0;
    c->has_user_time = read_item(c->window, atoms.user_time, XA_CARDINAL, &time);
    c->user_time = (Time)time;
}

static void become_normal(Client* c) {
    const long state[2] = {NormalState, None};
    XChangeProperty(display, c->window, atoms.wm_state, atoms.wm_state, 32, PropModeReplace,
                    (const unsigned char*)state, 2);
    c->normal_at = 0;
    printf("normal 0x%lx\n", c->window);
    // A window that says its user's last input came before another's does
    // not take the focus as it maps (EWMH: a user time of 0, never).
    Time last = 0;
    read_user_time(c);
    if (options.focus_stealing_prevention && c->has_user_time &&
        (c->user_time == 0 || (last_input(c, &last) && older(c->user_time, last)))) {
        printf("not focused at map 0x%lx: user time %lu\n", c->window, c->user_time);
        c->raised = ++raise_count;
        XRaiseWindow(display, c->frame);
        publish_client_lists();
    } else {
        focus(c);
    }
}

static int seen(Window window) {
    for (int i = 0; i < seen_count; i++) {
        if (seen_before[i] == window) return 1;
    }
    return 0;
}

static void manage(Window window) {
    XWindowAttributes attributes;
    if (client_count == MAX_CLIENTS || !XGetWindowAttributes(display, window, &attributes) ||
        attributes.override_redirect) {
        XMapWindow(display, window);
        return;
    }
    Client* c = &clients[client_count++];
    memset(c, 0, sizeof *c);
    c->window = window;
    c->x = attributes.x;
    c->y = attributes.y;
    c->width = attributes.width;
    c->height = attributes.height;
    const int asked = asks_fullscreen(window);
    printf("map 0x%lx full screen asked: %s\n", window, asked ? "yes" : "no");
    c->fullscreen = asked && !options.fullscreen_by_message_only;
    c->frame = XCreateSimpleWindow(display, root, c->x, c->y, (unsigned)c->width,
                                   (unsigned)(c->height + TITLE), 0, 0, 0x808080);
    XSelectInput(display, c->frame, SubstructureRedirectMask | SubstructureNotifyMask);
    XSelectInput(display, window, PropertyChangeMask);
    XAddToSaveSet(display, window);
    XReparentWindow(display, window, c->frame, 0, TITLE);
    place(c);
    publish_state(c);
    XMapWindow(display, window);
    c->raised = ++raise_count;
    XMapRaised(display, c->frame);
    if (options.slow_normal_ms > 0 && seen(window)) {
        c->normal_at = now_ms() + options.slow_normal_ms;
    } else {
        become_normal(c);
    }
}

// The rest keep their order of mapping.
static void forget(Client* c) {
    const int at = (int)(c - clients);
    memmove(c, c + 1, (size_t)(client_count - at - 1) * sizeof *c);
    client_count--;
    focus_top();
}

// ICCCM 4.1.4: the window goes back to the root, its WM_STATE deleted.
static void let_go(Client* c) {
    XWindowAttributes attributes;
    int x = c->x, y = c->y;
    if (XGetWindowAttributes(display, c->frame, &attributes)) {
        x = attributes.x;
        y = attributes.y + (c->fullscreen ? 0 : TITLE);
    }
    XUnmapWindow(display, c->frame);
    XSelectInput(display, c->window, NoEventMask);
    XReparentWindow(display, c->window, root, x, y);
    XRemoveFromSaveSet(display, c->window);
    XDeleteProperty(display, c->window, atoms.wm_state);
    // EWMH: the window manager removes it from a withdrawn window.
    XDeleteProperty(display, c->window, atoms.wm_state_net);
    XDestroyWindow(display, c->frame);
    printf("let go 0x%lx\n", c->window);
    if (!seen(c->window) && seen_count < MAX_SEEN) seen_before[seen_count++] = c->window;
    forget(c);
}

static void withdraw(Client* c) {
    if (c->let_go_at != 0) return;
    printf("withdraw 0x%lx\n", c->window);
    c->let_go_at = now_ms() + options.slow_let_go_ms;
    if (options.slow_let_go_ms == 0) let_go(c);
}

static void on_map_request(const XMapRequestEvent* e) {
    Client* c = find_client(e->window);
    // A map asked while the window manager was stopped may come once the
    // window has made itself one no window manager manages: passed by, as
    // ICCCM has it.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, e->window, &attributes) || attributes.override_redirect) {
        printf("map of override-redirect 0x%lx: passed by\n", e->window);
        return;
    }
    if (c == NULL) {
        manage(e->window);
    } else if (c->let_go_at != 0) {
        // Mapped while it is let go of, the window is lost with it.
        printf("map before let go 0x%lx\n", e->window);
    } else {
        XMapWindow(display, e->window);
    }
}

static void on_configure_request(const XConfigureRequestEvent* e) {
    Client* c = find_client(e->window);
    if (c == NULL) {
        XWindowChanges changes = {e->x, e->y, e->width, e->height, e->border_width, e->above, e->detail};
        XConfigureWindow(display, e->window, (unsigned)e->value_mask, &changes);
        return;
    }
    if (e->value_mask & CWX) c->x = e->x;
    if (e->value_mask & CWY) c->y = e->y;
    if (e->value_mask & CWWidth) c->width = e->width;
    if (e->value_mask & CWHeight) c->height = e->height;
    place(c);
}

static const char* atom_name(Atom atom) {
    static char name[128];
    char* found = atom != None ? XGetAtomName(display, atom) : NULL;
    snprintf(name, sizeof name, "%s", found != NULL ? found : "?");
    if (found != NULL) XFree(found);
    return name;
}

// EWMH's _NET_WM_STATE message: action, first and second property, source.
static void change_state(Client* c, const XClientMessageEvent* e) {
    for (int i = 1; i <= 2; i++) {
        const Atom property = (Atom)e->data.l[i];
        if (property == None) continue;
        if (property != atoms.fullscreen) {
            printf("unknown state 0x%lx %s in _NET_WM_STATE from 0x%lx\n", property,
                   atom_name(property), c->window);
            continue;
        }
        const long action = e->data.l[0];
        c->fullscreen = action == 1 ? 1 : action == 0 ? 0 : !c->fullscreen;
        printf("full screen 0x%lx %s, source %ld\n", c->window, c->fullscreen ? "on" : "off",
               e->data.l[3]);
        place(c);
        publish_state(c);
    }
}

static void activate(Client* c, const XClientMessageEvent* e) {
    const Time time = (Time)e->data.l[1];
    Time last = 0;
    const int had_input = last_input(c, &last);
    if (options.focus_stealing_prevention && (time == 0 || (had_input && older(time, last)))) {
        printf("activate 0x%lx time %lu source %ld: refused, last input %lu\n", c->window, time,
               e->data.l[0], last);
        return;
    }
    printf("activate 0x%lx time %lu source %ld: granted\n", c->window, time, e->data.l[0]);
    focus(c);
}

static void close_window(const Client* c, const XClientMessageEvent* e) {
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = c->window;
    event.xclient.message_type = atoms.wm_protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)atoms.wm_delete_window;
    event.xclient.data.l[1] = e->data.l[0];
    XSendEvent(display, c->window, False, NoEventMask, &event);
    printf("close 0x%lx\n", c->window);
}

static void on_client_message(const XClientMessageEvent* e) {
    const Atom type = e->message_type;
    if (type != atoms.active_window && type != atoms.wm_state_net && type != atoms.close_window) return;
    Client* c = find_client(e->window);
    const char* name = type == atoms.active_window ? "_NET_ACTIVE_WINDOW"
                       : type == atoms.wm_state_net ? "_NET_WM_STATE" : "_NET_CLOSE_WINDOW";
    if (c == NULL || c->let_go_at != 0) {
        printf("%s for 0x%lx, not managed: dropped\n", name, e->window);
    } else if (c->normal_at != 0) {
        printf("request before normal 0x%lx %s: dropped\n", e->window, name);
    } else if (type == atoms.active_window) {
        activate(c, e);
    } else if (type == atoms.wm_state_net) {
        change_state(c, e);
    } else {
        close_window(c, e);
    }
}

static void handle(XEvent* event) {
    Client* c;
    switch (event->type) {
        case MapRequest: on_map_request(&event->xmaprequest); break;
        case ConfigureRequest: on_configure_request(&event->xconfigurerequest); break;
        case UnmapNotify:
            // The client's own unmap, as its frame hears of it, or the
            // synthetic one it sends the root (ICCCM 4.1.4): either way a
            // withdraw.
            c = find_client(event->xunmap.window);
            if (c != NULL && (event->xunmap.event == c->frame || event->xunmap.send_event)) withdraw(c);
            break;
        case DestroyNotify:
            c = find_client(event->xdestroywindow.window);
            if (c != NULL) {
                XDestroyWindow(display, c->frame);
                printf("destroyed 0x%lx\n", c->window);
                forget(c);
            }
            break;
        case PropertyNotify:
            c = find_client(event->xproperty.window);
            if (c != NULL && event->xproperty.atom == atoms.user_time) {
                read_user_time(c);
                printf("user time 0x%lx %lu\n", c->window, c->user_time);
            }
            break;
        case ClientMessage: on_client_message(&event->xclient); break;
        default: break;
    }
}

// What falls due: a window to say Normal of, or one to let go of.
static long run_due(void) {
    long next = -1;
    const long now = now_ms();
    for (int i = 0; i < client_count; i++) {
        Client* c = &clients[i];
        const long due = c->let_go_at != 0 ? c->let_go_at : c->normal_at;
        if (due == 0) continue;
        if (due <= now) {
            if (c->let_go_at != 0) {
                let_go(c);
            } else {
                become_normal(c);
            }
            return 0;  // the clients have moved: looked at again at once
        }
        if (next < 0 || due < next) next = due;
    }
    return next < 0 ? -1 : next - now;
}

static long number(const char* text) {
    char* end = NULL;
    const long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0) {
        fprintf(stderr, "test_wm: not a number of milliseconds: %s\n", text);
        exit(2);
    }
    return value;
}

static void read_options(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--slow-let-go") == 0 && i + 1 < argc) {
            options.slow_let_go_ms = number(argv[++i]);
        } else if (strcmp(argv[i], "--slow-normal") == 0 && i + 1 < argc) {
            options.slow_normal_ms = number(argv[++i]);
        } else if (strcmp(argv[i], "--slow-to-go-on") == 0 && i + 1 < argc) {
            options.slow_to_go_on_ms = number(argv[++i]);
        } else if (strcmp(argv[i], "--fullscreen-by-message-only") == 0) {
            options.fullscreen_by_message_only = 1;
        } else if (strcmp(argv[i], "--focus-stealing-prevention") == 0) {
            options.focus_stealing_prevention = 1;
        } else {
            fprintf(stderr,
                    "usage: test_wm [--slow-let-go MS] [--slow-normal MS] [--slow-to-go-on MS] "
                    "[--fullscreen-by-message-only] [--focus-stealing-prevention]\n");
            exit(2);
        }
    }
}

static void intern_atoms(void) {
    atoms.wm_state = XInternAtom(display, "WM_STATE", False);
    atoms.wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    atoms.wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    atoms.supported = XInternAtom(display, "_NET_SUPPORTED", False);
    atoms.supporting_wm_check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    atoms.client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    atoms.client_list_stacking = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
    atoms.active_window = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    atoms.wm_state_net = XInternAtom(display, "_NET_WM_STATE", False);
    atoms.fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    atoms.user_time = XInternAtom(display, "_NET_WM_USER_TIME", False);
    atoms.close_window = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    atoms.wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    atoms.utf8_string = XInternAtom(display, "UTF8_STRING", False);
}

// The root's properties that say a window manager runs, and what it knows.
static void announce(void) {
    const Window check = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    set_window_property(check, atoms.supporting_wm_check, &check, 1);
    XChangeProperty(display, check, atoms.wm_name, atoms.utf8_string, 8, PropModeReplace,
                    (const unsigned char*)"test_wm", 7);
    const Atom supported[] = {atoms.supporting_wm_check, atoms.client_list, atoms.client_list_stacking,
                              atoms.active_window, atoms.wm_state_net, atoms.fullscreen,
                              atoms.user_time, atoms.close_window, atoms.wm_name};
    XChangeProperty(display, root, atoms.supported, XA_ATOM, 32, PropModeReplace,
                    (const unsigned char*)supported, (int)(sizeof supported / sizeof supported[0]));
    set_window_property(root, atoms.client_list, NULL, 0);
    set_window_property(root, atoms.client_list_stacking, NULL, 0);
    set_active(None);
    set_window_property(root, atoms.supporting_wm_check, &check, 1);
}

int main(int argc, char** argv) {
    read_options(argc, argv);
    setvbuf(stdout, NULL, _IOLBF, 0);
    display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "test_wm: cannot open the display\n");
        return 1;
    }
    root = DefaultRootWindow(display);
    XSetErrorHandler(note_other_wm);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (other_wm) {
        fprintf(stderr, "test_wm: another window manager runs\n");
        return 1;
    }
    XSetErrorHandler(ignore_error);
    intern_atoms();
    announce();
    XSync(display, False);
    printf("ready\n");
    const int fd = ConnectionNumber(display);
    if (options.slow_to_go_on_ms > 0) {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = note_let_go_on;
        sigaction(SIGCONT, &action, NULL);
    }
    for (;;) {
        if (let_go_on) {
            let_go_on = 0;
            const long ms = options.slow_to_go_on_ms;
            const struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
            nanosleep(&pause, NULL);
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            handle(&event);
        }
        long wait_ms;
        while ((wait_ms = run_due()) == 0) {
        }
        XFlush(display);
        if (XPending(display)) continue;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        struct timeval timeout = {wait_ms / 1000, (wait_ms % 1000) * 1000};
        select(fd + 1, &readable, NULL, NULL, wait_ms < 0 ? NULL : &timeout);
    }
}
