// What a window shows from the moment it is mapped again: waits until the
// window is viewable, then reads its pixels in the boxes given, as fast as
// the server answers, for MS milliseconds. The first frames are those the
// X server paints as it maps the window, before the program has drawn
// (some milliseconds): a screenshot tool takes tens of milliseconds a shot
// and would miss them.
//
// Usage: watch_frames WINDOW MS RRGGBB BOX... (each box X0,Y0,X1,Y1, the
// first and last pixels, in the window, or X0,Y0,X1,Y1:RRGGBB for a colour
// of its own)
// Prints "waiting" once it has seen the window off the screen (it must be
// at first), "viewable" once it is on it, then a line for the first frame and
// for every frame whose counts differ from the last one printed, and for
// the last frame: "frame N MS COUNT..." with, for each box, how many of its
// pixels have its colour, or -1 where the box could not be read (a
// window manager's frame not yet round it: nothing of it on the screen).
// Exits 1 if the window was not viewable within 30 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct Box {
    int x0, y0, x1, y1;
    unsigned long colour;
};

// The window may be unmapped again, or gone, between two questions: that
// is an answer, not an error that should end the program.
int ignore_error(Display*, XErrorEvent*) { return 0; }

bool viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The pixel value of 0xRRGGBB in a true-colour image.
unsigned long pixel_of(const XImage& image, unsigned long rgb) {
    auto place = [](unsigned long value, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return (value & mask) << shift;
    };
    // 8 bits a channel: a mask of fewer keeps the high bits.
    auto channel = [&](unsigned long value, unsigned long mask) {
        int bits = 0;
        for (unsigned long m = mask; m != 0; m &= m - 1) ++bits;
        return place(value >> (8 - bits), mask);
    };
    return channel((rgb >> 16) & 0xff, image.red_mask) | channel((rgb >> 8) & 0xff, image.green_mask) |
           channel(rgb & 0xff, image.blue_mask);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Box> boxes;
    const unsigned long colour = argc > 3 ? std::strtoul(argv[3], nullptr, 16) : 0;
    for (int i = 4; i < argc; ++i) {
        Box b{};
        b.colour = colour;
        int end = 0;
        if (std::sscanf(argv[i], "%d,%d,%d,%d%n", &b.x0, &b.y0, &b.x1, &b.y1, &end) != 4 || b.x1 < b.x0 ||
            b.y1 < b.y0 || b.x0 < 0 || b.y0 < 0 ||
            (argv[i][end] != '\0' && (argv[i][end] != ':' || std::sscanf(argv[i] + end + 1, "%lx", &b.colour) != 1))) {
            boxes.clear();
            break;
        }
        boxes.push_back(b);
    }
    if (argc < 5 || boxes.empty()) {
        std::fprintf(stderr, "usage: watch_frames WINDOW MS RRGGBB X0,Y0,X1,Y1[:RRGGBB]...\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const auto watch = std::chrono::milliseconds(std::strtol(argv[2], nullptr, 10));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "watch_frames: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_error);
    // The map is seen as it happens; viewable once every window it is in
    // (a window manager's frame) is mapped too, which is then asked.
    XSelectInput(display, window, StructureNotifyMask);
    if (viewable(display, window)) {
        std::fprintf(stderr, "watch_frames: the window is on the screen already\n");
        return 1;
    }
    std::printf("waiting\n");
    std::fflush(stdout);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!viewable(display, window)) {
        if (std::chrono::steady_clock::now() >= give_up) {
            std::fprintf(stderr, "watch_frames: the window was not viewable within 30 s\n");
            return 1;
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::printf("viewable\n");
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    std::vector<long> last;
    int frame = 0;
    long elapsed_ms = 0;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const bool final_frame = now - start >= watch;
        elapsed_ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
        std::vector<long> counts;
        for (const Box& b : boxes) {
            XImage* image = XGetImage(display, window, b.x0, b.y0, static_cast<unsigned>(b.x1 - b.x0 + 1),
                                      static_cast<unsigned>(b.y1 - b.y0 + 1), AllPlanes, ZPixmap);
            // Unmapped again meanwhile: nothing to read.
            if (image == nullptr) {
                counts.push_back(-1);
                continue;
            }
            const unsigned long wanted = pixel_of(*image, b.colour);
            long count = 0;
            for (int y = 0; y < image->height; ++y) {
                for (int x = 0; x < image->width; ++x) {
                    if (XGetPixel(image, x, y) == wanted) ++count;
                }
            }
            XDestroyImage(image);
            counts.push_back(count);
        }
        ++frame;
        if (frame == 1 || counts != last || final_frame) {
            std::printf("frame %d %ld", frame, elapsed_ms);
            for (long c : counts) std::printf(" %ld", c);
            std::printf("\n");
            last = counts;
        }
        if (final_frame) break;
    }
    XCloseDisplay(display);
    return 0;
}
