// Combat Qerovin: the game's log (menu/game_log.h).
#include "menu/game_log.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "raylib.h"

namespace {

struct GameLog {
    int level = LOG_WARNING;
    bool starting = true;
    std::vector<std::string> held;
    WindowSystemError last_error;
};

// raylib's log callback takes no pointer of the caller's: the log is the
// program's one.
GameLog& game_log() {
    static GameLog log;
    return log;
}

int log_level_from_environment() {
    const char* wanted = std::getenv("COMBAT_QEROVIN_LOG");
    if (wanted == nullptr) return LOG_WARNING;
    if (std::strcmp(wanted, "debug") == 0) return LOG_DEBUG;
    if (std::strcmp(wanted, "info") == 0) return LOG_INFO;
    return LOG_WARNING;
}

// How raylib passes on each GLFW error, as a warning.
constexpr const char* glfw_error_format = "GLFW: Error: %i Description: %s";

// GLFW's error for a feature the window system does not have (Wayland
// gives no client a window position, which raylib asks for as the window
// opens): nothing the player could mend, so nothing to warn of.
bool missing_feature(int code) {
#ifdef GLFW_FEATURE_UNAVAILABLE
    return code == GLFW_FEATURE_UNAVAILABLE;
#else
    static_cast<void>(code);
    return false;
#endif
}

void log_to_stderr(int level, const char* text, va_list args) {
    GameLog& log = game_log();
    if (std::strcmp(text, glfw_error_format) == 0) {
        va_list error_args;
        va_copy(error_args, args);
        log.last_error.code = va_arg(error_args, int);
        const char* description = va_arg(error_args, const char*);
        log.last_error.description = description != nullptr ? description : "";
        va_end(error_args);
        if (missing_feature(log.last_error.code) && level == LOG_WARNING) level = LOG_INFO;
    }
    if (level < log.level) return;
    const char* label = level >= LOG_ERROR ? "ERROR" : level == LOG_WARNING ? "WARNING"
                      : level == LOG_INFO ? "INFO" : "DEBUG";
    char line[1024];
    std::vsnprintf(line, sizeof line, text, args);
    std::string labelled = std::string(label) + ": " + line + "\n";
    // Asked for, the start's lines come as they are made. An error is
    // never held: a fatal one ends the program as it is written.
    if (log.starting && log.level >= LOG_WARNING && level == LOG_WARNING) {
        log.held.push_back(labelled);
        return;
    }
    std::fputs(labelled.c_str(), stderr);
}

}  // namespace

void start_game_log() {
    game_log().level = log_level_from_environment();
    SetTraceLogCallback(log_to_stderr);
    SetTraceLogLevel(game_log().level);
    // Mesa's EGL (the window's OpenGL on Wayland) writes its own warnings
    // to standard error, past raylib ("libEGL warning: failed to get driver
    // name for fd -1" on Debian testing): only its fatal ones, unless the
    // player asks for the libraries' lines, or set its level.
    if (game_log().level >= LOG_WARNING) setenv("EGL_LOG_LEVEL", "fatal", 0);
}

void end_start_up_log(bool window_opened) {
    GameLog& log = game_log();
    if (window_opened) {
        for (const std::string& line : log.held) std::fputs(line.c_str(), stderr);
    }
    log.held.clear();
    log.starting = false;
}

WindowSystemError last_window_system_error() { return game_log().last_error; }
