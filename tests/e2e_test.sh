#!/usr/bin/env bash
# End-to-end tests of the built game, driven as a player would: the window
# is found by its title, looked at through screenshots and clicked with
# xdotool (on mutter, through its RemoteDesktop API); the fight is typed into the game's standard input (a FIFO, or a
# pseudo-terminal in tmux) and read back from its standard output. Some
# cases run on a desktop, with an xterm beside the game.
#
# Usage: e2e_test.sh GAME CASE, under scripts/with-xvfb.sh or
# scripts/with-desktop.sh (which give each run its own X server, and say
# which desktop in QEROVIN_DESKTOP); the cases are listed at the end.
# QEROVIN_DESKTOP_REQUEST names tests/desktop_request, built.
# QEROVIN_E2E_PRELOAD, when set, is preloaded into the game only (see
# tests/CMakeLists.txt: the sanitizer build keeps the GL driver loaded).
set -euo pipefail

game=$1
case_name=$2
tests_dir=$(cd "$(dirname "$0")" && pwd)
desktop=${QEROVIN_DESKTOP:-bare}
import=/usr/bin/import
convert=/usr/bin/convert
timeout_s=${QEROVIN_E2E_TIMEOUT:-30}
game_cmd=("$game")
[ -z "${QEROVIN_E2E_PRELOAD:-}" ] || game_cmd=(env "LD_PRELOAD=$QEROVIN_E2E_PRELOAD" "$game")

work=$(mktemp -d)
game_pid=
# Set when the game runs in tmux: the game is not this shell's child, and
# its exit status is written here.
status_file=
helper_pids=()
tmux_cmd=(tmux -S "$work/tmux.socket" -f /dev/null)
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  [ ! -S "$work/tmux.socket" ] || "${tmux_cmd[@]}" kill-server 2>/dev/null || true
  local pid
  for pid in "${helper_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  [ -z "${last_seen:-}" ] || echo "last seen on screen: $last_seen" >&2
  keep_shot failed
  if [ -f "$work/out" ]; then echo "--- game stdout:" >&2; cat "$work/out" >&2; fi
  if [ -f "$work/err" ]; then echo "--- game stderr:" >&2; cat "$work/err" >&2; fi
  exit 1
}

# QEROVIN_E2E_SHOTS, when set, names a folder that keeps screenshots of
# some steps, and of the screen at a failure.
keep_shot() {
  [ -n "${QEROVIN_E2E_SHOTS:-}" ] && [ -f "$work/shot.png" ] || return 0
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
start_game() {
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

wait_for_menu() {
  wait_for "the game window" window_present
  read -r screen_w screen_h < <(xdotool getdisplaygeometry)
  wait_for "the menu to be drawn" menu_shown
}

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
# The terminal echoes what is typed: once it shows a line, the terminal
# holds it as input.
pane_shows() { "${tmux_cmd[@]}" capture-pane -p -t game | grep -qxF "$1"; }

window_present() { window_id >/dev/null; }
game_running() { kill -0 "$game_pid" 2>/dev/null && [ ! -s "${status_file:-/nonexistent}" ]; }
game_ended() { ! game_running; }
alive() { game_running || fail "the game has ended"; }

# The state of the game's main thread, from its current system call: the
# fight waits in read(2) on standard input, the menu in poll(2) for input
# events.
main_thread_in() { # read|poll
  local call fd rest
  read -r call fd rest <"/proc/$game_pid/syscall" || return 1
  case $1 in
    read) [ "$call" = 0 ] && [ "$fd" = 0x0 ] ;;
    poll) [ "$call" = 7 ] ;;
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
  if [ "$desktop" = mutter ]; then
    remote_desktop "$@"
    return
  fi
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
    coproc REMOTE_DESKTOP { exec gjs "$tests_dir/remote_desktop.js"; }
    helper_pids+=("$REMOTE_DESKTOP_PID")
  fi
  echo "$*" >&"${REMOTE_DESKTOP[1]}"
  local answer
  read -r -t "$timeout_s" answer <&"${REMOTE_DESKTOP[0]}" && [ "$answer" = done ] \
    || fail "mutter's RemoteDesktop did not take: $*"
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
# The three buttons, laid out from the screen size: name, box colour, label
# colour, size divisor, centre as a fraction of the height (all are
# horizontally centred).
buttons=(
  "play 0079F1 000000 8 0.5"
  "options 828282 000000 16 0.6"
  "quit E62937 FFFFFF 16 0.7"
)

# Prints, for a button: centre x y, and its box x0 y0 x1 y1 rounded inward.
box_of() {
  local b fields
  for b in "${buttons[@]}"; do
    read -r -a fields <<<"$b"
    [ "${fields[0]}" = "$1" ] || continue
    awk -v W="$screen_w" -v H="$screen_h" -v div="${fields[3]}" -v fy="${fields[4]}" 'BEGIN {
      w = int(W / div); h = int(H / div); cx = W * 0.5; cy = H * fy
      x = cx - w / 2; y = cy - h / 2
      printf "%d %d %d %d %d %d\n", cx, cy, int(x) + 1, int(y) + 1, int(x + w) - 1, int(y + h) - 1
    }'
    return
  done
  fail "no button $1"
}

# The screen; on Xwayland, whose root window holds no picture, the game
# window's own (it covers the screen whenever the menu is checked).
# An empty id would make import wait for a window to be picked, and an
# unmapped window can keep it waiting too.
shoot() {
  local w=root
  case $desktop in
    mutter | kwin)
      # The window's own pixels: they show the menu before the compositor
      # has put the window full screen at the origin, where it is clicked.
      w=$(game_hex_id) || return 1
      [ "$(map_state "$w")" = IsViewable ] && [ "$(placed_at "$w")" = "${screen_w}x${screen_h}+0+0" ] || return 1
      ;;
  esac
  timeout 10 "$import" -silent -window "$w" "$work/shot.png"
}

# The colours in a region of the last screenshot, one "#RRGGBB" a line,
# most frequent first.
colours_in() { # x0 y0 x1 y1
  "$convert" "$work/shot.png" -crop "$(($3 - $1))x$(($4 - $2))+$1+$2" +repage \
      -format %c histogram:info:- | sort -rn | grep -o '#[0-9A-F]\{6\}'
}

# The box interior holds its own colour and its label's, and nothing else.
button_shown() { # name box label
  local cx cy x0 y0 x1 y1
  read -r cx cy x0 y0 x1 y1 < <(box_of "$1")
  local found
  found=$(colours_in "$x0" "$y0" "$x1" "$y1" | tr '\n' ' ')
  last_seen="$1 box ${x0},${y0} to ${x1},${y1} holds: $found"
  [ "$found" = "#$2 #$3 " ]
}

menu_shown() {
  alive
  shoot || return 1
  local b fields
  for b in "${buttons[@]}"; do
    read -r -a fields <<<"$b"
    button_shown "${fields[0]}" "${fields[1]}" "${fields[2]}" || return 1
  done
  last_seen=
}

click_button() {
  local cx cy rest
  read -r cx cy rest < <(box_of "$1")
  click "$cx" "$cy"
}

# ---------------------------------------------------------------------------
# The fight on the console
# ---------------------------------------------------------------------------
# The screen of the hero's first turn: the hero and both enemies have
# counted down nine ticks together, the hero has reached 0.
first_screen() {
  cat <<'SCREEN'

Quenor le dieu
Mage
Xp: 0
Health: 50/50
Shield: 20/20
Mana: 50/50
Energy: 0/0
Speed: 0/10
Escape: 100%
Menace: 70%

Arzkalin
Xp: 60
Health: 70/70
Shield: 60/60
Speed: 1/10
Mana: 100/100
Escape: 100%
Menace: 50%
Spells: Tsunami, Rolling Rock, Lightning, 

Coindithaï
Xp: 32
Health: 30/30
Shield: 15/15
Speed: 11/20
Mana: 10/10
Escape: 90%
Menace: 80%
Spells: Bubble, 

1. Spell book
2. Cast spell
3. Escape

SCREEN
}

# True once the game has shown its combat menu n times.
menus_shown() { alive; [ "$(grep -c '^3\. Escape$' "$work/out")" -ge "$1" ]; }
lines_at_least() { alive; [ "$(wc -l <"$work/out")" -ge "$1" ]; }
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
arzkalin_turn=("Arzkalin's turn" "Arzkalin (casts|fails) (Tsunami|Rolling Rock|Lightning)")
coindithai_turn=("Coindithaï's turn" "Coindithaï (casts|fails) Bubble")

# ---------------------------------------------------------------------------
# The desktop: a window manager and a terminal window
# ---------------------------------------------------------------------------
# The terminal shows the game's standard output, as the player's terminal
# would; it covers the top left of the screen, Play's box included.
start_terminal() {
  [ "$desktop" != bare ] || fail "this case needs a desktop (run it under scripts/with-desktop.sh)"
  [ -x "${QEROVIN_DESKTOP_REQUEST:-}" ] || fail "QEROVIN_DESKTOP_REQUEST does not name tests/desktop_request"
  : >"$work/out"
  xterm -geometry 100x45+0+0 -title "Combat terminal" -e tail -f "$work/out" >/dev/null 2>&1 &
  term_pid=$!
  helper_pids+=("$term_pid")
  wait_for "the terminal window" terminal_mapped
  term=$(hex_id "$(window_of "$term_pid" 'Combat terminal')")
  # A window manager may keep a new window from the focus (xfwm4 does, at
  # times): the player would then click it, the test asks as a task bar.
  [ "$(active_window)" = "$term" ] || desktop_request activate "$term"
  wait_for "the terminal to be active" terminal_active
}
terminal_mapped() { window_of "$term_pid" 'Combat terminal' --onlyvisible >/dev/null; }
terminal_active() { [ "$(active_window)" = "$term" ]; }
# Window ids as xprop prints them. An empty id would make xwininfo wait for
# a window to be picked with the mouse.
hex_id() { [ -n "$1" ] || fail "no window id"; printf '0x%x' "$1"; }

# A pager's or task bar's request about a window: close or activate.
desktop_request() { "$QEROVIN_DESKTOP_REQUEST" "$@"; }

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

# During a fight: the game window withdrawn (unmapped, and not among the
# windows the window manager manages), the terminal viewable and active.
made_way() {
  alive
  local w
  w=$(game_hex_id) || return 1
  last_seen="game window $(wm_state "$w") $(map_state "$w"), managed: $(managed_windows);"
  last_seen+=" terminal $(map_state "$term"), active $(active_window)"
  [ "$(map_state "$w")" = IsUnMapped ] && [ "$(wm_state "$w")" != Normal ] \
    && [ "$(wm_state "$w")" != Iconic ] && ! managed_windows | grep -qw "$w" \
    && [ "$(map_state "$term")" = IsViewable ] && [ "$(active_window)" = "$term" ] || return 1
  last_seen=
}

# After a fight, the window manager's part: the game window mapped, in
# front and active.
back_in_front() {
  alive
  local w
  w=$(game_hex_id) || return 1
  last_seen="game window $(wm_state "$w") $(map_state "$w"), active $(active_window),"
  last_seen+=" top of stacking $(top_of_stacking)"
  [ "$(wm_state "$w")" = Normal ] && [ "$(map_state "$w")" = IsViewable ] \
    && [ "$(active_window)" = "$w" ] && [ "$(top_of_stacking)" = "$w" ] || return 1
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
  menu_shown || return 1
  local cx cy x0 y0 x1 y1
  read -r cx cy x0 y0 x1 y1 < <(box_of play)
  [ "$(colours_in 0 0 "$screen_w" "$((y0 - 2))")" = "#000000" ] || { last_seen="above the menu: not black"; return 1; }
}

# No window manager's "not responding" dialog: KDE's is a window of
# kwin_killer_helper, Xfce's of helper-dialog, GNOME Shell's its own, which
# a bare mutter, having none, reports in its log when it would show it. A
# dialog would take the focus, and its default answer kills the game.
no_kill_dialog() {
  alive
  local dialogs
  if dialogs=$(pgrep -a -f '(^|/)(kwin_killer_helper|helper-dialog) '); then
    fail "a 'not responding' dialog runs: $dialogs"
  fi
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

# ---------------------------------------------------------------------------
# Cases
# ---------------------------------------------------------------------------
case_menu() {
  start_game
  local w geometry
  w=$(window_id) || fail "the game window is gone"
  [ "$(xdotool getwindowname "$w")" = "Combat Qerovin" ] || fail "wrong window title"
  geometry=$(xwininfo -id "$w" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  [ "$geometry" = "${screen_w}x${screen_h}" ] || fail "window is $geometry, not full screen"
  # menu_shown has already checked the boxes; outside them is the black
  # background.
  local cx cy x0 y0 x1 y1
  read -r cx cy x0 y0 x1 y1 < <(box_of play)
  [ "$(colours_in 0 0 "$screen_w" "$((y0 - 2))")" = "#000000" ] || fail "something is drawn above the menu"
  read -r cx cy x0 y0 x1 y1 < <(box_of quit)
  [ "$(colours_in 0 "$((y1 + 2))" "$screen_w" "$screen_h")" = "#000000" ] || fail "something is drawn below the menu"
  expect_no_output
}

case_clicks() {
  start_game
  local px py px0 py0 px1 py1 ox oy ox0 oy0 ox1 oy1 qx qy qx0 qy0 qx1 qy1
  read -r px py px0 py0 px1 py1 < <(box_of play)
  read -r ox oy ox0 oy0 ox1 oy1 < <(box_of options)
  read -r qx qy qx0 qy0 qx1 qy1 < <(box_of quit)
  # Options, and points just outside the clickable boxes.
  local points=(
    "$ox $oy"
    "$ox0 $oy0"
    "$((px0 - 4)) $py"
    "$px $(((py1 + oy0) / 2))"
    "$((qx1 + 4)) $qy"
    "$qx $((qy1 + 4))"
    "5 5"
  )
  local p
  for p in "${points[@]}"; do
    # shellcheck disable=SC2086
    click $p
  done
  sleep 0.5
  game_running || fail "a click outside Play and Quit ended the game"
  menu_shown || fail "the menu changed after clicks outside Play and Quit"
  # Clicks are handled in order, so once Quit has been acted on, so have
  # the clicks before it.
  click_button quit
  expect_exit 0
  expect_no_output
}

case_play() {
  start_game
  expect_no_output
  click_button play
  wait_for "the first combat screen" menus_shown 1
  wait_for "the whole first combat screen" lines_at_least "$screen_lines"
  split_transcript
  [ "$(cat "$work/screen.1"; echo .)" = "$(first_screen; echo .)" ] && [ ! -s "$work/gap.1" ] || {
    diff <(first_screen) "$work/out" >&2 || true
    fail "the first combat screen differs"
  }

  # Fire Ball (up, right, up) hits both enemies for 10; Arzkalin, next in
  # this tick, plays. At tick 20 the hero plays again, before both enemies.
  type_line 2; type_line 0; type_line 1; type_line 0
  wait_for "the hero's second turn" menus_shown 2
  wait_for "the whole second combat screen" lines_at_least $((2 * screen_lines + 3))
  split_transcript
  expect_gap 1 "Quenor le dieu casts Fire Ball" "${arzkalin_turn[@]}"
  [ "$(enemies_of "$work/screen.2")" = "$(first_screen | enemies_of | sed \
      -e 's|^Shield: 60/60$|Shield: 50/60|' -e 's|^Shield: 15/15$|Shield: 5/15|' \
      -e 's|^Speed: 11/20$|Speed: 1/20|')" ] \
    || fail "the enemies at the hero's second turn: $(cat "$work/screen.2")"
  grep -qx 'Mana: 45/50' "$work/screen.2" || fail "Fire Ball did not cost 5 mana: $(cat "$work/screen.2")"

  # Any other number ends the fight, once the rest of the tick is played.
  type_line 4
  wait_for "the end of the fight" lines_at_least $((2 * screen_lines + 7))
  game_running || fail "the game ended with the fight"

  # The menu is back: Play starts a second fight, on fresh enemies, with
  # the mana the hero spent still spent.
  wait_for "the menu after the fight" menu_shown
  click_button play
  wait_for "the second fight's combat screen" menus_shown 3
  wait_for "the whole combat screen" lines_at_least $((3 * screen_lines + 7))
  split_transcript
  expect_gap 2 "${arzkalin_turn[@]}" "${coindithai_turn[@]}"
  [ "$(enemies_of "$work/screen.3")" = "$(first_screen | enemies_of)" ] \
    || fail "the second fight does not start on fresh enemies: $(cat "$work/screen.3")"
  grep -qx 'Mana: 45/50' "$work/screen.3" || fail "the hero's mana was restored: $(cat "$work/screen.3")"
  grep -qx 'Speed: 0/10' "$work/screen.3" || fail "the hero's turn does not come after ten ticks"

  type_line 4
  wait_for "the end of the second fight" lines_at_least $((3 * screen_lines + 9))
  wait_for "the menu after the second fight" menu_shown
  click_button quit
  expect_exit 0
  split_transcript
  expect_gap 3 "${arzkalin_turn[@]}"
}

case_close() {
  start_game
  send_input move 20 20 keydown Escape sleep 0.15 keyup Escape
  expect_exit 0
  expect_no_output
}

# On a desktop, each fight: the window makes way and the terminal has the
# keyboard; after the fight the window is back within a second, full
# screen, in front and focused, with the menu drawn, and the game waits for
# input asleep.
case_round_trip() {
  start_terminal
  start_game
  local fight start elapsed
  for fight in 1 2; do
    click_button play
    wait_for "the window to make way for fight $fight" made_way
    wait_for "fight $fight" screen_shown "$fight"
    ! shoot || keep_shot "fight-$fight"
    type_line 4
    wait_for "the end of fight $fight" lines_at_least $((fight * (screen_lines + 2)))
    start=$(now_ms)
    wait_for "the window in front after fight $fight" back_in_front
    elapsed=$(($(now_ms) - start))
    echo "$desktop: the window was back in front ${elapsed} ms after fight $fight ended"
    [ "$elapsed" -le "${QEROVIN_E2E_BACK_MS:-1000}" ] || fail "the window took ${elapsed} ms to come back"
    wait_for "the window to come back whole after fight $fight" came_back
    keep_shot "after-fight-$fight"
    wait_for "the menu to wait for input" menu_waiting
  done
  click_button quit
  expect_exit 0
  split_transcript
  expect_gap 1 "${arzkalin_turn[@]}"
  expect_gap 2 "${arzkalin_turn[@]}"
}

# A press on Play held for a second: the window stays until the button is
# let go (mutter 48 on X11 crashes on the release of a press made on a
# window withdrawn since), then makes way for the fight.
case_held_press() {
  start_terminal
  start_game
  local px py rest
  read -r px py rest < <(box_of play)
  send_input move "$px" "$py" sleep 0.1 down sleep 1
  [ "$(map_state "$(game_hex_id)")" = IsViewable ] || fail "the window made way while the button was held"
  expect_no_output
  send_input up
  wait_for "the window to make way" made_way
  wait_for "the fight" screen_shown 1
  type_line 4
  wait_for "the end of the fight" lines_at_least $((screen_lines + 2))
  wait_for "the window to come back" came_back
  wait_for "the menu" menu_waiting
  click_button quit
  expect_exit 0
}

# On a desktop the window must be back before it can be clicked.
wait_for_menu_after_fight() {
  [ "$desktop" = bare ] || wait_for "the window to come back" came_back
  wait_for "the menu" menu_waiting
}

# Escape pressed and Quit's place clicked during a fight, and a press there
# held from the fight until the menu is back: none of them is acted on, so
# a second fight can be played. Without a window manager they reach the
# frozen window; on a desktop, whatever is there instead.
case_input_mid_fight() {
  [ "$desktop" = bare ] || start_terminal
  start_game
  local qx qy rest
  read -r qx qy rest < <(box_of quit)
  click_button play
  wait_for "the first fight" screen_shown 1
  [ "$desktop" = bare ] || wait_for "the window to make way" made_way
  send_input move "$qx" "$qy" sleep 0.1 keydown Escape sleep 0.15 keyup Escape \
      sleep 0.05 down sleep 0.1 up sleep 0.05 down
  type_line 4
  wait_for "the end of the fight" lines_at_least $((screen_lines + 2))
  wait_for_menu_after_fight
  send_input up
  click_button play
  wait_for "a second fight" screen_shown 2
  type_line 4
  wait_for "the end of the second fight" lines_at_least $((2 * screen_lines + 4))
  wait_for_menu_after_fight
  click_button quit
  expect_exit 0
  split_transcript
  expect_gap 1 "${arzkalin_turn[@]}"
  expect_gap 2 "${arzkalin_turn[@]}"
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

# A close request for the window during a fight, as a pager still showing
# it would send one: there is nothing to close, no "not responding" dialog
# for 15 s, and the terminal keeps the keyboard. After the fight the window
# is back, and a close request then ends the game.
case_close_mid_fight() {
  start_first_fight_on_desktop
  desktop_request close "$game_window"
  hold_for 15 out_of_the_way_without_dialog
  type_line 4
  wait_for "the window to come back" came_back
  desktop_request close "$game_window"
  expect_exit 0
  split_transcript
  expect_gap 1 "${arzkalin_turn[@]}"
}

# An activation request for the window during a fight, as a task bar sends
# one: the window stays out of the way and the keyboard with the terminal.
case_activate_mid_fight() {
  start_first_fight_on_desktop
  desktop_request activate "$game_window"
  hold_for 3 out_of_the_way_without_keyboard
  type_line 4
  wait_for "the window to come back" came_back
  click_button quit
  expect_exit 0
}

out_of_the_way_without_dialog() {
  no_kill_dialog
  made_way || fail "the window did not stay out of the way"
}
out_of_the_way_without_keyboard() {
  made_way || fail "the window came forward during the fight"
  [ "$(hex_id "$(xdotool getwindowfocus -f)")" != "$game_window" ] || fail "the frozen window has the keyboard"
}

# At a terminal, what was typed while the menu was shown, and the rest of
# the line that ended a fight, are not played in the next fight.
case_terminal() {
  start_game_in_terminal
  type_keys clear
  type_keys 4
  wait_for "the terminal to take the keys typed at the menu" pane_shows 4
  click_button play
  wait_for "the first fight" screen_shown 1
  type_keys 1
  wait_for "the hero's second turn" screen_shown 2
  type_keys "4 1"
  wait_for "the end of the first fight" menu_waiting
  click_button play
  wait_for "the second fight" screen_shown 3
  type_keys 4
  wait_for "the end of the second fight" menu_waiting
  click_button quit
  expect_exit 0
  split_transcript
  [ ! -e "$work/screen.4" ] || fail "a word typed ahead was played"
  ! grep -q 'Not a number' "$work/out" || fail "a word typed at the menu was read"
  # The spell book, then the rest of the tick.
  grep -qx 'Fire Ball' "$work/gap.1" || fail "gap.1 does not show the spell book"
  expect_gap_ends 1 "${arzkalin_turn[@]}"
  expect_gap 2 "${arzkalin_turn[@]}" "${coindithai_turn[@]}"
  expect_gap 3 "${arzkalin_turn[@]}"
}

# From a pipe, words written ahead are played as they stand: one written
# while the menu is shown, and the rest of the line that ended a fight.
case_pipe() {
  start_game
  type_line 1
  click_button play
  wait_for "the hero's second turn" screen_shown 2
  type_line "4 1"
  wait_for "the end of the first fight" menu_waiting
  click_button play
  wait_for "the hero's second turn of the second fight" screen_shown 4
  type_line 4
  wait_for "the end of the second fight" menu_waiting
  click_button quit
  expect_exit 0
  split_transcript
  local n
  for n in 1 3; do
    grep -qx 'Fire Ball' "$work/gap.$n" || fail "gap.$n does not show the spell book"
    expect_gap_ends "$n" "${arzkalin_turn[@]}"
  done
  expect_gap 2 "${arzkalin_turn[@]}" "${coindithai_turn[@]}"
  expect_gap 4 "${arzkalin_turn[@]}" "${coindithai_turn[@]}"
}

# Started with a standard stream closed. Without standard input each fight
# ends at once, after the rest of its first tick; without standard output
# the fight is only seen reading its input.
case_closed() { # stdin|stdout|stderr
  local stream=$1
  [ "$stream" != stderr ] || export COMBAT_QEROVIN_LOG=info
  start_game "$stream"
  click_button play
  case $stream in
    stdin)
      wait_for "the fight to end" lines_at_least $((screen_lines + 2))
      ;;
    stdout)
      wait_for "the fight to read the player's choice" fight_reading
      type_line 4
      ;;
    stderr)
      wait_for "the first fight" screen_shown 1
      type_line 4
      wait_for "the end of the fight" lines_at_least $((screen_lines + 2))
      ;;
  esac
  wait_for "the menu" menu_waiting
  menu_shown || fail "the menu is not shown after the fight"
  # The X connection (or anything else) did not take the closed stream's
  # place: a read of it would steal the window's events.
  local fd
  case $stream in stdin) fd=0 ;; stdout) fd=1 ;; stderr) fd=2 ;; esac
  [ "$(readlink "/proc/$game_pid/fd/$fd")" = /dev/null ] \
    || fail "the game's $stream is $(readlink "/proc/$game_pid/fd/$fd"), not /dev/null"
  click_button quit
  expect_exit 0
  if [ "$stream" != stdout ]; then
    split_transcript
    [ "$(cat "$work/screen.1"; echo .)" = "$(first_screen; echo .)" ] || fail "the first combat screen differs"
    expect_gap 1 "${arzkalin_turn[@]}"
  fi
}

# A 100 MB word with no line break, typed during a fight: skipped as one
# word that is not a number, and not held in memory.
case_long_word() {
  start_game
  reset_peak
  click_button play
  wait_for "the first fight" screen_shown 1
  type_line 4
  wait_for "the end of the first fight" menu_waiting
  local normal long
  normal=$(peak_kb)
  reset_peak
  click_button play
  wait_for "the second fight" screen_shown 2
  head -c 100000000 /dev/zero | tr '\0' x >&7
  printf ' 4\n' >&7
  wait_for "the end of the second fight" menu_waiting
  long=$(peak_kb)
  echo "peak memory (VmHWM): ${normal} kB after a normal fight, ${long} kB after the fight with a 100 MB word"
  [ $((long - normal)) -le 16384 ] || fail "the long word cost $((long - normal)) kB of memory"
  click_button quit
  expect_exit 0
  split_transcript
  expect_gap 1 "${arzkalin_turn[@]}"
  expect_gap 2 "Not a number" "${arzkalin_turn[@]}"
}
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status"; }
# Brings the peak down to what the game holds now, so that the peak read
# after a fight is the fight's own, not the window's start-up.
reset_peak() { echo 5 >"/proc/$game_pid/clear_refs"; }

# The menu left alone for a while still answers the first click.
case_idle() {
  local ticks before after idle_s=5
  ticks=$(getconf CLK_TCK)
  start_game
  before=$(cpu_ticks)
  sleep "$idle_s"
  after=$(cpu_ticks)
  echo "idle menu: the game used $(((after - before) * 1000 / ticks)) ms of CPU in ${idle_s} s"
  click_button play
  wait_for "the fight" screen_shown 1
  type_line 4
  wait_for "the end of the fight" lines_at_least $((screen_lines + 2))
  wait_for "the menu" menu_waiting
  click_button quit
  expect_exit 0
}
# User and system time of the whole game process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }

# Taps, a press and its release back to back as a touchpad gives them, each
# act: 20 on Play (each starts a fight) and 20 on Quit (each ends a game).
case_taps() {
  local px py qx qy rest n
  start_game
  read -r px py rest < <(box_of play)
  read -r qx qy rest < <(box_of quit)
  for n in $(seq 20); do
    send_input move "$px" "$py" sleep 0.05 tap
    wait_for "tap $n on Play to start a fight" screen_shown "$n"
    type_line 4
    wait_for "the menu after fight $n" menu_waiting
  done
  for n in $(seq 20); do
    [ "$n" -eq 1 ] || { exec 7>&-; rm -f "$work/in"; start_game; }
    send_input move "$qx" "$qy" sleep 0.05 tap
    expect_exit 0
  done
}

# A window opened over the menu and closed again, with no compositor to
# keep what it covered: the menu is drawn again.
case_expose() {
  start_game
  local cx cy x0 y0 x1 y1
  read -r cx cy x0 y0 x1 y1 < <(box_of play)
  xterm -geometry 40x20+$((x0 - 20))+$((y0 - 20)) -title "Over the menu" -e sleep 60 >/dev/null 2>&1 &
  local xterm_pid=$!
  helper_pids+=("$xterm_pid")
  wait_for "the window over the menu" covered
  kill "$xterm_pid"
  wait "$xterm_pid" 2>/dev/null || true
  wait_for "the menu to be drawn again" menu_shown
  click_button quit
  expect_exit 0
}
covered() { alive; window_of "$xterm_pid" 'Over the menu' --onlyvisible >/dev/null && ! menu_shown; }

# The keyboard: Return plays on Play's focus; Down moves it to Quit, where
# a mark shows it, Up back; Down and Return quit.
case_keyboard() {
  start_game
  # Without a window manager the keyboard goes to the window under the
  # pointer.
  send_input move 5 5 sleep 0.1 key Return
  wait_for "Return to start a fight" screen_shown 1
  type_line 4
  wait_for "the menu after the fight" menu_waiting
  send_input key Down
  wait_for "the focus mark on Quit" marked quit
  send_input key Up
  wait_for "the focus mark on Play" marked play
  send_input key Down sleep 0.1 key Return
  expect_exit 0
}
# The button's box shows the focus mark, and the other's does not.
marked() { # play|quit
  alive
  shoot || return 1
  local cx cy x0 y0 x1 y1 other=play
  [ "$1" = play ] && other=quit
  read -r cx cy x0 y0 x1 y1 < <(box_of "$1")
  colours_in "$x0" "$y0" "$x1" "$y1" | grep -qx '#F5F5F5' || return 1
  read -r cx cy x0 y0 x1 y1 < <(box_of "$other")
  ! colours_in "$x0" "$y0" "$x1" "$y1" | grep -qx '#F5F5F5'
}

case_no_display() {
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" </dev/null >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status without a display, expected 1"
  expect_no_output
  grep -q '^combat-qerovin: ' "$work/err" || fail "no message of the game's own on standard error"
}

for tool in xdotool xwininfo xprop tmux "$import" "$convert"; do
  command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
done
case "$case_name" in
  menu | clicks | play | close | terminal | pipe | long_word | idle | no_display | taps | expose | keyboard \
    | round_trip | input_mid_fight | close_mid_fight | activate_mid_fight | held_press)
    "case_$case_name" ;;
  closed_stdin | closed_stdout | closed_stderr) case_closed "${case_name#closed_}" ;;
  *) fail "unknown case" ;;
esac
echo "ok: $case_name"
