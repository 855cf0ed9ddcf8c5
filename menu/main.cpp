// Combat Qerovin: the program entry: the window and the frame loop.
// Standard output belongs to the fight; the log goes to standard error
// (menu/game_log.h).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

#include "combat/screens.h"
#include "game/ennemy.h"
#include "game/player.h"
#include "menu/desktop.h"
#include "menu/game_log.h"
#include "menu/main_menu.h"
#include "menu/window_events.h"
#include "raylib.h"

// A launcher may start the game with a standard stream closed. The X
// connection would then take that descriptor, and the fight would write
// into it or read from it; /dev/null takes the place instead.
static void open_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != -1 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

int main() {
    open_standard_streams();
    start_game_log();

    // Born without decorations, as full screen makes it anyway: mutter 48
    // on X11 never shows again a window that lost its frame while mapped,
    // once it is withdrawn for a fight and mapped after.
    SetConfigFlags(FLAG_WINDOW_UNDECORATED);
    Desktop desktop;
    if (const char* cannot_play = choose_window_system(desktop)) {
        std::fprintf(stderr, "combat-qerovin: %s; the game ends\n", cannot_play);
        close_desktop(desktop);
        return 1;
    }
    int width = 300, height = 233;
    choose_first_window_size(desktop, width, height);
    InitWindow(width, height, "Combat Qerovin");
    end_start_up_log(IsWindowReady());
    if (!IsWindowReady()) {
        say_why_no_window(desktop, last_window_system_error());
        close_desktop(desktop);
        return 1;
    }
    open_desktop(desktop);
    make_window_full_screen(desktop);

    std::vector<int> screen_size;
    if (IsWindowFullscreen()) {
        const int monitor = GetCurrentMonitor();
        screen_size = {GetMonitorWidth(monitor), GetMonitorHeight(monitor)};
    } else {
        screen_size = {GetScreenWidth(), GetScreenHeight()};
    }

    Player hero;
    init_default_mage(hero);
    std::vector<Ennemy> roster;
    create_ennemies(roster);
    SetTargetFPS(60);
    watch_window_events();
    watch_pointer(desktop);
    std::vector<Button> menu = create_menu(screen_size);
    MenuFocus focus;

    // One pass per batch of input events. The menu acts on what came at
    // once, and draws only when the picture may have changed; otherwise the
    // pass waits for the next events, and raylib's poll, which never waits,
    // takes them in. A still menu, or a pointer moving over it, costs
    // nothing. While a frame is to be drawn again, the wait lasts until
    // then at most.
    FrameRepeat frames;
    bool running = true;
    while (running && !WindowShouldClose()) {
        handle_menu(desktop, menu, focus, hero, roster, running);
        if (!running) break;
        // The window's size changes with the screen's, or as a window
        // manager places it: the menu is laid out again for it, so that the
        // buttons are where they are drawn.
        const std::vector<int> window_size = {GetScreenWidth(), GetScreenHeight()};
        if (window_size != screen_size) {
            screen_size = window_size;
            menu.clear();
            request_redraw();
        }
        // Back from a fight, or laid out anew: the menu comes back, so the
        // player can play again or quit.
        if (menu.empty()) menu = create_menu(screen_size);
        if (take_redraw()) {
            follow_desktop(desktop);
            BeginDrawing();
            ClearBackground(MENU_BACKGROUND);
            draw_menu(menu, focus);
            note_frame(frames, std::chrono::steady_clock::now());
            // Only a compositor can lose a frame.
            if (frames.pending && !composited(desktop)) frames.pending = false;
            place_queued_presses(desktop);
            EndDrawing();
        } else {
            wait_for_window_input(desktop, frames.pending ? frames.last_frame + FRAME_REPEAT_AFTER
                                                 : std::chrono::steady_clock::time_point::max());
            PollInputEvents();
            if (take_frame_repeat(frames, std::chrono::steady_clock::now())) request_redraw();
        }
    }
    leave_screen(desktop);
    close_desktop(desktop);
    CloseWindow();
    // Played on, the game would report success for a fight nobody saw.
    if (output_failed()) {
        std::fprintf(stderr, "combat-qerovin: the fight could not be written to standard output; "
                             "the game ends\n");
        return 1;
    }
    return 0;
}
