// Combat Qerovin: the window's GLFW callbacks, chained to raylib's.
#include "menu/window_events.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace {

// GLFW calls back with no room for a context of ours: the one window's
// record lives here.
struct WindowEvents {
    std::vector<MenuInput> inputs;
    // Where the pointer is, as the events so far have told: a press comes
    // after the motion (or the entering) that brought the pointer there,
    // and GLFW says nothing of where the press itself was. A window that
    // follows no motion is told where its presses were instead.
    double pointer_x = 0, pointer_y = 0;
    // Where the coming presses were made, and the next one's.
    std::vector<PressPlace> coming_places;
    size_t next_place = 0;
    bool ask_for_unplaced = false;
    bool redraw = true;  // the first frame
    GLFWmousebuttonfun mouse_button = nullptr;
    GLFWcursorposfun cursor_position = nullptr;
    GLFWkeyfun key = nullptr;
    GLFWwindowfocusfun focus = nullptr;
    GLFWwindowiconifyfun iconify = nullptr;
    GLFWwindowposfun position = nullptr;
    GLFWframebuffersizefun framebuffer_size = nullptr;
    GLFWwindowrefreshfun refresh = nullptr;
};
WindowEvents events;

void on_cursor_position(GLFWwindow* window, double x, double y) {
    if (events.cursor_position != nullptr) events.cursor_position(window, x, y);
    events.pointer_x = x;
    events.pointer_y = y;
}

void on_mouse_button(GLFWwindow* window, int button, int action, int mods) {
    if (events.mouse_button != nullptr) events.mouse_button(window, button, action, mods);
    if (button != GLFW_MOUSE_BUTTON_LEFT || action != GLFW_PRESS) return;
    MenuInput press;
    press.kind = MENU_INPUT_PRESS;
    if (events.next_place < events.coming_places.size()) {
        const PressPlace& place = events.coming_places[events.next_place++];
        press.x = static_cast<float>(place.x);
        press.y = static_cast<float>(place.y);
    } else {
        press.x = static_cast<float>(events.pointer_x);
        press.y = static_cast<float>(events.pointer_y);
        press.unplaced = events.ask_for_unplaced;
    }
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
    if (window == nullptr) return;
    glfwGetCursorPos(window, &events.pointer_x, &events.pointer_y);
    events.mouse_button = glfwSetMouseButtonCallback(window, on_mouse_button);
    events.cursor_position = glfwSetCursorPosCallback(window, on_cursor_position);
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
    // One question for all: the pointer is where it is now.
    GLFWwindow* window = glfwGetCurrentContext();
    bool asked = false;
    for (MenuInput& input : taken) {
        if (input.kind != MENU_INPUT_PRESS || !input.unplaced) continue;
        if (!asked && window != nullptr) glfwGetCursorPos(window, &events.pointer_x, &events.pointer_y);
        asked = true;
        input.x = static_cast<float>(events.pointer_x);
        input.y = static_cast<float>(events.pointer_y);
        input.unplaced = false;
    }
    return taken;
}

void drop_menu_inputs() {
    events.inputs.clear();
    events.coming_places.clear();
    events.next_place = 0;
}

void place_pointer(double x, double y) {
    events.pointer_x = x;
    events.pointer_y = y;
}

void place_coming_presses(const std::vector<PressPlace>& places) {
    events.coming_places = places;
    events.next_place = 0;
}

void ask_where_unplaced_presses_are() { events.ask_for_unplaced = true; }

bool take_redraw() {
    const bool due = events.redraw;
    events.redraw = false;
    return due;
}

void request_redraw() { events.redraw = true; }

void note_frame(FrameRepeat& frames, std::chrono::steady_clock::time_point now) {
    frames.pending = now - frames.last_frame < FRAME_REPEAT_AFTER;
    frames.last_frame = now;
}

bool take_frame_repeat(FrameRepeat& frames, std::chrono::steady_clock::time_point now) {
    if (!frames.pending || now - frames.last_frame < FRAME_REPEAT_AFTER) return false;
    frames.pending = false;
    return true;
}

void wait_for_window_events(std::chrono::steady_clock::time_point until) {
    if (until == std::chrono::steady_clock::time_point::max()) {
        glfwWaitEvents();
        return;
    }
    const double seconds = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
    if (seconds > 0) {
        glfwWaitEventsTimeout(seconds);
    } else {
        glfwPollEvents();
    }
}
