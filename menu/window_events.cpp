// Combat Qerovin: the window's GLFW callbacks, chained to raylib's.
#include "menu/window_events.h"

#include <deque>

#define GLFW_INCLUDE_NONE
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
// The wire-to-event hook, and the wire event it hands over; last, since it
// defines min and max.
#include <X11/Xlibint.h>

namespace {

// Where the server placed a press of button 1, as Xlib read it off the
// connection: GLFW's own handler puts a press at the last motion it saw.
struct Press {
    float x, y;
};

// GLFW calls back with no room for a context of ours: the one window's
// record lives here.
struct WindowEvents {
    std::vector<MenuInput> inputs;
    std::deque<Press> presses;  // of button 1, read off the wire, not yet handled by GLFW
    Window window = None;
    Bool (*wire_to_press)(Display*, XEvent*, xEvent*) = nullptr;
    bool redraw = true;  // the first frame
    GLFWmousebuttonfun mouse_button = nullptr;
    GLFWkeyfun key = nullptr;
    GLFWwindowfocusfun focus = nullptr;
    GLFWwindowiconifyfun iconify = nullptr;
    GLFWwindowposfun position = nullptr;
    GLFWframebuffersizefun framebuffer_size = nullptr;
    GLFWwindowrefreshfun refresh = nullptr;
};
WindowEvents events;

// Xlib turns each press that comes off the wire into an event here, in
// the order the server sent them, ahead of GLFW handling it.
Bool on_wire_press(Display* display, XEvent* event, xEvent* wire) {
    const Bool queued = events.wire_to_press(display, event, wire);
    if (queued && event->xbutton.window == events.window && event->xbutton.button == Button1) {
        events.presses.push_back({static_cast<float>(event->xbutton.x),
                                  static_cast<float>(event->xbutton.y)});
    }
    return queued;
}

void on_mouse_button(GLFWwindow* window, int button, int action, int mods) {
    if (events.mouse_button != nullptr) events.mouse_button(window, button, action, mods);
    if (button != GLFW_MOUSE_BUTTON_LEFT || action != GLFW_PRESS || events.presses.empty()) return;
    MenuInput press;
    press.kind = MENU_INPUT_PRESS;
    press.x = events.presses.front().x;
    press.y = events.presses.front().y;
    events.presses.pop_front();
    events.inputs.push_back(press);
}

void on_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (events.key != nullptr) events.key(window, key, scancode, action, mods);
    if (action != GLFW_PRESS) return;
    // The modifiers come with the key: Shift may be up by the time the
    // loop looks.
    MenuInput input;
    input.kind = MENU_INPUT_KEY;
    input.key = key;
    input.shift = (mods & GLFW_MOD_SHIFT) != 0;
    events.inputs.push_back(input);
}

void on_focus(GLFWwindow* window, int focused) {
    if (events.focus != nullptr) events.focus(window, focused);
    events.redraw = true;
}

void on_iconify(GLFWwindow* window, int iconified) {
    if (events.iconify != nullptr) events.iconify(window, iconified);
    events.redraw = true;
}

// A window manager that places the window (full screen at 0, 0) may
// leave its picture behind.
void on_position(GLFWwindow* window, int x, int y) {
    if (events.position != nullptr) events.position(window, x, y);
    events.redraw = true;
}

void on_framebuffer_size(GLFWwindow* window, int width, int height) {
    if (events.framebuffer_size != nullptr) events.framebuffer_size(window, width, height);
    events.redraw = true;
}

void on_refresh(GLFWwindow* window) {
    if (events.refresh != nullptr) events.refresh(window);
    events.redraw = true;
}

}  // namespace

void watch_window_events() {
    GLFWwindow* window = glfwGetCurrentContext();
    Display* display = glfwGetX11Display();
    if (window == nullptr || display == nullptr) return;
    events.window = glfwGetX11Window(window);
    events.wire_to_press = XESetWireToEvent(display, ButtonPress, on_wire_press);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, events.window, &attributes)) {
        XSelectInput(display, events.window, attributes.your_event_mask & ~PointerMotionMask);
    }
    events.mouse_button = glfwSetMouseButtonCallback(window, on_mouse_button);
    events.key = glfwSetKeyCallback(window, on_key);
    events.focus = glfwSetWindowFocusCallback(window, on_focus);
    events.iconify = glfwSetWindowIconifyCallback(window, on_iconify);
    events.position = glfwSetWindowPosCallback(window, on_position);
    events.framebuffer_size = glfwSetFramebufferSizeCallback(window, on_framebuffer_size);
    events.refresh = glfwSetWindowRefreshCallback(window, on_refresh);
}

std::vector<MenuInput> take_menu_inputs() {
    std::vector<MenuInput> taken;
    taken.swap(events.inputs);
    return taken;
}

void drop_menu_inputs() {
    events.inputs.clear();
    // Xlib may have read presses off the wire that GLFW has yet to handle;
    // after a poll it has handled them all.
    events.presses.clear();
}

bool take_redraw() {
    const bool due = events.redraw;
    events.redraw = false;
    return due;
}

void request_redraw() { events.redraw = true; }
