/* Pointer and key input through KWin's fake-input Wayland protocol
 * (org_kde_kwin_fake_input), which reaches native Wayland windows on KWin,
 * where XTest reaches only Xwayland's. It does for the e2e tests on KWin
 * what remote_desktop.js does on mutter.
 *
 * Usage: kwin_input, with WAYLAND_DISPLAY (or the default wayland-0) naming
 * KWin's socket, then lines of words on standard input:
 *   move X Y      the pointer to X Y, in the screen's logical pixels
 *   down, up      the left button; tap: down and up back to back
 *   keydown NAME, keyup NAME, key NAME (press and release)
 *   sleep S       wait S seconds
 * Each line is answered "done" on standard output once KWin has taken its
 * input (a round trip after the requests). Presses can be held from one line
 * to a later one; what is still held when the input ends is released. An
 * unknown word ends the program with status 2, a missing or failing
 * connection or protocol with status 1. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <linux/input-event-codes.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

/* pointer_motion_absolute came in version 3, keyboard_key in 4. */
#define FAKE_INPUT_VERSION 4

static const char *const program = "kwin_input";

static const struct key {
    const char *name;
    unsigned code;
} keys[] = {
    {"Escape", KEY_ESC},       {"Return", KEY_ENTER},    {"KP_Enter", KEY_KPENTER},
    {"space", KEY_SPACE},      {"Tab", KEY_TAB},         {"BackSpace", KEY_BACKSPACE},
    {"Delete", KEY_DELETE},    {"Up", KEY_UP},           {"Down", KEY_DOWN},
    {"Left", KEY_LEFT},        {"Right", KEY_RIGHT},     {"Home", KEY_HOME},
    {"End", KEY_END},          {"Page_Up", KEY_PAGEUP},  {"Page_Down", KEY_PAGEDOWN},
    {"Shift_L", KEY_LEFTSHIFT}, {"Shift_R", KEY_RIGHTSHIFT},
    {"Control_L", KEY_LEFTCTRL}, {"Alt_L", KEY_LEFTALT},
};
#define KEY_COUNT (sizeof keys / sizeof keys[0])

static struct wl_display *display;
static struct org_kde_kwin_fake_input *fake_input;
static uint32_t offered_version;
/* What this program holds pressed, to release it at the end. */
static bool button_held;
static bool key_held[KEY_COUNT];

static void on_global(void *data, struct wl_registry *registry, uint32_t name,
                      const char *interface, uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0 || fake_input)
        return;
    offered_version = version;
    if (version >= FAKE_INPUT_VERSION)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface,
                                      FAKE_INPUT_VERSION);
}

static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

/* Sends what is queued and waits until KWin has handled it; a broken
 * connection or a protocol error ends the program. */
static void roundtrip(void) {
    if (wl_display_roundtrip(display) >= 0)
        return;
    int error = wl_display_get_error(display);
    const struct wl_interface *interface = NULL;
    uint32_t id = 0;
    uint32_t code = error == EPROTO ? wl_display_get_protocol_error(display, &interface, &id) : 0;
    if (interface)
        fprintf(stderr, "%s: protocol error %u on %s@%u\n", program, code, interface->name, id);
    else
        fprintf(stderr, "%s: lost the Wayland connection: %s\n", program, strerror(error));
    exit(1);
}

static void release_held(void);

/* A line it cannot read ends the program, with what it holds released. */
static void fail_word(const char *message, const char *word) {
    fprintf(stderr, "%s: %s%s%s\n", program, message, word ? " " : "", word ? word : "");
    release_held();
    exit(2);
}

static const struct key *find_key(const char *name) {
    if (!name)
        fail_word("a key name is missing", NULL);
    for (size_t i = 0; i < KEY_COUNT; i++)
        if (strcmp(keys[i].name, name) == 0)
            return &keys[i];
    fail_word("unknown key", name);
    return NULL;
}

static double number(const char *word, const char *what) {
    if (!word)
        fail_word("a number is missing after", what);
    char *end;
    errno = 0;
    double value = strtod(word, &end);
    if (end == word || *end != '\0' || errno != 0 || value != value)
        fail_word("not a number:", word);
    return value;
}

static void button(bool pressed) {
    org_kde_kwin_fake_input_button(fake_input, BTN_LEFT,
                                   pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                           : WL_POINTER_BUTTON_STATE_RELEASED);
    button_held = pressed;
}

static void key(const struct key *k, bool pressed) {
    org_kde_kwin_fake_input_keyboard_key(fake_input, k->code,
                                         pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                 : WL_KEYBOARD_KEY_STATE_RELEASED);
    key_held[k - keys] = pressed;
}

static void pause_for(double seconds) {
    if (seconds < 0)
        fail_word("a negative sleep", NULL);
    struct timespec left = {(time_t)seconds, (long)((seconds - (time_t)seconds) * 1e9)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

static void deliver(char *line) {
    const char *const separators = " \t\r\n";
    char *save;
    for (char *word = strtok_r(line, separators, &save); word;
         word = strtok_r(NULL, separators, &save)) {
        if (strcmp(word, "move") == 0) {
            double x = number(strtok_r(NULL, separators, &save), "move");
            double y = number(strtok_r(NULL, separators, &save), "move");
            org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x),
                                                            wl_fixed_from_double(y));
        } else if (strcmp(word, "down") == 0 || strcmp(word, "up") == 0) {
            button(word[0] == 'd');
        } else if (strcmp(word, "tap") == 0) {
            button(true);
            button(false);
        } else if (strcmp(word, "keydown") == 0 || strcmp(word, "keyup") == 0) {
            key(find_key(strtok_r(NULL, separators, &save)), word[3] == 'd');
        } else if (strcmp(word, "key") == 0) {
            const struct key *k = find_key(strtok_r(NULL, separators, &save));
            key(k, true);
            key(k, false);
        } else if (strcmp(word, "sleep") == 0) {
            /* What came before the sleep is delivered before it. */
            roundtrip();
            pause_for(number(strtok_r(NULL, separators, &save), "sleep"));
        } else {
            fail_word("unknown word", word);
        }
    }
}

static void release_held(void) {
    if (button_held)
        button(false);
    for (size_t i = 0; i < KEY_COUNT; i++)
        if (key_held[i])
            key(&keys[i], false);
    roundtrip();
}

int main(int argc, char **argv) {
    (void)argv;
    if (argc != 1) {
        fprintf(stderr, "usage: %s, then lines of words on standard input\n", program);
        return 2;
    }
    display = wl_display_connect(NULL);
    if (!display) {
        const char *name = getenv("WAYLAND_DISPLAY");
        fprintf(stderr, "%s: cannot connect to the Wayland display %s: %s\n", program,
                name ? name : "wayland-0", strerror(errno));
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    roundtrip();
    if (!fake_input) {
        if (offered_version)
            fprintf(stderr, "%s: the compositor offers %s version %u only, not %d\n", program,
                    org_kde_kwin_fake_input_interface.name, offered_version, FAKE_INPUT_VERSION);
        else
            fprintf(stderr,
                    "%s: the compositor offers no %s global: not KWin, or KWin withholds it "
                    "from this client (start kwin_wayland with "
                    "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1, or give it a desktop file whose "
                    "Exec is this program's path, with "
                    "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input)\n",
                    program, org_kde_kwin_fake_input_interface.name);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "Combat Qerovin e2e tests",
                                         "drives the game's window as a player would");
    roundtrip();

    char *line = NULL;
    size_t size = 0;
    while (getline(&line, &size, stdin) >= 0) {
        deliver(line);
        roundtrip();
        if (fputs("done\n", stdout) == EOF || fflush(stdout) == EOF) {
            fprintf(stderr, "%s: cannot write to standard output\n", program);
            return 1;
        }
    }
    free(line);
    release_held();
    org_kde_kwin_fake_input_destroy(fake_input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
