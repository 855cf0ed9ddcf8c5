// Window tests: the raylib the game is built with, the menu buttons'
// layout and drawing, and where the window places a press. They open a
// real 800 x 600 window, so they need a display: CTest runs them under
// scripts/with-xvfb.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "game/constants.h"
#include "menu/button.h"
#include "menu/desktop.h"
#include "menu/main_menu.h"
#include "menu/window_events.h"
#include "raylib.h"
#include "rlgl.h"

// Xlib names a type Font, as raylib does, and its macros (None, Bool...)
// would reach into GoogleTest: it comes last, its Font renamed.
#define Font XFont
#define GLFW_INCLUDE_NONE
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef Font

bool operator==(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
void PrintTo(const Color& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace {

// The platform layer's record of the one window the tests open.
Desktop desktop;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
const std::vector<int> kScreen = {kWidth, kHeight};
constexpr Color kClear = {10, 20, 30, 255};  // a background no button uses
// raylib's colour macros hold commas, which the test macros would split.
constexpr Color kBlue = BLUE, kGray = GRAY, kRed = RED, kBlack = BLACK, kWhite = WHITE;

// What one frame drew, read back from the window.
class Capture {
public:
    explicit Capture(const std::function<void()>& draw) {
        BeginDrawing();
        ClearBackground(kClear);
        draw();
        rlDrawRenderBatchActive();  // raylib batches draws: flush before reading
        image_ = LoadImageFromScreen();
        EndDrawing();
    }
    ~Capture() { UnloadImage(image_); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    Color at(int x, int y) const { return GetImageColor(image_, x, y); }
    // Pixels of colour c in the rectangle [x0, x1) x [y0, y1).
    int count(Color c, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) == c;
        return n;
    }

private:
    Image image_{};
};

TEST(RaylibSmoke, DrawnColoursAreReadBackFromTheScreen) {
    ASSERT_TRUE(IsWindowReady());
    EXPECT_EQ(GetScreenWidth(), kWidth);
    EXPECT_EQ(GetScreenHeight(), kHeight);

    const Color top_left = {200, 10, 10, 255};
    const Color bottom_right = {10, 200, 10, 255};
    Capture shot([&] {
        DrawRectangle(0, 0, 100, 50, top_left);
        DrawRectangle(kWidth - 100, kHeight - 50, 100, 50, bottom_right);
    });
    ASSERT_EQ(shot.width(), kWidth);
    ASSERT_EQ(shot.height(), kHeight);
    // Corners tell whether the read-back is the right way up.
    EXPECT_EQ(shot.at(0, 0), top_left);
    EXPECT_EQ(shot.at(99, 49), top_left);
    EXPECT_EQ(shot.at(100, 50), kClear);
    EXPECT_EQ(shot.at(kWidth - 1, kHeight - 1), bottom_right);
    EXPECT_EQ(shot.at(kWidth - 101, kHeight - 51), kClear);
    EXPECT_EQ(shot.at(0, kHeight - 1), kClear);
}

struct LayoutCase {
    const char* what;
    int style;
    int size;
    float fx, fy;
    const char* label;
    Rectangle box;
    float label_y;
    float font_size;
    Color box_color;
    Color label_color;
};

// On 800 x 600. "Play" at 25 and "Quit" at 15 measure an odd number of
// pixels, so halving the label width as a float would be off by 0.5.
const LayoutCase kLayouts[] = {
    {"big basic at the centre", BUTTON_BASIC, BUTTON_BIG, 0.5f, 0.5f, "Play",
     {350, 262.5f, 100, 75}, 287.5f, 25, kBlue, kBlack},
    {"medium inactive, 600/16 truncates", BUTTON_INACTIVE, BUTTON_MEDIUM, 0.5f, 0.6f, "Options",
     {375, 341.5f, 50, 37}, 350, 20, kGray, kBlack},
    {"medium danger", BUTTON_DANGER, BUTTON_MEDIUM, 0.5f, 0.7f, "Quit",
     {375, 401.5f, 50, 37}, 410, 20, kRed, kWhite},
    {"small, 600/32 truncates", BUTTON_BASIC, BUTTON_SMALL, 0.5f, 0.5f, "Quit",
     {387.5f, 291, 25, 18}, 292.5f, 15, kBlue, kBlack},
    {"off-centre: x from width, y from height", BUTTON_INACTIVE, BUTTON_BIG, 0.25f, 0.1f, "Play",
     {150, 22.5f, 100, 75}, 47.5f, 25, kGray, kBlack},
    {"unknown size 7 is small, unknown style 5 is danger", 5, 7, 0.5f, 0.5f, "Play",
     {387.5f, 291, 25, 18}, 292.5f, 15, kRed, kWhite},
    {"negative size and style: small and danger", -1, -1, 0.5f, 0.5f, "Options",
     {387.5f, 291, 25, 18}, 292.5f, 15, kRed, kWhite},
};

TEST(ButtonLayout, BoxLabelAndColoursFollowStyleSizeAndPosition) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.what);
        const Button b = create_button(c.style, c.size, {c.fx, c.fy}, c.label, kScreen);

        EXPECT_FLOAT_EQ(b.rect.x, c.box.x);
        EXPECT_FLOAT_EQ(b.rect.y, c.box.y);
        EXPECT_FLOAT_EQ(b.rect.width, c.box.width);
        EXPECT_FLOAT_EQ(b.rect.height, c.box.height);
        const std::vector<float> size = button_size(c.size, kScreen);
        ASSERT_EQ(size.size(), 2u);
        EXPECT_FLOAT_EQ(size[0], c.box.width);
        EXPECT_FLOAT_EQ(size[1], c.box.height);

        EXPECT_FLOAT_EQ(b.font_size, c.font_size);
        EXPECT_FLOAT_EQ(text_size(c.size), c.font_size);
        const float centre_x = c.box.x + c.box.width / 2;
        const int half_width = MeasureText(c.label, static_cast<int>(c.font_size)) / 2;
        EXPECT_FLOAT_EQ(b.text_position.x, centre_x - static_cast<float>(half_width));
        EXPECT_FLOAT_EQ(b.text_position.y, c.label_y);

        EXPECT_EQ(b.color, c.box_color);
        EXPECT_EQ(b.text_color, c.label_color);
        EXPECT_EQ(b.text, c.label);  // the label is pointed to, not copied
        EXPECT_EQ(b.font.texture.id, GetFontDefault().texture.id);
        EXPECT_FLOAT_EQ(b.spacing, 2.0f);
    }
}

TEST(MainMenu, PlayOptionsQuitInAColumn) {
    const std::vector<Button> menu = create_menu(kScreen);
    ASSERT_EQ(menu.size(), 3u);
    const struct {
        const char* label;
        Color box;
        Rectangle rect;
    } expected[] = {
        {"Play", kBlue, {350, 262.5f, 100, 75}},
        {"Options", kGray, {375, 341.5f, 50, 37}},
        {"Quit", kRed, {375, 401.5f, 50, 37}},
    };
    for (std::size_t i = 0; i < menu.size(); i++) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_STREQ(menu[i].text, expected[i].label);
        EXPECT_EQ(menu[i].color, expected[i].box);
        EXPECT_FLOAT_EQ(menu[i].rect.x, expected[i].rect.x);
        EXPECT_FLOAT_EQ(menu[i].rect.y, expected[i].rect.y);
        EXPECT_FLOAT_EQ(menu[i].rect.width, expected[i].rect.width);
        EXPECT_FLOAT_EQ(menu[i].rect.height, expected[i].rect.height);
    }
}

TEST(ButtonDrawing, EmptyListDrawsNothing) {
    Capture shot([] { draw_buttons({}); });
    EXPECT_EQ(shot.count(kClear, 0, 0, shot.width(), shot.height()), kWidth * kHeight);
}

TEST(ButtonDrawing, BoxesThenLabelsInListOrder) {
    // Play's box is y 262.5 to 337.5; the red box overlaps its bottom from
    // y 311.5 (centre 400, 330).
    const Button play = create_button(BUTTON_BASIC, BUTTON_BIG, {0.5f, 0.5f}, "Play", kScreen);
    const Button quit = create_button(BUTTON_DANGER, BUTTON_MEDIUM, {0.5f, 0.55f}, "Quit", kScreen);
    Capture shot([&] { draw_buttons({play, quit}); });

    EXPECT_EQ(shot.at(355, 270), kBlue);
    EXPECT_EQ(shot.at(345, 300), kClear);  // just left of the box
    EXPECT_EQ(shot.at(380, 335), kRed);     // where both boxes are: the later one wins
    EXPECT_EQ(shot.at(380, 345), kRed);     // below Play, inside Quit
    // Each label is drawn over its own box, in its own colour.
    const int play_black = shot.count(kBlack, 352, 288, 448, 311);
    EXPECT_GT(play_black, 20);
    EXPECT_EQ(shot.count(kWhite, 352, 288, 448, 311), 0);
    EXPECT_GT(shot.count(kWhite, 376, 320, 424, 340), 20);
}

// The focus mark stays inside the focused box: at 800 x 600 Options' box
// starts 4 px below Play's (y 337.5 to 341.5), so a frame round Play would
// reach it.
TEST(MenuDrawing, FocusMarkOnlyOnceShownAndInsideTheFocusedBox) {
    const std::vector<Button> menu = create_menu(kScreen);
    constexpr Color kMark = RAYWHITE;
    Capture unmarked([&] { draw_menu(menu, MenuFocus{0, false}); });
    Capture plain([&] { draw_buttons(menu); });
    EXPECT_EQ(unmarked.count(kMark, 0, 0, kWidth, kHeight), 0);
    EXPECT_EQ(unmarked.at(351, 263), plain.at(351, 263));

    Capture on_play([&] { draw_menu(menu, MenuFocus{0, true}); });
    EXPECT_EQ(on_play.at(351, 300), kMark);  // Play's left edge, inside
    EXPECT_EQ(on_play.at(348, 300), kClear);  // just outside it
    EXPECT_EQ(on_play.count(kMark, 0, 338, kWidth, kHeight), 0);  // nothing from Options down

    Capture on_quit([&] { draw_menu(menu, MenuFocus{2, true}); });
    EXPECT_EQ(on_quit.count(kMark, 0, 0, kWidth, 402), 0);  // nothing above Quit's box
    EXPECT_GT(on_quit.count(kMark, 375, 402, 425, 438), 100);
}

// Frames drawn at the given times (ms), then asked for their repeat at
// others: the last of frames in quick succession comes once more, once
// FRAME_REPEAT_AFTER (200 ms) passed with no other.
struct RepeatCase {
    const char* name;
    std::vector<int> frames;
    std::vector<int> asked;          // in order
    std::vector<bool> repeat_given;  // at each time asked
};

TEST(FrameRepeat, LastOfQuickFramesComesOnceMoreWhenTheyStop) {
    const std::vector<RepeatCase> cases = {
        {"a lone frame", {1000}, {1100, 1300, 5000}, {false, false, false}},
        {"two quick frames", {1000, 1100}, {1299, 1300, 1301, 2000}, {false, true, false, false}},
        {"a third one pushes it back", {1000, 1100, 1250}, {1300, 1449, 1450}, {false, false, true}},
        {"frames just far enough apart", {1000, 1200, 1400}, {1600, 2000}, {false, false}},
        {"the repeat itself is not repeated", {1000, 1100, 1300}, {1500, 3000}, {false, false}},
        {"a quick frame long after a lone one", {1000, 5000, 5050}, {5249, 5250}, {false, true}},
    };
    const auto start = std::chrono::steady_clock::now();
    const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRepeat frames;
        for (int ms : c.frames) note_frame(frames, at(ms));
        for (size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(take_frame_repeat(frames, at(c.asked[i])), c.repeat_given[i]) << "asked at " << c.asked[i];
        }
    }
}


// Presses made with a pointer the X server drives (XTest), on a connection
// of its own, as a player's mouse would make them; the window takes them
// in as the frame loop does. The window follows no pointer motion.
class PressPlaces : public ::testing::Test {
protected:
    // Once for the program: a second watch would chain the callbacks to
    // themselves (suites derived from this one set up again).
    static void SetUpTestSuite() {
        static bool watching = false;
        if (watching) return;
        watching = true;
        watch_window_events();
        watch_pointer(desktop);
    }

    void SetUp() override {
        mouse_ = XOpenDisplay(nullptr);
        ASSERT_NE(mouse_, nullptr);
        origin_ = GetWindowPosition();
        move_to({5, 5});
        XSync(mouse_, False);
        take_presses(0);
        drop_menu_inputs();
    }
    void TearDown() override {
        if (mouse_ != nullptr) XCloseDisplay(mouse_);
    }

    void move_to(Vector2 point) {
        XTestFakeMotionEvent(mouse_, DefaultScreen(mouse_), static_cast<int>(origin_.x + point.x),
                             static_cast<int>(origin_.y + point.y), CurrentTime);
    }
    void click_at(Vector2 point, unsigned button = 1) {
        move_to(point);
        XTestFakeButtonEvent(mouse_, button, True, CurrentTime);
        XTestFakeButtonEvent(mouse_, button, False, CurrentTime);
    }

    // The frame loop's wait and poll, until `count` presses came (2 s at
    // most), or for 100 ms if none is awaited.
    static std::vector<MenuInput> take_presses(size_t count) {
        std::vector<MenuInput> presses;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(count > 0 ? 2000 : 100);
        while (presses.size() < count || count == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= give_up) break;
            wait_for_window_input(desktop, std::min(give_up, now + std::chrono::milliseconds(50)));
            PollInputEvents();
            for (const MenuInput& input : take_menu_inputs()) {
                if (input.kind == MENU_INPUT_PRESS) presses.push_back(input);
            }
        }
        return presses;
    }

    Display* mouse_ = nullptr;
    Vector2 origin_{};
};

TEST_F(PressPlaces, EachPressIsPlacedWhereItWasMadeThoughThePointerMovedOn) {
    const std::vector<Vector2> points = {{100, 120}, {640, 90}, {333, 517}};
    for (const Vector2& point : points) click_at(point);
    move_to({700, 500});
    XSync(mouse_, False);
    const std::vector<MenuInput> presses = take_presses(points.size());
    ASSERT_EQ(presses.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(presses[i].x, points[i].x) << "press " << i;
        EXPECT_EQ(presses[i].y, points[i].y) << "press " << i;
    }
}

// A press that a poll took in before the queue was read (one that came
// while a frame was drawn) is placed where the pointer is.
TEST_F(PressPlaces, APressTakenInUnreadIsPlacedWhereThePointerIs) {
    click_at({250, 400});
    XSync(mouse_, False);
    std::vector<MenuInput> presses;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (presses.empty() && std::chrono::steady_clock::now() < give_up) {
        PollInputEvents();
        presses = take_menu_inputs();
    }
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].x, 250);
    EXPECT_EQ(presses[0].y, 400);
}

TEST_F(PressPlaces, APointerSweepingOverTheWindowSendsItNoEvent) {
    for (int step = 0; step < 50; ++step) move_to({100.0f + 10 * step, 300});
    XSync(mouse_, False);
    Display* display = glfwGetX11Display();
    const Window window = glfwGetX11Window(glfwGetCurrentContext());
    // Once the server has answered, whatever the motion sent is queued.
    XSync(display, False);
    XEvent event;
    EXPECT_FALSE(XCheckTypedWindowEvent(display, window, MotionNotify, &event));
    click_at({120, 140});
    XSync(mouse_, False);
    const std::vector<MenuInput> presses = take_presses(1);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].x, 120);
}

// Only the left button presses a button of the menu: a press of another,
// and where it was made, never changes where a left press counts. Each
// row: the other button, where it goes down and where it comes up.
TEST_F(PressPlaces, OnlyTheLeftButtonsPressesCountWhereTheyWereMade) {
    const struct {
        const char* name;
        unsigned button;
        Vector2 down, up;
    } cases[] = {
        {"a right click", 3, {600, 80}, {600, 80}},
        {"a middle click", 2, {90, 500}, {90, 500}},
        {"the right button dragged", 3, {700, 550}, {200, 100}},
    };
    const Vector2 left = {400, 300};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        move_to(c.down);
        XTestFakeButtonEvent(mouse_, c.button, True, CurrentTime);
        move_to(c.up);
        XTestFakeButtonEvent(mouse_, c.button, False, CurrentTime);
        click_at(left);
        move_to({50, 550});
        XSync(mouse_, False);
        std::vector<MenuInput> presses = take_presses(1);
        for (const MenuInput& late : take_presses(0)) presses.push_back(late);
        ASSERT_EQ(presses.size(), 1u);
        EXPECT_EQ(presses[0].x, left.x);
        EXPECT_EQ(presses[0].y, left.y);
    }
}

// The window makes way for a fight under a window manager only once the
// pointer's buttons are up. A window manager is faked by owning WM_S0, as
// ICCCM has one do, and naming itself on the root's
// _NET_SUPPORTING_WM_CHECK: nothing else is asked of it here. The release
// of a button past the five X gives masks, with the left button held, is
// none of the left's (XTest on Xvfb has ten buttons: the release is sent
// as a device with more would send it).
class MakingWay : public PressPlaces {
protected:
    void SetUp() override {
        PressPlaces::SetUp();
        check_ = XInternAtom(mouse_, "_NET_SUPPORTING_WM_CHECK", False);
        wm_ = XCreateSimpleWindow(mouse_, DefaultRootWindow(mouse_), 0, 0, 1, 1, 0, 0, 0);
        point_check_at(wm_, wm_);
        point_check_at(DefaultRootWindow(mouse_), wm_);
        selection_ = XInternAtom(mouse_, ("WM_S" + std::to_string(DefaultScreen(mouse_))).c_str(), False);
        XSetSelectionOwner(mouse_, selection_, wm_, CurrentTime);
        XSync(mouse_, False);
    }
    void TearDown() override {
        XDeleteProperty(mouse_, DefaultRootWindow(mouse_), check_);
        XSetSelectionOwner(mouse_, selection_, None, CurrentTime);
        XDestroyWindow(mouse_, wm_);
        XSync(mouse_, False);
        PressPlaces::TearDown();
    }
    void point_check_at(Window on, Window to) {
        XChangeProperty(mouse_, on, check_, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&to), 1);
    }
    void send_release(unsigned button, unsigned state) {
        const Window window = glfwGetX11Window(glfwGetCurrentContext());
        XEvent event{};
        event.xbutton.type = ButtonRelease;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(mouse_);
        event.xbutton.button = button;
        event.xbutton.state = state;
        event.xbutton.same_screen = True;
        XSendEvent(mouse_, window, False, ButtonReleaseMask, &event);
    }

    Atom check_ = None;
    Atom selection_ = None;
    Window wm_ = None;
};

TEST_F(MakingWay, WaitsForTheLeftButtonThroughReleasesOfHighButtons) {
    // 33 would read as the left button's where the shift wraps at 32.
    for (const unsigned high : {33u, 40u, 255u}) {
        SCOPED_TRACE(high);
        follow_desktop(desktop);  // the window manager, faked, is seen
        move_to({400, 300});
        XTestFakeButtonEvent(mouse_, 1, True, CurrentTime);
        XSync(mouse_, False);
        GLFWwindow* window = glfwGetCurrentContext();
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) != GLFW_PRESS &&
               std::chrono::steady_clock::now() < give_up) {
            wait_for_window_input(desktop, give_up);
            PollInputEvents();
        }
        ASSERT_EQ(glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT), GLFW_PRESS);
        send_release(high, Button1Mask);
        XSync(mouse_, False);
        // The left button is let go of later, on the pointer's own
        // connection, which this thread leaves alone meanwhile: the mark
        // comes before the release, which the window cannot see sooner.
        std::atomic<bool> let_go{false};
        std::thread player([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            let_go = true;
            XTestFakeButtonEvent(mouse_, 1, False, CurrentTime);
            XSync(mouse_, False);
        });
        make_way_for_fight(desktop, MenuPicture{});
        const bool waited = let_go;
        player.join();
        EXPECT_TRUE(waited) << "the window made way with the left button held";
        // Back with no window manager, as the window opened; the first
        // look after a fight is skipped, the next one sees none.
        XDeleteProperty(mouse_, DefaultRootWindow(mouse_), check_);
        XSetSelectionOwner(mouse_, selection_, None, CurrentTime);
        XSync(mouse_, False);
        come_back_after_fight(desktop);
        follow_desktop(desktop);
        follow_desktop(desktop);
        point_check_at(DefaultRootWindow(mouse_), wm_);
        XSetSelectionOwner(mouse_, selection_, wm_, CurrentTime);
        XSync(mouse_, False);
        drop_menu_inputs();
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    SetTraceLogLevel(LOG_WARNING);
    choose_window_system(desktop);
    InitWindow(kWidth, kHeight, "Combat Qerovin window tests");
    if (!IsWindowReady()) {
        std::fprintf(stderr, "window_tests: cannot open a window (run under scripts/with-xvfb.sh)\n");
        return 1;
    }
    open_desktop(desktop);
    const int status = RUN_ALL_TESTS();
    close_desktop(desktop);
    CloseWindow();
    return status;
}
