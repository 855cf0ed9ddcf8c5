// Start-up probe for bench/menu_bench.sh: given the moment a program was
// launched, waits (polling every millisecond) until a top-level window of
// the given title is viewable, then until the screen pixel at X Y has the
// given colour, and prints both delays in milliseconds. A screenshot tool
// takes tens of milliseconds per look, too coarse for this.
// Usage: first_frame LAUNCH_EPOCH_SECONDS TITLE X Y RRGGBB
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool title_viewable(Display* display, Window root, const char* title) {
    Window root_back, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root_back, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name != nullptr) {
            found = std::strcmp(name, title) == 0 &&
                    XGetWindowAttributes(display, children[i], &attributes) &&
                    attributes.map_state == IsViewable;
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

unsigned long pixel_at(Display* display, Window root, int x, int y) {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
    XDestroyImage(image);
    return pixel;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: first_frame LAUNCH_EPOCH_SECONDS TITLE X Y RRGGBB\n");
        return 2;
    }
    const double launched = std::strtod(argv[1], nullptr);
    const char* title = argv[2];
    const int x = std::atoi(argv[3]);
    const int y = std::atoi(argv[4]);
    const unsigned long want = std::strtoul(argv[5], nullptr, 16);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "first_frame: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const double give_up = now_seconds() + 30;
    double mapped = 0;
    while (now_seconds() < give_up) {
        if (mapped == 0 && title_viewable(display, root, title)) mapped = now_seconds();
        if (mapped != 0 && pixel_at(display, root, x, y) == want) {
            const double drawn = now_seconds();
            std::printf("%.1f %.1f\n", (mapped - launched) * 1000, (drawn - launched) * 1000);
            XCloseDisplay(display);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fprintf(stderr, "first_frame: nothing after 30 s\n");
    XCloseDisplay(display);
    return 1;
}
