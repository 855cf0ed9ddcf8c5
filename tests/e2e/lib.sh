# shellcheck shell=bash
# The end-to-end tests' helpers: the game process, the menu on screen, the
# fight on the console, and the desktop round them. Sourced by
# tests/e2e/cases.sh, which sets game and case_name first; sourcing it
# makes the case's work folder and checks the tools the cases use.
#
# A case exits 0 when it passes, 77 (CTest's SKIP_RETURN_CODE) when its
# desktop lacks a trait it needs or a tool is missing, saying which, and 1
# when it fails. A passed or skipped case leaves nothing behind; a failed
# one keeps its work folder (the game's output, the screenshots, the
# desktop's log) in QEROVIN_E2E_KEEP (the build's Testing/e2e under CTest,
# else TMPDIR or /tmp), and says where.
: "${game:?}" "${case_name:?}"

tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
desktop=${QEROVIN_DESKTOP:-bare}
# What the desktop is like (scripts/with-desktop.sh's table): the cases
# ask for a trait with have, never for the desktop's name. A bare X server
# from with-xvfb.sh has none of its own.
if [ -z "${QEROVIN_TRAITS:-}" ]; then
  QEROVIN_TRAITS=$(bash "$tests_dir/../scripts/with-desktop.sh" --traits "$desktop")
fi
have() { [[ " $QEROVIN_TRAITS " == *" $1 "* ]]; }

skip() {
  echo "skipped ($case_name): $*"
  exit 77
}
# The traits a case cannot do without.
need_traits() { # trait...
  local trait
  for trait in "$@"; do
    have "$trait" || skip "the desktop (${QEROVIN_DESKTOP:-a bare X server}) is not '$trait'; it is: $QEROVIN_TRAITS"
  done
}
need_tools() { # tool...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is missing (scripts/setup.sh installs it)"
  done
}
import=/usr/bin/import
convert=/usr/bin/convert
timeout_s=${QEROVIN_E2E_TIMEOUT:-30}
game_cmd=("$game")
[ -z "${QEROVIN_E2E_PRELOAD:-}" ] || game_cmd=(env "LD_PRELOAD=$QEROVIN_E2E_PRELOAD" "$game")
# With no X server, the window is seen through what it says to the
# compositor: libwayland writes every message to standard error. An X
# server the compositor itself runs on (weston's, for its seat) is not the
# game's.
no_x11=
if have no_x11; then
  no_x11=yes
  game_cmd=(env -u DISPLAY WAYLAND_DEBUG=client "${game_cmd[@]}")
fi
# What the game wrote to standard error, without libwayland's messages.
# (libwayland's trace stamps its lines with seconds, or, in newer ones, the
# time of day.)
game_said() { grep -vE '^\[ *[0-9:]+\.[0-9]+\] ' "$work/err" || true; }

work=$(mktemp -d)
game_pid=
# Set when the game runs in tmux: the game is not this shell's child, and
# its exit status is written here.
status_file=
helper_pids=()
# Processes the case stopped (SIGSTOP), let go on at the end whatever
# happens: a stopped window manager would not end when its desktop does.
stopped_pids=()
tmux_cmd=(tmux -S "$work/tmux.socket" -f /dev/null)
cleanup() {
  local status=$?
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  [ ! -S "$work/tmux.socket" ] || "${tmux_cmd[@]}" kill-server 2>/dev/null || true
  local pid
  for pid in "${stopped_pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; done
  for pid in "${helper_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || keep_work
  rm -rf "$work"
}
trap cleanup EXIT
# Stopped from outside (a timeout), it fails, and the evidence is kept too.
trap 'exit 143' TERM
trap 'exit 130' INT

# The work folder's files (not its FIFOs and sockets), and the desktop's
# log, to where a failure's evidence is looked for.
keep_work() {
  local keep=${QEROVIN_E2E_KEEP:-${TMPDIR:-/tmp}} kept
  if ! mkdir -p "$keep" ||
    ! kept=$(mktemp -d "$keep/e2e.${QEROVIN_DESKTOP:+$QEROVIN_DESKTOP.}$case_name.XXXXXX") ||
    ! (cd "$work" && find . -type f -exec cp --parents -t "$kept" {} +); then
    echo "the case's work folder could not be kept in $keep" >&2
    return 0
  fi
  if [ -f "${QEROVIN_DESKTOP_LOG:-}" ]; then cp "$QEROVIN_DESKTOP_LOG" "$kept/desktop.log" || true; fi
  echo "the case's work folder is kept in $kept" >&2
}

fail() {
  echo "FAIL ($case_name): $*" >&2
  [ -z "${last_seen:-}" ] || echo "last seen on screen: $last_seen" >&2
  keep_shot failed
  if [ -f "$work/out" ]; then echo "--- game stdout:" >&2; cat "$work/out" >&2; fi
  if [ -f "$work/err" ]; then echo "--- game stderr (the end):" >&2; tail -n "${QEROVIN_E2E_ERR_LINES:-80}" "$work/err" >&2; fi
  exit 1
}

# Screenshots of some steps, and of the screen at a failure, kept with
# the work folder; QEROVIN_E2E_SHOTS, when set, names a folder that keeps
# them whatever the outcome.
keep_shot() {
  [ -f "$work/shot.png" ] || return 0
  mkdir -p "$work/shots"
  cp "$work/shot.png" "$work/shots/$case_name-$1.png"
  [ -n "${QEROVIN_E2E_SHOTS:-}" ] || return 0
  mkdir -p "$QEROVIN_E2E_SHOTS"
  cp "$work/shot.png" "$QEROVIN_E2E_SHOTS/$case_name-$1.png"
}

# Runs "$@" until it succeeds, for at most timeout_s seconds.
wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + timeout_s))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.1
  done
}

# ---------------------------------------------------------------------------
# The game process
# ---------------------------------------------------------------------------
# start_game [STREAM]: STREAM (stdin, stdout or stderr), if given, is
# closed when the game starts.
# shellcheck disable=SC2120 # case_closed in cases.sh passes STREAM
start_game() {
  # The compositor has no pointer (KWin) or keyboard (mutter) before the
  # tests' input device comes, and a window that is there first may miss
  # its entering.
  [ -z "$no_x11" ] || send_input key Shift_L
  mkfifo "$work/in"
  # Held open for writing here, so the game's reads wait for what the test
  # types instead of seeing the end of input.
  exec 7<>"$work/in"
  case ${1:-} in
    "") "${game_cmd[@]}" <"$work/in" >"$work/out" 2>"$work/err" 7>&- & ;;
    stdin) "${game_cmd[@]}" <&- >"$work/out" 2>"$work/err" 7>&- & ;;
    stdout) "${game_cmd[@]}" <"$work/in" >&- 2>"$work/err" 7>&- & ;;
    stderr) "${game_cmd[@]}" <"$work/in" >"$work/out" 2>&- 7>&- & ;;
  esac
  game_pid=$!
  wait_for_menu
}

# A new game, once the last one has ended (or before the first).
restart_game() {
  exec 7>&-
  rm -f "$work/in"
  start_game
}

wait_for_menu() {
  if [ -n "$no_x11" ]; then
    wait_for "the game window" wayland_window
  else
    wait_for "the game window" window_present
  fi
  # The screen; with two monitors, the first, where the window opens.
  if [ -n "$no_x11" ] || have two_monitors; then
    screen_w=${QEROVIN_SCREEN%x*}
    screen_h=${QEROVIN_SCREEN#*x}
  else
    read -r screen_w screen_h < <(xdotool getdisplaygeometry)
  fi
  [ -x "${QEROVIN_MENU_BOXES:-}" ] || fail "QEROVIN_MENU_BOXES does not name tests/menu_boxes, built"
  boxes=$("$QEROVIN_MENU_BOXES" "$screen_w" "$screen_h")
  if [ -n "$no_x11" ]; then
    wait_for_wayland_window "at start"
  else
    wait_for "the menu to be drawn" menu_shown
  fi
}

# Sets the screen's size (xrandr -s), and where the menu's buttons are
# looked for with it.
resize_screen() { # width height
  xrandr -s "$1x$2" || fail "xrandr could not set the screen to $1x$2"
  screen_w=$1
  screen_h=$2
  boxes=$("$QEROVIN_MENU_BOXES" "$screen_w" "$screen_h")
}

# The game's peak resident memory so far, in kB.
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status"; }
# Brings the peak down to what the game holds now, so that the peak read
# after a fight is the fight's own, not the window's start-up.
reset_peak() { echo 5 >"/proc/$game_pid/clear_refs"; }

# The bytes of the pixmaps the game holds in the X server (xrestop finds
# its client by the PID its window is marked with).
pixmap_bytes() {
  xrestop -b -m 1 | awk -v pid="$game_pid" '
    /^[0-9]+ - / { mine = $0 ~ "PID: *" pid " *\\)" }
    mine && /pixmap bytes/ { print $4; found = 1 }
    END { if (!found) exit 1 }'
}

# The bytes of one picture of the menu's buttons, as the game keeps it for
# the way back: the box round them all (their labels are inside), a pixel
# more each way for the rounding to whole pixels, 4 bytes a pixel.
picture_bytes() {
  awk '{ if (NR == 1 || $4 < x0) x0 = $4; if (NR == 1 || $5 < y0) y0 = $5
         if (NR == 1 || $6 > x1) x1 = $6; if (NR == 1 || $7 > y1) y1 = $7 }
       END { print (x1 - x0 + 3) * (y1 - y0 + 3) * 4 }' <<<"$boxes"
}

# User and system time of the whole game process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
# How many times the game's main thread has gone to sleep and been woken:
# its voluntary context switches (the GL driver's threads are not counted).
main_thread_wakeups() { awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$game_pid/task/$game_pid/status"; }

# The game in a pseudo-terminal: tmux's pane is its standard input, its
# standard output still goes to a file.
start_game_in_terminal() {
  local quoted
  printf -v quoted '%q ' "${game_cmd[@]}"
  cat >"$work/pane.sh" <<PANE
$quoted<&0 >$work/out 2>$work/err &
echo \$! >$work/pid
wait \$!
echo \$? >$work/status.tmp
mv $work/status.tmp $work/status
PANE
  status_file=$work/status
  "${tmux_cmd[@]}" new-session -d -s game -x 120 -y 50 "bash $work/pane.sh"
  wait_for "the game in the terminal" test -s "$work/pid"
  game_pid=$(cat "$work/pid")
  wait_for_menu
}

# Types a line into the terminal, as keys.
type_keys() { "${tmux_cmd[@]}" send-keys -t game -l "$1" && "${tmux_cmd[@]}" send-keys -t game Enter; }
# Ctrl-D, at the start of a line: the end of input.
end_input() { "${tmux_cmd[@]}" send-keys -t game C-d; }
# The terminal echoes what is typed: once it shows a line, the terminal
# holds it as input.
pane_shows() { "${tmux_cmd[@]}" capture-pane -p -t game | grep -qxF "$1"; }

window_present() { window_id >/dev/null; }
game_running() { kill -0 "$game_pid" 2>/dev/null && [ ! -s "${status_file:-/nonexistent}" ]; }
game_ended() { ! game_running; }
alive() { game_running || fail "the game has ended"; }

# The state of the game's main thread, from its current system call: the
# fight waits in read(2) on standard input, the menu in poll(2) for input
# events. /proc gives the call's number, which depends on the architecture:
# sys_read and sys_poll are this machine's (see the end of this file).
main_thread_in() { # read|poll
  local call fd rest
  read -r call fd rest <"/proc/$game_pid/syscall" || return 1
  case $1 in
    read) [ "$call" = "$sys_read" ] && [ "$fd" = 0x0 ] ;;
    poll) [ "$call" = "$sys_poll" ] ;;
  esac
}
fight_reading() { alive; main_thread_in read; }
menu_waiting() { alive; main_thread_in poll; }

# A program's own window of that title, found by the program's pid too: a
# window manager's frame may carry the same title (mutter 48's do).
window_of() { # pid title [xdotool search options...]
  local pid=$1 title=$2
  shift 2
  xdotool search --all "$@" --pid "$pid" --name "^$title\$" 2>/dev/null | head -n 1 | grep .
}
window_id() {
  game_running || fail "the game ended before its window appeared"
  window_of "$game_pid" 'Combat Qerovin'
}

# Waits for the game to end and checks its exit status.
expect_exit() {
  local want=$1 status=0
  wait_for "the game to end" game_ended
  if [ -n "$status_file" ]; then
    wait_for "the game's exit status" test -s "$status_file"
    status=$(cat "$status_file")
  else
    wait "$game_pid" || status=$?
  fi
  game_pid=
  [ "$status" -eq "$want" ] || fail "exit status $status, expected $want"
}

type_line() { printf '%s\n' "$1" >&7; }

# Pointer and key input, as the desktop delivers it. Words: move X Y, down,
# up (the left button), tap (down and up back to back), keydown KEY, keyup
# KEY, key KEY, sleep S. GNOME's
# Xwayland takes no XTest input from a script: there it goes through
# mutter's RemoteDesktop API.
send_input() {
  if have input=remote_desktop; then
    remote_desktop "$@"
    return
  elif have input=fake_input; then
    kwin_input "$@"
    return
  fi
  have input=xtest || fail "no way to send input on this desktop ($QEROVIN_TRAITS)"
  local words=()
  while [ "$#" -gt 0 ]; do
    case $1 in
      move) words+=(mousemove "$2" "$3"); shift 3 ;;
      down) words+=(mousedown 1); shift ;;
      up) words+=(mouseup 1); shift ;;
      tap) words+=(click 1); shift ;;
      *) words+=("$1" "$2"); shift 2 ;;
    esac
  done
  xdotool "${words[@]}"
}

# One remote desktop session for the whole case, so that a press can be
# held across calls: it reads a line of words, and answers once they are
# delivered.
remote_desktop() {
  if [ -z "${REMOTE_DESKTOP_PID:-}" ]; then
    coproc REMOTE_DESKTOP { exec gjs "$tests_dir/e2e/remote_desktop.js"; }
    helper_pids+=("$REMOTE_DESKTOP_PID")
  fi
  echo "$*" >&"${REMOTE_DESKTOP[1]}"
  local answer
  { read -r -t "$timeout_s" answer <&"${REMOTE_DESKTOP[0]}" && [ "$answer" = "done" ]; } \
    || fail "mutter's RemoteDesktop did not take: $*"
}

# KWin's fake input, which reaches its native Wayland windows, which XTest
# does not: one client for the case, as for mutter.
kwin_input() {
  if [ -z "${KWIN_INPUT_PID:-}" ]; then
    [ -x "${QEROVIN_KWIN_INPUT:-}" ] || fail "QEROVIN_KWIN_INPUT does not name tests/kwin_input, built"
    coproc KWIN_INPUT { exec "$QEROVIN_KWIN_INPUT"; }
    helper_pids+=("$KWIN_INPUT_PID")
  fi
  echo "$*" >&"${KWIN_INPUT[1]}"
  local answer
  { read -r -t "$timeout_s" answer <&"${KWIN_INPUT[0]}" && [ "$answer" = "done" ]; } \
    || fail "KWin's fake input did not take: $*"
}

# A click as a mouse gives it, the button held a while (taps have a case
# of their own).
click() { send_input move "$1" "$2" sleep 0.1 down sleep 0.15 up sleep 0.1; }

expect_no_output() {
  [ ! -s "$work/out" ] || fail "the game wrote to standard output: $(head -c 300 "$work/out")"
}

# ---------------------------------------------------------------------------
# The menu on screen
# ---------------------------------------------------------------------------
# The three buttons: name, box colour, label colour.
buttons=(
  "play 0079F1 000000"
  "options 828282 000000"
  "quit E62937 FFFFFF"
)

# Prints, for a button: its centre x y, then x0 y0 x1 y1, the first and last
# pixels a click lands in, as the game lays out the menu on this screen
# (wait_for_menu asks tests/menu_boxes).
box_of() { # name
  sed -n "s/^$1 //p" <<<"$boxes" | grep . || fail "no button $1"
}

# The screen; on Xwayland, whose root window holds no picture, and under
# KWin, the game window's own (it covers the screen whenever the menu is
# checked).
# An empty id would make import wait for a window to be picked, and an
# unmapped window can keep it waiting too.
shoot() {
  local w=root
  if have shot=kwin; then
    timeout 20 gjs "$tests_dir/e2e/kwin_screenshot.js" "$work/shot.png"
    return
  elif have shot=window; then
    # The window's own pixels: they show the menu before the compositor
    # has put the window full screen at the origin, where it is clicked.
    # (KWin composites on X11 too, with the software GL of a machine with
    # no GPU, whose picture of the screen may lag far behind under load.)
    w=$(game_hex_id) || return 1
    [ "$(map_state "$w")" = IsViewable ] && [ "$(placed_at "$w")" = "${screen_w}x${screen_h}+0+0" ] || return 1
  elif ! have shot=root; then
    return 1
  fi
  timeout 10 "$import" -silent -window "$w" "$work/shot.png"
}

# The colours in a region of the last screenshot, one "#RRGGBB" a line,
# most frequent first.
colours_in() { # x0 y0 x1 y1
  "$convert" "$work/shot.png" -crop "$(($3 - $1))x$(($4 - $2))+$1+$2" +repage \
      -format %c histogram:info:- | sort -rn | grep -o '#[0-9A-F]\{6\}'
}

# Whether the screen can be looked at, asked once. Without a screen cast,
# mutter shows no one its picture; KWin 6 does not with no GPU.
shots=
can_shoot() {
  if [ -z "$shots" ]; then
    shots=yes
    if have shot=none; then
      shots=no
    elif have shot=kwin; then
      local status=0
      timeout 20 gjs "$tests_dir/e2e/kwin_screenshot.js" "$work/probe.png" 2>/dev/null || status=$?
      [ "$status" != 3 ] || shots=no
    fi
  fi
  [ "$shots" = yes ]
}

# Pixels are filled by their centres, half a pixel off the points a click
# lands on: a box may be drawn on the row or column before its first
# clickable one, and on none after its last. Its colours are read a pixel
# inside those.
box_colours() { # name
  local cx cy x0 y0 x1 y1
  read -r cx cy x0 y0 x1 y1 < <(box_of "$1")
  colours_in "$((x0 + 1))" "$((y0 + 1))" "$x1" "$y1"
}
# Above Play and below Quit, the black background.
black_above_menu() {
  local cx cy x0 y0 rest
  read -r cx cy x0 y0 rest < <(box_of play)
  [ "$(colours_in 0 0 "$screen_w" "$((y0 - 1))")" = "#000000" ]
}
black_below_menu() {
  local cx cy x0 y0 x1 y1
  read -r cx cy x0 y0 x1 y1 < <(box_of quit)
  [ "$(colours_in 0 "$((y1 + 1))" "$screen_w" "$screen_h")" = "#000000" ]
}

# The box interior holds its own colour and its label's, and nothing else.
button_shown() { # name box label
  local found
  found=$(box_colours "$1" | tr '\n' ' ')
  last_seen="$1 box (centre, first and last pixels: $(box_of "$1")) holds: $found"
  [ "$found" = "#$2 #$3 " ]
}

menu_shown() {
  alive
  can_shoot || fail "the menu cannot be seen on $desktop: no screenshots"
  shoot || return 1
  local b fields
  for b in "${buttons[@]}"; do
    read -r -a fields <<<"$b"
    button_shown "${fields[0]}" "${fields[1]}" "${fields[2]}" || return 1
  done
  last_seen=
}

# The button whose box a click at x y lands in, if any.
button_at() { # x y
  awk -v x="$1" -v y="$2" '$4 <= x && x <= $6 && $5 <= y && y <= $7 { print $1 }' <<<"$boxes"
}

click_button() {
  local cx cy rest
  read -r cx cy rest < <(box_of "$1")
  click "$cx" "$cy"
}

# The button's box shows the focus mark, and the other's does not.
marked() { # play|quit
  alive
  shoot || return 1
  local other=play
  [ "$1" = play ] && other=quit
  box_colours "$1" | grep -qx '#F5F5F5' || return 1
  ! box_colours "$other" | grep -qx '#F5F5F5'
}

# A window of the given pid is over the menu.
covered() { # pid
  alive
  window_of "$1" 'Over the menu' --onlyvisible >/dev/null && ! menu_shown
}

# The game window on a Wayland compositor, from the messages the game sent
# and got (WAYLAND_DEBUG): whether it has a toplevel; the size of the last
# configure it acknowledged, and whether that configure answered its asking
# for full screen; the sizes of the first buffer committed since the
# toplevel was made and of the last; and whether it has the keyboard.
# Prints "hidden", or "shown CONFIGURED FIRST LAST fullscreen|windowed",
# followed by " focused" when it has the keyboard. (The configure's states
# are an array whose items the log does not show: a configure that follows
# set_fullscreen and carries states stands for one that says full screen.)
wayland_window_state() {
  sed 's/#\([0-9]\)/@\1/g' "$work/err" | awk '
    function id(text) { sub(/.*@/, "", text); sub(/[^0-9].*/, "", text); return text }
    # get_xdg_surface(new id xdg_surface@A, wl_surface@S): the window
    / -> xdg_wm_base@[0-9]+\.get_xdg_surface\(/ && main == "" { split($0, a, ", "); main = id(a[2]) }
    / -> xdg_surface@[0-9]+\.get_toplevel\(/ {
      toplevel = 1; acked = ""; pending = ""; first = ""; asked = 0; acked_full = 0 }
    / -> xdg_toplevel@[0-9]+\.destroy\(/ { toplevel = 0 }
    / -> xdg_toplevel@[0-9]+\.set_fullscreen\(/ { asked = 1 }
    / -> xdg_toplevel@[0-9]+\.unset_fullscreen\(/ { asked = 0 }
    / xdg_toplevel@[0-9]+\.configure\(/ && !/ -> / {
      match($0, /configure\([0-9]+, [0-9]+/); split(substr($0, RSTART + 10, RLENGTH - 10), c, ", ")
      pending = c[1] "x" c[2]; pending_full = asked && $0 !~ /array\[0\]/ }
    / -> xdg_surface@[0-9]+\.ack_configure\(/ { acked = pending; acked_full = pending_full }
    # A buffer, and its size: shared memory, or a dmabuf.
    /\.(create_buffer|create_immed)\(new id wl_buffer@/ {
      match($0, /\((new id wl_buffer@[0-9]+), [^)]*/); split(substr($0, RSTART + 1, RLENGTH - 1), b, ", ")
      if ($0 ~ /create_immed/) size[id(b[1])] = b[2] "x" b[3]; else size[id(b[1])] = b[3] "x" b[4] }
    / -> wl_surface@[0-9]+\.attach\(/ {
      surface = $0; sub(/.*-> wl_surface@/, "", surface); sub(/\..*/, "", surface)
      if (surface == main) attached = ($0 ~ /attach\(nil/) ? "none" : size[id($0)] }
    / -> wl_surface@[0-9]+\.commit\(/ {
      surface = $0; sub(/.*-> wl_surface@/, "", surface); sub(/\..*/, "", surface)
      if (surface != main) next
      committed = attached
      if (toplevel && first == "" && attached != "none") first = attached }
    # The keyboard focus.
    / wl_keyboard@[0-9]+\.enter\(/ && !/ -> / { split($0, k, ", "); focused = (id(k[2]) == main) }
    / wl_keyboard@[0-9]+\.leave\(/ && !/ -> / { focused = 0 }
    END {
      if (!toplevel) { print "hidden"; exit }
      print "shown " (acked == "" ? "-" : acked) " " (first == "" ? "-" : first) " " \
        (committed == "" ? "-" : committed) (acked_full ? " fullscreen" : " windowed") (focused ? " focused" : "") }'
}
wayland_window() { alive; wayland_window_state | grep -q '^shown '; }
wayland_hidden() {
  alive
  last_seen="the game window: $(wayland_window_state)"
  [ "$(wayland_window_state)" = hidden ]
}
# Full screen, as acknowledged, and drawn at the screen's size from its
# first frame on.
wayland_window_shown() {
  local size=${screen_w}x${screen_h}
  last_seen="the game window: $(wayland_window_state)"
  [[ "$(wayland_window_state)" = "shown $size $size $size fullscreen"* ]]
}
# The window shown again (or for the first time), as it says, and the
# menu drawn in it where the desktop takes screenshots. Where it takes none
# (mutter with no X server shows no one its picture), only the window's
# word is had, that buffers of the screen's size were committed, and the
# message says no more.
wait_for_wayland_window() { # when
  wait_for "the window full screen, its buffers of the screen's size from the first, $1" wayland_window_shown
  if can_shoot; then
    wait_for "the menu $1" menu_shown
  fi
}
# And with the keyboard.
wayland_window_focused() {
  local size=${screen_w}x${screen_h}
  last_seen="the game window: $(wayland_window_state)"
  [ "$(wayland_window_state)" = "shown $size $size $size fullscreen focused" ]
}

# Moves the pointer to X Y on the screen: whether the compositor then says
# it is at X Y on the game window (the last place it gave, entering it or
# moving on it); a window not yet in place, or not yet under the pointer,
# gets it elsewhere, or not at all.
wayland_pointer_lands() { # x y
  alive
  send_input move "$1" "$2"
  wayland_pointer_at "$1" "$2"
}
# Whether the compositor last said the pointer is at X Y on the game
# window, entering it or moving on it.
wayland_pointer_at() { # x y
  alive
  local at
  at=$(grep -v ' -> ' "$work/err" | grep -E ' wl_pointer[@#][0-9]+\.(enter|motion)\(' | tail -n 1 \
    | sed -nE 's/.*, (-?[0-9.]+), (-?[0-9.]+)\)$/\1 \2/p')
  last_seen="the pointer at $1 $2 on the screen, at ${at:-nothing} on the window"
  awk -v x="$1" -v y="$2" '{ exit !($1 == x && $2 == y) }' <<<"${at:-none none}"
}

# ---------------------------------------------------------------------------
# The fight on the console
# ---------------------------------------------------------------------------
# The screen of the hero's first turn, as the unit tests expect it too.
first_screen() { cat "$tests_dir/expected/first_screen.txt"; }

# True once the game has shown its combat menu n times.
menus_shown() { alive; [ "$(grep -c '^3\. Escape$' "$work/out")" -ge "$1" ]; }
lines_at_least() { alive; [ "$(wc -l <"$work/out")" -ge "$1" ]; }
# shellcheck disable=SC2034 # for cases.sh
screen_lines=$(first_screen | wc -l)

# True once the nth combat screen has been shown whole: the game waits for
# the player's choice.
screen_shown() {
  menus_shown "$1" && [ "$(tail -n 2 "$work/out" | tr '\n' '|')" = "3. Escape||" ]
}

# Splits the transcript into the combat screens (screen.1, screen.2, ...)
# and the lines after each (gap.1, gap.2, ...).
split_transcript() {
  rm -f "$work"/screen.* "$work"/gap.*
  awk -v dir="$work" '
    { line[NR] = $0 }
    END {
      n = 0; i = 1; gap = dir "/gap.0"
      while (i <= NR) {
        if (line[i] == "" && line[i + 1] == "Quenor le dieu") {
          f = dir "/screen." ++n
          while (i <= NR && line[i] != "3. Escape") print line[i++] > f
          print line[i++] > f   # "3. Escape"
          print line[i++] > f   # the empty line closing the screen
          gap = dir "/gap." n
          printf "" > gap
        } else {
          print line[i++] > gap
        }
      }
    }' "$work/out"
}

# The enemy blocks of a screen, from "Arzkalin" on.
enemies_of() { sed -n '/^Arzkalin$/,$p' "$@"; }

# Checks the lines of a gap against extended regular expressions, one each.
expect_gap() { # n pattern...
  local file=$work/gap.$1
  shift
  [ "$(wc -l <"$file")" -eq "$#" ] || fail "$(basename "$file"): expected $# lines, got: $(cat "$file")"
  local i=1 pattern
  for pattern in "$@"; do
    sed -n "${i}p" "$file" | grep -qxE "$pattern" \
      || fail "$(basename "$file") line $i is '$(sed -n "${i}p" "$file")', expected /$pattern/"
    i=$((i + 1))
  done
}
# Checks the last lines of a gap, as expect_gap checks a whole one.
expect_gap_ends() { # n pattern...
  local n=$1
  shift
  tail -n "$#" "$work/gap.$n" >"$work/gap.$n-end"
  expect_gap "$n-end" "$@"
}
# shellcheck disable=SC2034 # for cases.sh
arzkalin_turn=("Arzkalin's turn" "Arzkalin (casts|fails) (Tsunami|Rolling Rock|Lightning)")
# shellcheck disable=SC2034 # for cases.sh
coindithai_turn=("Coindithaï's turn" "Coindithaï (casts|fails) Bubble")

# ---------------------------------------------------------------------------
# The desktop: a window manager and a terminal window
# ---------------------------------------------------------------------------
# The terminal shows the game's standard output, as the player's terminal
# would; it covers the top left of the screen, Play's box included.
start_terminal() {
  need_traits window_manager
  need_tools xterm
  : >"$work/out"
  xterm -geometry 100x45+0+0 -title "Combat terminal" -e tail -f "$work/out" >/dev/null 2>&1 &
  term_pid=$!
  helper_pids+=("$term_pid")
  wait_for "the terminal window" terminal_mapped
  term=$(hex_id "$(window_of "$term_pid" 'Combat terminal')")
  # A window manager may keep a new window from the focus (xfwm4 does, at
  # times): the player would then click it, the test asks as a task bar.
  terminal_active || desktop_request activate "$term"
  wait_for "the terminal to be active" terminal_active
}
terminal_mapped() { window_of "$term_pid" 'Combat terminal' --onlyvisible >/dev/null; }
# Active, where the window manager says which window is; else with the
# keyboard.
terminal_active() {
  if have client_list; then
    [ "$(active_window)" = "$term" ]
  else
    [ "$(hex_id "$(xdotool getwindowfocus -f)")" = "$term" ]
  fi
}
# Window ids as xprop prints them. An empty id would make xwininfo wait for
# a window to be picked with the mouse.
hex_id() { [ -n "$1" ] || fail "no window id"; printf '0x%x' "$1"; }

# A pager's or task bar's request about a window: close or activate; or
# delete, a window manager's close request, sent to the window itself.
desktop_request() {
  [ -x "${QEROVIN_DESKTOP_REQUEST:-}" ] || fail "QEROVIN_DESKTOP_REQUEST does not name tests/desktop_request"
  "$QEROVIN_DESKTOP_REQUEST" "$@"
}

# Window properties, one word each.
wm_state() { xprop -id "$1" WM_STATE | awk '/window state:/ { print $3 }'; }
map_state() { xwininfo -id "$1" | awk '/Map State:/ { print $3 }'; }
placed_at() { # WxH+X+Y on the screen
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h "+" x "+" y }'
}
top_of_stacking() { xprop -root _NET_CLIENT_LIST_STACKING | awk '{ print $NF }'; }
# The first value only: xfwm4 adds a second.
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p'; }
managed_windows() { xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr -d ','; }
game_hex_id() { local w; w=$(window_id) && hex_id "$w"; }

# During a fight: the game window withdrawn (unmapped, and, where the
# window manager lists the windows it manages, not among them), the
# terminal viewable, active and with the keyboard focus.
made_way() {
  alive
  local w focus
  w=$(game_hex_id) || return 1
  focus=$(hex_id "$(xdotool getwindowfocus -f)")
  last_seen="game window $(wm_state "$w") $(map_state "$w"), managed: $(managed_windows);"
  last_seen+=" terminal $(map_state "$term"), active $(active_window), focus $focus"
  [ "$(map_state "$w")" = IsUnMapped ] && [ "$(wm_state "$w")" != Normal ] \
    && [ "$(wm_state "$w")" != Iconic ] && [ "$(map_state "$term")" = IsViewable ] \
    && [ "$focus" = "$term" ] || return 1
  if have client_list; then
    ! managed_windows | grep -qw "$w" && [ "$(active_window)" = "$term" ] || return 1
  fi
  last_seen=
}

# After a fight, the window manager's part: the game window mapped (and
# managed, where the window manager puts it full screen), in front and
# active. Where the window manager says nothing of what is in front, the
# window has the keyboard, and came_back sees the menu over the terminal.
back_in_front() {
  alive
  local w
  w=$(game_hex_id) || return 1
  last_seen="game window $(wm_state "$w") $(map_state "$w"), active $(active_window),"
  last_seen+=" top of stacking $(top_of_stacking), focus $(hex_id "$(xdotool getwindowfocus -f)")"
  [ "$(map_state "$w")" = IsViewable ] || return 1
  ! have full_screen || [ "$(wm_state "$w")" = Normal ] || return 1
  if have client_list; then
    [ "$(active_window)" = "$w" ] && [ "$(top_of_stacking)" = "$w" ] || return 1
  else
    [ "$(hex_id "$(xdotool getwindowfocus -f)")" = "$w" ] || return 1
  fi
  last_seen=
}

# And the rest: full screen, the keyboard focus in it, and the whole menu
# drawn over the terminal.
came_back() {
  back_in_front || return 1
  local w geometry focus
  w=$(game_hex_id) || return 1
  geometry=$(placed_at "$w")
  focus=$(hex_id "$(xdotool getwindowfocus -f)")
  last_seen="game window $geometry $(xprop -id "$w" _NET_WM_STATE), focus $focus"
  [ "$geometry" = "${screen_w}x${screen_h}+0+0" ] \
    && xprop -id "$w" _NET_WM_STATE | grep -qw _NET_WM_STATE_FULLSCREEN && [ "$focus" = "$w" ] || return 1
  keeps_compositor "$w" || { last_seen="the window's $(xprop -id "$w" _NET_WM_BYPASS_COMPOSITOR)"; return 1; }
  menu_shown || return 1
  black_above_menu || { last_seen="above the menu: not black"; return 1; }
}

# A window manager runs: someone redirects the root's map requests
# (ICCCM), which only a window manager does.
wm_runs() { xwininfo -root -events | grep -qw SubstructureRedirect; }
wm_gone() { ! wm_runs; }
# The window named in the root's _NET_SUPPORTING_WM_CHECK names itself:
# the one that runs has said so (or one that has gone left it behind).
wm_check_sound() {
  local wm
  wm=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
  [ -n "$wm" ] && xprop -id "$wm" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "$wm\$"
}
wm_check_stale() { ! wm_check_sound; }
# Up, and named (the window managers the cases start name themselves).
wm_up() { wm_runs && wm_check_sound; }

# With no window manager: the game window mapped over the whole screen,
# with the menu drawn.
covers_screen() {
  alive
  local w
  w=$(game_hex_id) || return 1
  last_seen="game window $(map_state "$w") $(placed_at "$w")"
  [ "$(map_state "$w")" = IsViewable ] && [ "$(placed_at "$w")" = "${screen_w}x${screen_h}+0+0" ] || return 1
  menu_shown
}

# Managed by the window manager, full screen, with the keyboard focus (or
# without: managed_full_screen).
managed_and_focused() {
  managed_full_screen || return 1
  local w
  w=$(game_hex_id) || return 1
  last_seen="game window $(wm_state "$w") $(placed_at "$w"), focus $(hex_id "$(xdotool getwindowfocus -f)")"
  [ "$(hex_id "$(xdotool getwindowfocus -f)")" = "$w" ] || return 1
  last_seen=
}
managed_full_screen() {
  alive
  local w
  w=$(game_hex_id) || return 1
  last_seen="game window $(wm_state "$w") $(placed_at "$w")"
  [ "$(wm_state "$w")" = Normal ] && [ "$(placed_at "$w")" = "${screen_w}x${screen_h}+0+0" ] || return 1
  last_seen=
}

# The window asks a compositor to keep drawing it, full screen too: 2, "do
# not bypass" (EWMH); GLFW's 1 asks to bypass it, and none leaves it free.
keeps_compositor() { xprop -id "$1" _NET_WM_BYPASS_COMPOSITOR | grep -q ' = 2$'; }

# The processes of this case's desktop (with-desktop.sh's
# QEROVIN_DESKTOP_PID, else this case's) and all they started: another
# desktop's, another test's or another user's are none of its business.
desktop_processes() {
  ps -e -o pid=,ppid= | awk -v root="${QEROVIN_DESKTOP_PID:-$$}" '
    { parent[$1] = $2 }
    END {
      for (p in parent)
        for (q = p; q in parent; q = parent[q])
          if (q == root) { print p; break }
    }'
}

carries_desktop_mark() { # pid
  [ -n "${QEROVIN_DESKTOP_PID:-}" ] &&
    tr '\0' '\n' 2>/dev/null <"/proc/$1/environ" | grep -qxF "QEROVIN_DESKTOP_PID=$QEROVIN_DESKTOP_PID"
}

# No window manager's "not responding" dialog: KDE's is a window of
# kwin_killer_helper, Xfce's of helper-dialog, GNOME Shell's its own, which
# a bare mutter, having none, reports in its log when it would show it. A
# dialog would take the focus, and its default answer kills the game.
no_kill_dialog() {
  alive
  local dialogs
  dialogs=$(pgrep -a -f '(^|/)(kwin_killer_helper|helper-dialog) ' |
    awk -v ours=" $(desktop_processes | paste -sd ' ') " 'index(ours, " " $1 " ")' || true)
  # A window manager may start its dialog detached (forked twice), out of
  # the desktop's tree: it still carries the desktop's QEROVIN_DESKTOP_PID
  # in its environment, as all that the desktop starts does.
  local pid
  for pid in $(pgrep -f '(^|/)(kwin_killer_helper|helper-dialog) ' || true); do
    ! carries_desktop_mark "$pid" || dialogs+=" $(ps -o pid=,args= -p "$pid")"
  done
  [ -z "$dialogs" ] || fail "a 'not responding' dialog runs: $dialogs"
  ! grep -q meta_close_dialog_show "${QEROVIN_DESKTOP_LOG:-/dev/null}" \
    || fail "mutter would show its 'not responding' dialog"
}

# Runs "$@" every fifth of a second for $1 seconds; each run must pass.
hold_for() { # seconds command...
  local deadline=$((SECONDS + $1))
  shift
  while [ "$SECONDS" -lt "$deadline" ]; do
    "$@"
    sleep 0.2
  done
}

# The milliseconds since the epoch.
now_ms() { date +%s%3N; }

# What the game window shows on the way back after a fight, from the first
# frame the X server paints as it maps the window, before the game can
# draw (tests/watch_frames): in Play's and Quit's boxes, how many pixels
# have the focus mark's colour, frame by frame, into $work/frames. Call
# while the window is out of the way; watch_way_back_end waits for it.
watch_way_back() { # window
  local name cx cy x0 y0 x1 y1 boxes_watched=()
  for name in play quit; do
    read -r cx cy x0 y0 x1 y1 < <(box_of "$name")
    # A box may be drawn on the row or column before its first clickable one.
    boxes_watched+=("$((x0 - 1)),$((y0 - 1)),$x1,$y1")
  done
  watch_colour_on_way_back "$1" F5F5F5 "${boxes_watched[@]}"
}
# The same for any colour, in any boxes (X0,Y0,X1,Y1 each).
watch_colour_on_way_back() { # window RRGGBB box...
  [ -x "${QEROVIN_WATCH_FRAMES:-}" ] || fail "QEROVIN_WATCH_FRAMES does not name tests/watch_frames, built"
  local window=$1 colour=$2
  shift 2
  # Emptied here, not only by the watcher's own redirection: until the
  # watcher has started, the wait below would read the last watch's
  # "waiting", and the fight could end before anything watches.
  : >"$work/frames"
  "$QEROVIN_WATCH_FRAMES" "$window" 1500 "$colour" "$@" >"$work/frames" 2>"$work/frames.err" &
  watcher_pid=$!
  helper_pids+=("$watcher_pid")
  wait_for "the frames to be watched" grep -qx waiting "$work/frames"
}
watch_way_back_end() {
  local status=0
  wait "$watcher_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the frames could not be watched: $(cat "$work/frames.err")"
  grep -q '^frame ' "$work/frames" || fail "no frame was read after the window came back"
}
# The frames in which BUTTON's box shows the focus mark: half of the mark's
# pixels or more (the mark is 3 pixels wide round the box; no other pixel
# of the menu, nor of what was on the screen, has its colour).
frames_marked() { # play|quit
  local column=4 cx cy x0 y0 x1 y1
  [ "$1" = play ] || column=5
  read -r cx cy x0 y0 x1 y1 < <(box_of "$1")
  awk -v c="$column" -v least=$((3 * (x1 - x0 + y1 - y0 + 2))) '$1 == "frame" && $c >= least' "$work/frames"
}

# Another client's window over part of the screen (tests/cover_window):
# override-redirect and of one colour, so it takes no focus and no window
# manager moves it or stacks the game over it; cover is its id.
start_cover() { # x y width height RRGGBB
  [ -x "${QEROVIN_COVER_WINDOW:-}" ] || fail "QEROVIN_COVER_WINDOW does not name tests/cover_window, built"
  "$QEROVIN_COVER_WINDOW" "$@" >"$work/cover" 2>&1 &
  cover_pid=$!
  helper_pids+=("$cover_pid")
  wait_for "the cover window" grep -q '^shown ' "$work/cover"
  cover=$(sed -n 's/^shown //p' "$work/cover")
}
end_cover() {
  kill "$cover_pid"
  wait "$cover_pid" 2>/dev/null || true
  wait_for "the cover window to go" cover_gone
}
cover_gone() { ! xwininfo -id "$cover" >/dev/null 2>&1; }

# On a desktop the window must be back before it can be clicked.
wait_for_menu_after_fight() {
  ! have window_manager || wait_for "the window to come back" came_back
  wait_for "the menu" menu_waiting
}

# The terminal and the game on the desktop, and the first fight under way,
# the window out of its way; game_window is the window's id.
start_first_fight_on_desktop() {
  start_terminal
  start_game
  game_window=$(game_hex_id)
  click_button play
  wait_for "the window to make way" made_way
  wait_for "the first fight" screen_shown 1
}

still_fighting() { fight_reading || fail "the fight no longer reads its input"; }
out_of_the_way_without_dialog() {
  no_kill_dialog
  made_way || fail "the window did not stay out of the way"
}
out_of_the_way_without_keyboard() {
  made_way || fail "the window came forward during the fight"
  [ "$(hex_id "$(xdotool getwindowfocus -f)")" != "$game_window" ] || fail "the frozen window has the keyboard"
}

# ---------------------------------------------------------------------------
# What the cases run
# ---------------------------------------------------------------------------
need_tools cc xdotool xwininfo xprop "$import" "$convert"
if have input=remote_desktop || have shot=kwin; then need_tools gjs; fi
# main_thread_in's system call numbers, looked up by name. Where there is no
# poll system call (arm64), glibc's poll() makes ppoll.
{ read -r sys_read sys_poll < <(printf '%s\n' '#include <sys/syscall.h>' '#ifdef SYS_poll' 'SYS_read SYS_poll' \
  '#else' 'SYS_read SYS_ppoll' '#endif' | cc -E -P -x c - | grep .) \
  && [[ "$sys_read $sys_poll" =~ ^[0-9]+\ [0-9]+$ ]]; } \
  || fail "<sys/syscall.h> gives no numbers for read and poll"

