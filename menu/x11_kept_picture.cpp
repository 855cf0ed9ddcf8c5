// Combat Qerovin: the X11 backend's kept picture: the menu's picture,
// copied as the window makes way for a fight, and shown by the X server the
// moment the window is mapped again.
//
// The copy is taken from the window on the screen, with graphics exposures:
// the server tells, in the copy's answer, of every part that was not the
// window's own to copy (another window covered it, on a server that keeps
// no hidden pixels). Such a picture is never shown. Under a compositing
// manager the window's pixels are all its own, covered or not.
#include "menu/x11_desktop.h"

#include <cmath>

namespace {

// `value` (0 to 255) in the bits of `mask`.
unsigned long channel(unsigned char value, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return ((value * top + 127) / 255) << shift;
}

// `color` as a pixel of the window's (true colour) visual; a depth of 32
// holds an alpha channel besides, opaque.
unsigned long pixel_of(const X11Desktop& x11, Color color) {
    unsigned long pixel = channel(color.r, x11.red_mask) | channel(color.g, x11.green_mask) |
                          channel(color.b, x11.blue_mask);
    if (x11.depth == 32) pixel |= 0xffffffffUL & ~(x11.red_mask | x11.green_mask | x11.blue_mask);
    return pixel;
}

}  // namespace

void keep_picture(X11Desktop& x11, const MenuPicture& menu) {
    const int width = GetScreenWidth(), height = GetScreenHeight();
    const Rectangle drawn = menu.buttons;
    // Whole pixels, inside the window.
    const int left = std::max(0, static_cast<int>(std::floor(drawn.x)));
    const int top = std::max(0, static_cast<int>(std::floor(drawn.y)));
    const int right = std::min(width, static_cast<int>(std::ceil(drawn.x + drawn.width)));
    const int bottom = std::min(height, static_cast<int>(std::ceil(drawn.y + drawn.height)));
    if (x11.depth == 0 || right <= left || bottom <= top) return;
    KeptPicture& kept = x11.kept;
    Display* display = x11.display;
    const unsigned part_width = static_cast<unsigned>(right - left);
    const unsigned part_height = static_cast<unsigned>(bottom - top);
    if (kept.pixmap != None && (kept.width != part_width || kept.height != part_height)) {
        XFreePixmap(display, kept.pixmap);
        kept.pixmap = None;
    }
    kept.left = left;
    kept.top = top;
    kept.width = part_width;
    kept.height = part_height;
    kept.window_width = width;
    kept.window_height = height;
    kept.background = pixel_of(x11, menu.background);
    if (kept.pixmap == None) {
        kept.pixmap = XCreatePixmap(display, x11.window, kept.width, kept.height, static_cast<unsigned>(x11.depth));
    }
    if (kept.gc == nullptr) {
        XGCValues values{};
        values.graphics_exposures = True;
        kept.gc = XCreateGC(display, kept.pixmap, GCGraphicsExposures, &values);
    }
    XCopyArea(display, x11.window, kept.pixmap, kept.gc, left, top, kept.width, kept.height, 0, 0);
    kept.taken = true;
}

// The screen's size may have changed during the fight, and the monitor's
// with it: the picture would show the menu laid out for the old one, where
// it was. The copy's answer has come long before the window is mapped
// again; a copy not answered yet is taken as covered.
void hang_picture(X11Desktop& x11, const MonitorArea& area) {
    KeptPicture& kept = x11.kept;
    if (!kept.taken) return;
    const QueueNews news = read_queue(x11);
    if (!news.picture_answered || news.picture_covered || news.screen_resized ||
        kept.window_width != area.width || kept.window_height != area.height) {
        kept.taken = false;
        return;
    }
    Display* display = x11.display;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = kept.pixmap;
    kept.part = XCreateWindow(display, x11.window, kept.left, kept.top, kept.width, kept.height, 0,
                              CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap, &attributes);
    XMapWindow(display, kept.part);
    XSetWindowBackground(display, x11.window, kept.background);
}

void drop_picture(X11Desktop& x11) {
    KeptPicture& kept = x11.kept;
    if (!kept.taken) return;
    if (kept.part != None) {
        XSetWindowBackgroundPixmap(x11.display, x11.window, None);
        XDestroyWindow(x11.display, kept.part);
        kept.part = None;
    }
    kept.taken = false;
}

void free_picture(X11Desktop& x11) {
    drop_picture(x11);
    KeptPicture& kept = x11.kept;
    if (kept.gc != nullptr) XFreeGC(x11.display, kept.gc);
    if (kept.pixmap != None) XFreePixmap(x11.display, kept.pixmap);
    kept = KeptPicture{};
}
