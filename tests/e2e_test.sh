#!/usr/bin/env bash
# End-to-end tests of the built game, driven as a player would: the window
# is found by its title, looked at through screenshots and clicked with
# xdotool; the fight is typed into the game's standard input (a FIFO) and
# read back from its standard output.
#
# Usage: e2e_test.sh GAME CASE, under scripts/with-xvfb.sh (which gives each
# run its own X server). CASE is one of: menu, clicks, play, close,
# no_display.
set -euo pipefail

game=$1
case_name=$2
import=/usr/bin/import
convert=/usr/bin/convert
timeout_s=${QEROVIN_E2E_TIMEOUT:-30}

work=$(mktemp -d)
game_pid=
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  [ -z "${last_seen:-}" ] || echo "last seen on screen: $last_seen" >&2
  if [ -f "$work/out" ]; then echo "--- game stdout:" >&2; cat "$work/out" >&2; fi
  if [ -f "$work/err" ]; then echo "--- game stderr:" >&2; cat "$work/err" >&2; fi
  exit 1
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
start_game() {
  mkfifo "$work/in"
  # Held open for writing here, so the game's reads wait for what the test
  # types instead of seeing the end of input.
  exec 7<>"$work/in"
  "$game" <"$work/in" >"$work/out" 2>"$work/err" 7>&- &
  game_pid=$!
  wait_for "the game window" window_present
  read -r screen_w screen_h < <(xdotool getdisplaygeometry)
  wait_for "the menu to be drawn" menu_shown
}

window_present() { window_id >/dev/null; }
game_running() { kill -0 "$game_pid" 2>/dev/null; }
game_ended() { ! game_running; }

window_id() {
  game_running || fail "the game ended before its window appeared"
  xdotool search --name '^Combat Qerovin$' 2>/dev/null | head -n 1 | grep .
}

# Waits for the game to end and checks its exit status.
expect_exit() {
  local want=$1 status=0
  wait_for "the game to end" game_ended
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" -eq "$want" ] || fail "exit status $status, expected $want"
}

type_line() { printf '%s\n' "$1" >&7; }

# raylib misses a press and a release that fall within one frame, so the
# button is held for several frames, and let go for a while before the next
# click.
click() {
  xdotool mousemove "$1" "$2" sleep 0.1 mousedown 1 sleep 0.15 mouseup 1 sleep 0.1
}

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

shoot() { "$import" -window root "$work/shot.png"; }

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
  game_running || fail "the game has ended"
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
menus_shown() { [ "$(grep -c '^3\. Escape$' "$work/out")" -ge "$1" ]; }
lines_at_least() { [ "$(wc -l <"$work/out")" -ge "$1" ]; }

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
arzkalin_turn=("Arzkalin's turn" "Arzkalin (casts|fails) (Tsunami|Rolling Rock|Lightning)")
coindithai_turn=("Coindithaï's turn" "Coindithaï (casts|fails) Bubble")

# ---------------------------------------------------------------------------
# Cases
# ---------------------------------------------------------------------------
case_menu() {
  start_game
  [ "$(xdotool getwindowname "$(window_id)")" = "Combat Qerovin" ] || fail "wrong window title"
  local geometry
  geometry=$(xwininfo -id "$(window_id)" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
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
  local screen_lines
  screen_lines=$(first_screen | wc -l)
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
  xdotool mousemove 20 20 keydown Escape sleep 0.15 keyup Escape
  expect_exit 0
  expect_no_output
}

case_no_display() {
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" </dev/null >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status without a display, expected 1"
  expect_no_output
  grep -q '^combat-qerovin: ' "$work/err" || fail "no message of the game's own on standard error"
}

for tool in xdotool xwininfo "$import" "$convert"; do
  command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
done
case "$case_name" in
  menu | clicks | play | close | no_display) "case_$case_name" ;;
  *) fail "unknown case" ;;
esac
echo "ok: $case_name"
