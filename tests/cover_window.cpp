// Another client's window over part of the game's: an override-redirect
// window (no window manager places it, raises the game over it, or gives it
// the focus) of one colour, painted by the X server as it is mapped, so
// that nothing of the game's shows through it until it goes. It stays
// until the program is ended (SIGTERM): the server destroys it with the
// connection.
//
// Usage: cover_window X Y WIDTH HEIGHT RRGGBB
// Prints "shown WINDOW" once the window is on the screen, above every
// other window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    int x = 0, y = 0, width = 0, height = 0;
    if (argc != 6 || std::sscanf(argv[1], "%d", &x) != 1 || std::sscanf(argv[2], "%d", &y) != 1 ||
        std::sscanf(argv[3], "%d", &width) != 1 || std::sscanf(argv[4], "%d", &height) != 1 ||
        width <= 0 || height <= 0) {
        std::fprintf(stderr, "usage: cover_window X Y WIDTH HEIGHT RRGGBB\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cover_window: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Colormap colormap = DefaultColormap(display, screen);
    XColor colour;
    const std::string spec = std::string("#") + argv[5];
    if (!XParseColor(display, colormap, spec.c_str(), &colour) || !XAllocColor(display, colormap, &colour)) {
        std::fprintf(stderr, "cover_window: no colour %s\n", spec.c_str());
        return 1;
    }
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = colour.pixel;
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    const Window window = XCreateWindow(
        display, RootWindow(display, screen), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
        0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
        &attributes);
    XStoreName(display, window, "Cover");
    XMapRaised(display, window);
    // The server paints the background as it maps the window, before the
    // first Expose is sent.
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.window == window) break;
    }
    std::printf("shown 0x%lx\n", window);
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
