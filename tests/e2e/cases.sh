#!/usr/bin/env bash
# End-to-end tests of the built game, driven as a player would: the window
# is found by its title, looked at through screenshots and clicked with
# xdotool (on mutter, through its RemoteDesktop API); the fight is typed
# into the game's standard input (a FIFO, or a pseudo-terminal in tmux) and
# read back from its standard output. Some cases run on a desktop, with an
# xterm beside the game. The helpers are in lib.sh beside this file.
#
# Usage: cases.sh GAME CASE, under scripts/with-xvfb.sh or
# scripts/with-desktop.sh (which give each run its own X server, and say
# which desktop in QEROVIN_DESKTOP).
# QEROVIN_MENU_BOXES names tests/menu_boxes, built, and
# QEROVIN_DESKTOP_REQUEST tests/desktop_request.
# QEROVIN_E2E_PRELOAD, when set, is preloaded into the game only (see
# tests/CMakeLists.txt: the sanitizer build keeps the GL driver loaded).
#
# cases.sh --list bare|desktop|wayland|window_manager|stopped_window_manager|wayland_dual|test_wm|no_seat
# prints, a line each, the cases that CTest runs on a bare X server, on
# each desktop, on each Wayland session with no X server, on the window
# managers that can be ended, on those that can be stopped, with no X
# server and two monitors, on the test window manager, or on a compositor
# with no seat.
set -euo pipefail

bare_cases=(menu clicks play close input_mid_fight close_mid_fight taps expose keyboard terminal pipe
  closed_stdin closed_stdout closed_stderr long_word idle no_display window_manager_comes
  screen_size_managed screen_size_bare display_lost_at_menu display_lost_in_fight stray_sigpipe full_output log_levels)
desktop_cases=(round_trip input_mid_fight close_mid_fight activate_mid_fight held_press quick_fights
  kept_picture kept_picture_covered)
# On the window managers that run on Xvfb, which can be stopped on their own.
window_manager_cases=(window_manager_goes window_manager_killed quit_frame_held window_manager_replaced
  window_manager_replaced_at_once)
# On the window managers on Xvfb that frame windows and do not composite:
# stopped, one holds the window's map in its hands, while the X server
# still draws the screen.
stopped_window_manager_cases=(window_manager_hangs)
# On the test window manager (tests/e2e/test_wm.c), which logs what it was
# told.
test_wm_cases=(window_manager_told)
wayland_cases=(wayland_round_trip display_lost_at_menu display_lost_in_fight)
# With no X server and no seat.
no_seat_cases=(no_seat)
# With no X server and two monitors.
wayland_dual_cases=(monitor_unplugged)
if [ "${1:-}" = --list ]; then
  case ${2:-} in
    bare) printf '%s\n' "${bare_cases[@]}" ;;
    desktop) printf '%s\n' "${desktop_cases[@]}" ;;
    wayland) printf '%s\n' "${wayland_cases[@]}" ;;
    window_manager) printf '%s\n' "${window_manager_cases[@]}" ;;
    stopped_window_manager) printf '%s\n' "${stopped_window_manager_cases[@]}" ;;
    wayland_dual) printf '%s\n' "${wayland_dual_cases[@]}" ;;
    test_wm) printf '%s\n' "${test_wm_cases[@]}" ;;
    no_seat) printf '%s\n' "${no_seat_cases[@]}" ;;
    *) echo "usage: cases.sh --list bare|desktop|wayland|window_manager|stopped_window_manager|wayland_dual|test_wm|no_seat" >&2; exit 2 ;;
  esac
  exit 0
fi

game=$1
case_name=$2
# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

case_menu() {
  start_game
  local w geometry
  w=$(window_id) || fail "the game window is gone"
  [ "$(xdotool getwindowname "$w")" = "Combat Qerovin" ] || fail "wrong window title"
  geometry=$(xwininfo -id "$w" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  [ "$geometry" = "${screen_w}x${screen_h}" ] || fail "window is $geometry, not full screen"
  keeps_compositor "$w" || fail "the window's $(xprop -id "$w" _NET_WM_BYPASS_COMPOSITOR)"
  # menu_shown has already checked the boxes; outside them is the black
  # background.
  black_above_menu || fail "something is drawn above the menu"
  black_below_menu || fail "something is drawn below the menu"
  expect_no_output
}

case_clicks() {
  start_game
  local px py px0 py1 ox oy ox0 oy0 qx qy qx1 qy1
  read -r px py px0 _ _ py1 < <(box_of play)
  read -r ox oy ox0 oy0 _ < <(box_of options)
  read -r qx qy _ _ qx1 qy1 < <(box_of quit)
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
  { [ "$(cat "$work/screen.1"; echo .)" = "$(first_screen; echo .)" ] && [ ! -s "$work/gap.1" ]; } || {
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
# keyboard; after the fight the window is back, full screen, in front and
# focused, with the menu drawn, and the game waits for
# input asleep. The player types the number that ends the fight at the
# terminal, which must have the keyboard then, and says so as Konsole or
# GNOME Terminal do: the window manager's focus-stealing prevention then
# weighs the window's asking to come back against that key press.
case_round_trip() {
  start_terminal
  start_game
  local fight start elapsed
  for fight in 1 2; do
    click_button play
    wait_for "the window to make way for fight $fight" made_way
    wait_for "fight $fight" screen_shown "$fight"
    ! shoot || keep_shot "fight-$fight"
    made_way || fail "the terminal does not have the keyboard as the player types in fight $fight"
    desktop_request typed "$term"
    type_line 4
    wait_for "the end of fight $fight" lines_at_least $((fight * (screen_lines + 2)))
    start=$(now_ms)
    wait_for "the window in front after fight $fight" back_in_front
    elapsed=$(($(now_ms) - start))
    # How fast is for bench/menu_bench.sh to say; here, only that it came.
    echo "$desktop: the window was back in front ${elapsed} ms after fight $fight ended"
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

# Fights that end at once (the number that ends each is written ahead):
# the window is back full screen, in front and focused, every time, though
# the window manager may still be letting it go when the fight ends. The
# picture the X server keeps of the menu for the way back is one, made
# again each fight or kept from one to the next: the game's pixmaps grow
# by less than two pictures over the ten fights (a picture leaked each
# fight would be nine more).
case_quick_fights() {
  need_tools xrestop
  start_terminal
  start_game
  local fight held_before held picture
  picture=$(picture_bytes)
  held_before=$(pixmap_bytes) || fail "xrestop does not list the game"
  for fight in $(seq 10); do
    type_line 4
    click_button play
    wait_for "the end of quick fight $fight" lines_at_least $((fight * (screen_lines + 2)))
    wait_for "the window back whole after quick fight $fight" came_back
    wait_for "the menu to wait for input after quick fight $fight" menu_waiting
  done
  held=$(pixmap_bytes) || fail "xrestop does not list the game"
  echo "pixmaps: $held_before bytes before the fights, $held after, one picture $picture"
  [ $((held - held_before)) -lt $((2 * picture)) ] \
    || fail "the game holds $held bytes of pixmaps after 10 fights, $held_before before; one picture is $picture"
  click_button quit
  expect_exit 0
}

# The picture of the menu that the X server shows as the window comes back
# from a fight, before the game draws: seen frame by frame from the first.
# Kept of a menu that is drawn the same after the fight, it shows no focus
# mark, and once the window is back nothing of it stays: no window in the
# game's, and the mark that Tab moves to Quit is seen there. Of a menu that
# changes (the mark was on Quit, and is on Play after a fight) there is no
# picture: no frame shows the mark where it was, and the last shows it on
# Play.
case_kept_picture() {
  start_terminal
  start_game
  local w fight children
  w=$(game_hex_id)
  # mutter's Xwayland loses the first key of an input device it has not
  # had a key from yet (start_game does the same where there is no X
  # server).
  send_input key Shift_L
  for fight in 1 2; do
    click_button play
    wait_for "the window to make way for fight $fight" made_way
    wait_for "fight $fight" screen_shown "$fight"
    watch_way_back "$w"
    type_line 4
    wait_for "the end of fight $fight" lines_at_least $((fight * (screen_lines + 2)))
    # After fight 2 the menu shows the mark, which came_back does not allow.
    if [ "$fight" = 1 ]; then
      wait_for "the window to come back whole after fight 1" came_back
    else
      wait_for "the window in front after fight 2" back_in_front
      wait_for "the mark on Play after fight 2" marked play
    fi
    watch_way_back_end
    echo "after fight $fight, the frames that changed: $(grep '^frame ' "$work/frames" | tr '\n' ';')"
    [ -z "$(frames_marked quit)" ] \
      || fail "the mark on Quit was shown after fight $fight: $(frames_marked quit | head -n 3)"
    if [ "$fight" = 1 ]; then
      [ -z "$(frames_marked play)" ] || fail "a focus mark was shown after fight 1, with none before it"
      children=$(xwininfo -children -id "$w" | awk '/child(ren)?[.:]$/ { print $1 }')
      [ "$children" = 0 ] || fail "the game window holds $children windows after the fight"
      send_input key Tab
      wait_for "the focus mark on Quit, where the picture was" marked quit
    else
      [ "$(frames_marked play | tail -n 1)" = "$(grep '^frame ' "$work/frames" | tail -n 1)" ] \
        || fail "the last frame watched shows no mark on Play"
    fi
  done
  click_button quit
  expect_exit 0
}

# The screen shows the colour (#RRGGBB) in Play's box.
play_shows() { shoot && box_colours play | grep -qxF "$1"; }

# Another client's window covers part of the buttons as Play is pressed,
# with the keyboard (the cover takes no focus), and goes during the fight.
# The picture shown on the way back is the menu's own: from the map on, no
# frame shows the cover's colour in a button's box, nor Play drawn with a
# hole where the cover was (the corner of Play that the cover was over
# without Play's colour, while the corner it was not over has it).
case_kept_picture_covered() {
  start_terminal
  start_game
  local w colour=FF00FF name cx cy x0 y0 x1 y1 qy qx1 watched=() area shown holed
  w=$(game_hex_id)
  # mutter's Xwayland loses the first key of an input device it has not
  # had a key from yet.
  send_input key Shift_L
  if have full_screen; then
    wait_for "the window managed" managed_full_screen
    [ "$(hex_id "$(xdotool getwindowfocus -f)")" = "$w" ] || desktop_request activate "$w"
    wait_for "the keyboard in the game window" managed_and_focused
  else
    wait_for "the window over the screen, with the keyboard" back_in_front
  fi
  for name in play options quit; do
    read -r cx cy x0 y0 x1 y1 < <(box_of "$name")
    watched+=("$((x0 - 1)),$((y0 - 1)),$x1,$y1")
  done
  # From Play's centre down to Quit's, and past Quit's right edge: a part
  # of each button, and of the black round them.
  read -r cx cy x0 y0 x1 y1 < <(box_of play)
  read -r _ qy _ _ qx1 _ < <(box_of quit)
  start_cover "$cx" "$cy" $((qx1 + 80 - cx)) $((qy - cy)) "$colour"
  # Play's upper left corner, and its lower right one, as large, under the
  # cover; a pixel inside the box. Read in that order: the game's drawing
  # between the two reads then shows the corner under the cover drawn, not
  # the other.
  watched+=("$((2 * cx - x1 + 1)),$((2 * cy - y1 + 1)),$((cx - 1)),$((cy - 1)):0079F1"
    "$((cx + 1)),$((cy + 1)),$((x1 - 1)),$((y1 - 1)):0079F1")
  area=$(((x1 - cx - 1) * (y1 - cy - 1)))
  # Where the screen's own pixels can be looked at, the cover is seen there
  # over Play.
  if have shot=root; then
    wait_for "the cover over Play" play_shows "#$colour"
  fi
  send_input key Return
  wait_for "the window to make way" made_way
  wait_for "the fight" screen_shown 1
  end_cover
  watch_colour_on_way_back "$w" "$colour" "${watched[@]}"
  type_line 4
  wait_for "the end of the fight" lines_at_least $((screen_lines + 2))
  # Return showed the focus mark on Play, which stays.
  wait_for "the window in front after the fight" back_in_front
  wait_for "the menu after the fight, the mark on Play" marked play
  watch_way_back_end
  echo "after the fight, the frames that changed (frame, ms, the cover's colour in Play, Options, Quit," \
    "Play's colour in its corner beside the cover and in the one under it, of $area pixels each):" \
    "$(grep '^frame ' "$work/frames" | tr '\n' ';')"
  shown=$(awk '$1 == "frame" && ($4 > 0 || $5 > 0 || $6 > 0)' "$work/frames")
  [ -z "$shown" ] || fail "the cover's colour was shown on the way back: $(head -n 3 <<<"$shown" | tr '\n' ';')"
  holed=$(awk -v half=$((area / 2)) '$1 == "frame" && $7 >= half && $8 < half' "$work/frames")
  [ -z "$holed" ] || fail "Play was shown on the way back without its corner that the cover was over: $(head -n 3 <<<"$holed" | tr '\n' ';')"
  wait_for "the menu to wait for input" menu_waiting
  click_button quit
  expect_exit 0
}

# The window manager ends during a fight, and none comes back. Either way
# it leaves its _NET_SUPPORTING_WM_CHECK on the root: ended (goes), it
# names a check window that is gone; killed (killed), it is made to name a
# window that is there but is no check window (the terminal's), as when
# another client kept the check window, and the window manager, stopped
# as the fight ends, is killed with the window's map in its hands. After the fight the window covers
# the screen itself, drawn; the next fight it stays where it is, as on a
# bare X server; and Quit quits.
case_window_manager_ends() { # goes|killed
  start_terminal
  start_game
  [ -n "${QEROVIN_WM_PID:-}" ] || fail "QEROVIN_WM_PID does not name the window manager"
  click_button play
  wait_for "the window to make way" made_way
  wait_for "the fight" screen_shown 1
  if [ "$1" = goes ]; then
    kill "$QEROVIN_WM_PID"
    wait_for "the window manager to end" wm_gone
    type_line 4
    wait_for "the end of the fight" lines_at_least $((screen_lines + 2))
  else
    # Stopped, it still takes the window's map as the fight ends, and
    # dies with it untouched: the window must map itself again.
    kill -STOP "$QEROVIN_WM_PID"
    desktop_request wm_check "$term"
    wait_for "the window manager's check to be stale" wm_check_stale
    type_line 4
    wait_for "the end of the fight" lines_at_least $((screen_lines + 2))
    kill -KILL "$QEROVIN_WM_PID"
  fi
  wait_for "the window back over the screen" covers_screen
  wait_for "the menu" menu_waiting
  click_button play
  wait_for "the second fight" screen_shown 2
  covers_screen || fail "with no window manager left, the window did not stay for the second fight"
  type_line 4
  wait_for "the end of the second fight" lines_at_least $((2 * screen_lines + 4))
  wait_for "the window over the screen after the second fight" covers_screen
  wait_for "the menu after the second fight" menu_waiting
  click_button quit
  expect_exit 0
}

# The window manager stops (SIGSTOP) during a fight, and answers nothing
# on the window's way back: the way back has one deadline, of a second,
# past which the window shows itself without the window manager (on the
# root, or still in the stopped one's frame) and the menu works. Timed from
# the fight's last line to a tap on Play taken: a second fight begun. Once
# let go on, the window manager is no trouble: after the second fight Quit
# quits.
# The deadline, and half a second for a loaded machine.
hung_back_ms=1500
case_window_manager_hangs() {
  need_traits reparents
  # A stopped compositing manager draws the screen no more: nothing could
  # be shown.
  ! have composites || skip "the desktop ($desktop) composites: stopped, it shows nothing"
  [ -n "${QEROVIN_WM_PID:-}" ] || fail "QEROVIN_WM_PID does not name the window manager"
  start_terminal
  start_game
  local w px py rest ended now viewable='' taken='' state
  w=$(game_hex_id)
  read -r px py rest < <(box_of play)
  click_button play
  wait_for "the window to make way" made_way
  wait_for "the fight" screen_shown 1
  kill -STOP "$QEROVIN_WM_PID"
  stopped_pids+=("$QEROVIN_WM_PID")
  type_line 4
  wait_for "the end of the fight" lines_at_least $((screen_lines + 2))
  # Nothing more is written at the menu: the output's time is the fight's
  # last line's.
  ended=$(stat -c %.3Y "$work/out" | tr -d .)
  # Looked at closely until the limit, then more loosely, for at most 10 s,
  # to say how long it took.
  while :; do
    now=$(now_ms)
    alive
    state="$(map_state "$w") $(placed_at "$w")"
    if [ -z "$viewable" ] && [ "$state" = "IsViewable ${screen_w}x${screen_h}+0+0" ]; then
      viewable=$((now - ended))
    fi
    if [ -n "$viewable" ]; then
      if menus_shown 2; then
        taken=$((now - ended))
        break
      fi
      send_input move "$px" "$py" tap
    fi
    [ $((now - ended)) -lt 10000 ] || break
    if [ $((now - ended)) -lt "$hung_back_ms" ]; then sleep 0.02; else sleep 0.1; fi
  done
  echo "$desktop, the window manager stopped: the window viewable at full screen ${viewable:-never} ms" \
    "after the fight's end, a tap on Play taken ${taken:-never} ms after it"
  [ -n "$viewable" ] || fail "with the window manager stopped, the window was not back on the screen 10 s after the fight (it is: $state, $(xwininfo -id "$w" | grep -m 1 -o 'Override Redirect State: .*'))"
  [ -n "$taken" ] || fail "with the window manager stopped, the menu took no tap on Play 10 s after the fight"
  [ "$taken" -le "$hung_back_ms" ] \
    || fail "with the window manager stopped, the menu was back and took a tap ${taken} ms after the fight, past ${hung_back_ms} ms"
  wait_for "the second fight" screen_shown 2
  kill -CONT "$QEROVIN_WM_PID"
  type_line 4
  wait_for "the end of the second fight" lines_at_least $((2 * (screen_lines + 2)))
  wait_for "the window over the screen after the second fight" covers_screen
  wait_for "the menu after the second fight" menu_waiting
  click_button quit
  expect_exit 0
}

# Quit under a reparenting window manager ends once the window's frame is
# off the screen, and not before: the game waits for it up to 200 ms, and
# must not sit that wait out. As Escape quits, the window manager is
# stopped (tests/frame_hold) and goes on 50 ms after the window left its
# frame, so the frame stays that long: the game must still have its window
# when the frame goes, and let go of it nearer that moment than the end of
# its wait. A frame that the loaded window manager takes away so late
# (150 ms) that the two are hard to tell apart is tried again, twice.
case_quit_frame_held() {
  need_traits reparents
  [ -n "${QEROVIN_WM_PID:-}" ] || fail "QEROVIN_WM_PID does not name the window manager"
  [ -x "${QEROVIN_FRAME_HOLD:-}" ] || fail "QEROVIN_FRAME_HOLD does not name tests/frame_hold, built"
  local attempt hold_pid frame_gone destroyed limit=200
  for attempt in 1 2 3; do
    if [ "$attempt" -eq 1 ]; then start_game; else restart_game; fi
    wait_for "the window managed" managed_and_focused
    "$QEROVIN_FRAME_HOLD" "$(game_hex_id)" "$QEROVIN_WM_PID" 50 >"$work/hold" 2>&1 &
    hold_pid=$!
    helper_pids+=("$hold_pid")
    wait_for "the window manager to be stopped" grep -qx ready "$work/hold"
    send_input key Escape
    expect_exit 0
    wait "$hold_pid" || fail "frame_hold: $(cat "$work/hold")"
    read -r frame_gone destroyed < <(sed -n 's/^frame_gone=\([0-9]*\) destroyed=\([0-9]*\)$/\1 \2/p' "$work/hold")
    [ -n "$destroyed" ] || fail "frame_hold said: $(cat "$work/hold")"
    echo "$desktop: the frame left ${frame_gone} ms after the window, the window was destroyed ${destroyed} ms after it"
    [ "$frame_gone" -ge 150 ] || break
  done
  [ "$frame_gone" -lt 150 ] || fail "the window manager took the frame away ${frame_gone} ms after the window, three times"
  [ "$destroyed" -gt "$frame_gone" ] || fail "the game let go of its window while the frame was on the screen"
  [ $((2 * destroyed)) -lt $((frame_gone + limit)) ] \
    || fail "the game ended $((destroyed - frame_gone)) ms after the frame left, ${destroyed} ms after it began to wait up to ${limit} ms"
}

process_ended() { ! kill -0 "$1" 2>/dev/null; }

# Fight n, on the desktop of the moment: the window during it (made_way,
# or covers_screen, where it stays with no window manager) and after it
# (came_back, or covers_screen); ending the window manager during it, if
# asked.
play_round() { # n during after [end_window_manager]
  click_button play
  wait_for "fight $1" screen_shown "$1"
  wait_for "the window as it should be during fight $1 ($2)" "$2"
  if [ -n "${4:-}" ]; then
    kill "$QEROVIN_WM_PID"
    wait_for "the window manager to end" wm_gone
  fi
  type_line 4
  wait_for "the end of fight $1" lines_at_least $(($1 * (screen_lines + 2)))
  wait_for "the window after fight $1 ($3)" "$3"
  wait_for "the menu to wait for input after fight $1" menu_waiting
}

# The desktop is followed after every fight, not only the first. With a
# gap (window_manager_replaced): the window manager ends during the third
# fight, the fourth is played with none, and openbox starts after it (a
# new one where openbox ran). At once (window_manager_replaced_at_once):
# openbox --replace takes over at the menu after the second fight. The new
# one gets the window, full screen and with the keyboard, and has it make
# way for the next fight.
case_window_manager_replaced() { # gap|at_once
  need_tools openbox
  start_terminal
  start_game
  [ -n "${QEROVIN_WM_PID:-}" ] || fail "QEROVIN_WM_PID does not name the window manager"
  play_round 1 made_way came_back
  play_round 2 made_way came_back
  local next=3
  if [ "$1" = gap ]; then
    play_round 3 made_way covers_screen end_window_manager
    play_round 4 covers_screen covers_screen
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    next=5
  else
    openbox --replace --sm-disable >"$work/openbox.log" 2>&1 &
  fi
  helper_pids+=("$!")
  wait_for "the window manager before to end" process_ended "$QEROVIN_WM_PID"
  wait_for "the new window manager to start" wm_up
  # Taking over at once, the new one may leave the keyboard with no one:
  # the window's asking for it can come before the new one manages it. The
  # way round the next fight asks again, and must have it.
  if [ "$1" = gap ]; then
    wait_for "the window managed by the new window manager" managed_and_focused
  else
    wait_for "the window managed by the new window manager" managed_full_screen
  fi
  wait_for "the menu drawn" menu_shown
  play_round "$next" made_way came_back
  click_button quit
  expect_exit 0
}

# What the window told the test window manager on its ways back, as its
# log says, after a quick fight (the window manager still letting the
# window go as it ends) and one ended with a key typed at the terminal:
# the window was mapped again only once let go of (ICCCM 4.1.4), with full
# screen asked in its _NET_WM_STATE before the map (the window manager
# reads it there, though it acts only on the message); nothing was asked
# of the window manager before it said Normal, and no request named a
# state it does not know; the activations carried the time the window put
# in its _NET_WM_USER_TIME, none 0 or older than the key typed.
case_window_manager_told() {
  need_traits logs_requests
  local log=${QEROVIN_DESKTOP_LOG:?} w typed user_time activations
  start_terminal
  start_game
  w=$(game_hex_id)
  type_line 4
  click_button play
  wait_for "the end of the quick fight" lines_at_least $((screen_lines + 2))
  wait_for "the window back after the quick fight" came_back
  wait_for "the menu to wait for input" menu_waiting
  click_button play
  wait_for "the window to make way" made_way
  wait_for "the second fight" screen_shown 2
  desktop_request typed "$term"
  type_line 4
  wait_for "the end of the second fight" lines_at_least $((2 * (screen_lines + 2)))
  wait_for "the window back after the second fight" came_back
  wait_for "the menu to wait for input again" menu_waiting

  ! grep -E "^(map before let go $w|request before normal $w |unknown state .* from $w\$)" "$log" \
    || fail "the window manager was told the above"
  # Mapped at start, with no full screen asked yet, and after each fight.
  [ "$(grep "^map $w " "$log" | tr '\n' '|')" \
      = "map $w full screen asked: no|map $w full screen asked: yes|map $w full screen asked: yes|" ] \
    || fail "the window's maps: $(grep "^map $w " "$log" | tr '\n' '|')"
  typed=$(xprop -id "$term" _NET_WM_USER_TIME | awk '{ print $NF }')
  user_time=$(xprop -id "$w" _NET_WM_USER_TIME | awk '{ print $NF }')
  { [[ "$typed $user_time" =~ ^[0-9]+\ [0-9]+$ ]] && [ "$user_time" -ge "$typed" ]; } \
    || fail "the window's _NET_WM_USER_TIME is '$user_time', the key typed at the terminal '$typed'"
  # GLFW asks for the focus at time 0 as the window opens: the game's own
  # requests come on the ways back, one each.
  activations=$(sed -n "/^let go $w\$/,\$ s/^activate $w time \([0-9]*\) source 1: \(.*\)/\1 \2/p" "$log" \
    | tr '\n' '|')
  [[ "$activations" =~ ^[1-9][0-9]*\ granted\|$user_time\ granted\|$ ]] \
    || fail "the window's activations after the first fight (time, answer): $activations"
  click_button quit
  expect_exit 0
}

# A window manager that starts after the game, on what was a bare X
# server, gives the menu the keyboard: Return plays, Down and Return quit.
case_window_manager_comes() {
  need_tools openbox
  start_game
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  helper_pids+=("$!")
  wait_for "openbox to start" wm_up
  wait_for "the window managed" managed_and_focused
  wait_for "the menu drawn" menu_shown
  send_input key Return
  wait_for "Return to start a fight" screen_shown 1
  type_line 4
  wait_for "the end of the fight" lines_at_least $((screen_lines + 2))
  wait_for "the window back" managed_and_focused
  wait_for "the menu" menu_waiting
  send_input key Down sleep 0.1 key Return
  expect_exit 0
}

# The screen changes size, during a fight and at the menu, on a screen of
# its own nested in this X server: each time the menu is laid out and drawn
# for the new size, and clicked at its new place. Rows:
#   managed  Xephyr, which takes xrandr -s, with openbox, which keeps the
#            window full screen. The picture of the menu kept for the way
#            back is of the old layout: not one frame after the fight shows
#            Play where it was.
#   bare     Xvfb, with no window manager (a kiosk's or a VNC desktop's
#            server, whose viewer is resized): the window covers the new
#            screen itself, after the fight and at the menu.
case_screen_size() { # managed|bare
  local row=$1 server number
  if [ "$row" = managed ]; then
    need_tools Xephyr xrandr openbox
    server=(Xephyr -displayfd 3 -resizeable -screen 1600x1200 -nolisten tcp)
  else
    need_tools Xvfb xrandr
    server=(Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset)
  fi
  mkfifo "$work/server"
  "${server[@]}" 3>"$work/server" >"$work/server.log" 2>&1 &
  helper_pids+=("$!")
  read -r -t 20 number <"$work/server" || fail "${server[0]} did not start: $(cat "$work/server.log")"
  export DISPLAY=:$number
  if [ "$row" = managed ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    helper_pids+=("$!")
    wait_for "openbox to start" wm_up
  else
    # Xvfb's output has a mode of its first size only.
    { xrandr --newmode 1024x768 0 1024 1024 1024 1024 768 768 768 768 && xrandr --addmode screen 1024x768; } \
      || fail "xrandr could not add a 1024x768 mode to Xvfb's output"
  fi
  start_game
  click_button play
  wait_for "the fight" screen_shown 1
  local cx cy x0 y0 x1 y1 old_play stale
  read -r cx cy x0 y0 x1 y1 < <(box_of play)
  resize_screen 1024 768
  if [ "$row" = managed ]; then
    # Play's old box, inside the new screen: away from the new layout's boxes.
    old_play="$x0,$y0,$((x1 < screen_w ? x1 : screen_w - 1)),$((y1 < screen_h ? y1 : screen_h - 1))"
    watch_colour_on_way_back "$(game_hex_id)" 0079F1 "$old_play"
  fi
  type_line 4
  wait_for "the end of the fight" lines_at_least $((screen_lines + 2))
  if [ "$row" = managed ]; then
    wait_for "the menu laid out for 1024x768" menu_shown
    watch_way_back_end
    stale=$(awk -v half=$(((x1 - x0 + 1) * (y1 - y0 + 1) / 2)) '$1 == "frame" && $4 >= half' "$work/frames")
    [ -z "$stale" ] || fail "the menu laid out for 1600x1200 was shown after the fight, Play at $old_play: $(head -n 2 <<<"$stale")"
  else
    wait_for "the window over the 1024x768 screen, the menu laid out for it" covers_screen
  fi
  wait_for "the menu to wait for input" menu_waiting
  # Played again at the new size, and back there after the fight.
  click_button play
  wait_for "the second fight" screen_shown 2
  type_line 4
  wait_for "the end of the second fight" lines_at_least $((2 * screen_lines + 4))
  wait_for "the menu back at 1024x768" menu_shown
  wait_for "the menu to wait for input again" menu_waiting
  if [ "$row" = managed ]; then
    click_button quit
    expect_exit 0
    restart_game
    resize_screen 1600 1200
    wait_for "the menu laid out for 1600x1200" menu_shown
  else
    # At the menu, the screen grows back.
    resize_screen 1600 1200
    wait_for "the window over the 1600x1200 screen, the menu laid out for it" covers_screen
    click_button play
    wait_for "the third fight" screen_shown 3
    type_line 4
    wait_for "the end of the third fight" lines_at_least $((3 * screen_lines + 6))
    wait_for "the window over the screen after the third fight" covers_screen
    wait_for "the menu to wait for input once more" menu_waiting
  fi
  click_button quit
  expect_exit 0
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

# Escape pressed and Quit's place clicked during a fight, and a press there
# held from the fight until the menu is back: none of them is acted on, so
# a second fight can be played. Without a window manager they reach the
# frozen window; on a desktop, whatever is there instead.
case_input_mid_fight() {
  ! have window_manager || start_terminal
  start_game
  local qx qy rest
  read -r qx qy rest < <(box_of quit)
  click_button play
  wait_for "the first fight" screen_shown 1
  ! have window_manager || wait_for "the window to make way" made_way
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

# A close request for the window during a fight. On a desktop, as a pager
# still showing it would send one: there is nothing to close, no "not
# responding" dialog for 15 s, and the terminal keeps the keyboard; after
# the fight the window is back, and a close request then ends the game. On
# a bare X server the window stays, and the request (sent to it, as a
# window manager's close button would) reaches it: the fight goes on to
# its end, and the game ends after it.
case_close_mid_fight() {
  if ! have window_manager; then
    start_game
    game_window=$(game_hex_id)
    click_button play
    wait_for "the first fight" screen_shown 1
    desktop_request delete "$game_window"
    hold_for 2 still_fighting
    type_line 4
  elif have client_list; then
    start_first_fight_on_desktop
    desktop_request close "$game_window"
    hold_for 15 out_of_the_way_without_dialog
    type_line 4
    wait_for "the window to come back" came_back
    desktop_request close "$game_window"
  else
    # No pager without the window manager's list of windows: the window
    # manager's own close (a key of its, xmonad's) is sent to the window.
    start_first_fight_on_desktop
    hold_for 2 out_of_the_way_without_dialog
    type_line 4
    wait_for "the window to come back" came_back
    desktop_request delete "$game_window"
  fi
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

# With no X server, on a Wayland compositor: the window full screen, at the
# screen's size from its first frame on, and drawn; for each fight hidden,
# with nothing for the compositor to find not responding, then back, full
# screen again and with the keyboard: Play pressed, Return pressed, Quit
# pressed.
#
# Where the pointer can be put anywhere (KWin), it waits in Play before the
# window comes: the window hears where it entered, and of no motion, and
# the press there must start the fight. The point is one that no wrong
# reading of it (an axis taken for the other, or one left as it was, 0 at
# start) places on Play or Quit. KWin keeps the pointer's focus on a hidden
# window and tells it of the motion, so after a fight a press is placed by
# that motion. mutter's remote pointer moves only by steps, which land
# elsewhere with no window under them; there the pointer stays at the
# screen's centre, in Play. weston tells the window that the pointer
# entered it only at its next repaint after the window is shown: the
# press waits for that word.
case_wayland_round_trip() {
  need_traits no_x11
  local ex ey
  if have absolute_pointer; then
    boxes=$("$QEROVIN_MENU_BOXES" "${QEROVIN_SCREEN%x*}" "${QEROVIN_SCREEN#*x}")
    local px0 py0 px1 wrong
    read -r _ _ px0 py0 px1 _ < <(box_of play)
    ex=$((px1 - 10)) ey=$((py0 + 10))
    [ "$(button_at "$ex" "$ey")" = play ] || fail "($ex, $ey) is not in Play"
    for wrong in "$ey $ex" "$ex $ex" "$ey $ey" "0 $ey" "$ex 0"; do
      # shellcheck disable=SC2086
      case $(button_at $wrong) in
        play | quit) fail "a wrong reading of ($ex, $ey), ($wrong), lands on a button" ;;
      esac
    done
    send_input move "$ex" "$ey"
  fi
  start_game
  keep_shot menu
  if have absolute_pointer; then
    wait_for "the window to hear where the pointer entered" wayland_pointer_at "$ex" "$ey"
    send_input down sleep 0.15 up
  else
    click_button play
  fi
  wait_for "the first fight" screen_shown 1
  wait_for "the window to hide" wayland_hidden
  hold_for 6 no_kill_dialog
  type_line 4
  wait_for_wayland_window "after the first fight"
  keep_shot after-fight-1
  wait_for "the keyboard after the first fight" wayland_window_focused
  wait_for "the menu to wait for input" menu_waiting
  send_input key Return
  wait_for "Return to start the second fight" screen_shown 2
  wait_for "the window to hide again" wayland_hidden
  local qx qy rest
  read -r qx qy rest < <(box_of quit)
  ! have absolute_pointer || send_input move "$qx" "$qy"
  type_line 4
  wait_for "the window full screen, its buffers of the screen's size from the first, after the second fight" \
    wayland_window_shown
  # Return showed the focus mark, which stays.
  ! can_shoot || wait_for "the menu after the second fight, the focus mark on Play" marked play
  wait_for "the menu to wait for input again" menu_waiting
  if have absolute_pointer; then
    wait_for "the window to hear that the pointer is on Quit" wayland_pointer_at "$qx" "$qy"
    send_input down sleep 0.1 up
  else
    # mutter grows a window that maps into place for a quarter of a
    # second, and places the pointer on it as it is drawn meanwhile: a
    # move to Quit lands elsewhere on it until it is in place.
    wait_for "the window in place, the pointer on Quit" wayland_pointer_lands "$qx" "$qy"
    send_input down sleep 0.15 up
  fi
  expect_exit 0
  # The seat and the pointer the game bound itself, beside GLFW's, are let
  # go of before the connection closes (GLFW 3.4 destroys its own without
  # a word to the compositor).
  # (libwayland 1.22 and later write an object's id after '#', not '@'.)
  { grep -q ' -> wl_pointer[@#][0-9]*\.release()' "$work/err" && grep -q ' -> wl_seat[@#][0-9]*\.release()' "$work/err"; } \
    || fail "the game did not release its own seat and pointer"
  # Besides libwayland's trace of the protocol, which the test asked for,
  # the terminal the fight was played in got nothing: no library's
  # warnings of what a Wayland window cannot do.
  # The OpenGL driver's own lines (Mesa's, tagged "MESA:" or "libEGL", as
  # it probes for a device on Debian testing) are not the window's doing.
  local others
  others=$(grep -v -e '^\[' -e '^MESA: ' -e '^libEGL ' "$work/err" || true)
  [ -z "$others" ] || fail "standard error holds more than the protocol's trace: $(head -n 5 <<<"$others")"
  split_transcript
  expect_gap 1 "${arzkalin_turn[@]}"
  expect_gap 2 "${arzkalin_turn[@]}"
}

# With no X server, the monitor the window is full screen on is unplugged
# during a fight (mutter's DisplayConfig keeps only the other one, made the
# primary): after the fight the window asks for full screen on the monitor
# that is left, and is shown at its size, the connection to the compositor
# sound.
display_config() { # method args...
  gdbus call --session --dest org.gnome.Mutter.DisplayConfig --object-path /org/gnome/Mutter/DisplayConfig \
    --method "org.gnome.Mutter.DisplayConfig.$1" "${@:2}"
}
# What the game heard from the compositor after line $since of its log.
heard_since() { tail -n +"$since" "$work/err" | grep -q "$1"; }
case_monitor_unplugged() {
  need_traits no_x11 two_monitors input=remote_desktop
  need_tools gdbus
  start_game
  click_button play
  wait_for "the fight" screen_shown 1
  wait_for "the window to hide" wayland_hidden
  local state serial mode
  state=$(display_config GetCurrentState) || fail "mutter's DisplayConfig did not answer"
  serial=$(grep -o '^(uint32 [0-9]*' <<<"$state" | grep -o '[0-9]*$') || true
  mode=$(grep -o "('${screen_w}x${screen_h}@[0-9.]*'" <<<"$state" | head -n 1 | tr -d "('") || true
  if [ -z "$serial" ] || [ -z "$mode" ]; then fail "no monitor of ${screen_w}x${screen_h} in mutter's state: $state"; fi
  since=$(wc -l <"$work/err")
  display_config ApplyMonitorsConfig "$serial" 1 \
      "[(0, 0, 1.0, uint32 0, true, [('Meta-1', '$mode', @a{sv} {})])]" '{}' >/dev/null \
    || fail "mutter did not take the monitors without the first"
  # The fight reads the terminal: the game hears of the monitor after it.
  type_line 4
  wait_for "the window after the fight" wayland_window_shown
  wait_for "the menu to wait for input" menu_waiting
  heard_since 'wl_registry[@#][0-9]*\.global_remove(' || fail "the game was not told of its monitor's going"
  ! grep -m 1 'wl_display[@#]1\.error' "$work/err" || fail "the compositor ended the connection"
  heard_since ' -> xdg_toplevel[@#][0-9]*\.set_fullscreen(wl_output[@#]' \
    || fail "the window did not ask for full screen on the monitor left: $(grep 'set_fullscreen' "$work/err")"
  sleep 0.5
  click_button quit
  expect_exit 0
}

# At a terminal, what was typed while the menu was shown, and the rest of
# the line that ended a fight, are not played in the next fight. A word
# that is not a number is answered as soon as its line is typed, and after
# Ctrl-D has ended a fight the next one reads the terminal again.
case_terminal() {
  need_tools tmux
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
  type_keys abc
  wait_for "\"Not a number\" with no line typed after abc" grep -qx 'Not a number' "$work/out"
  end_input
  wait_for "Ctrl-D to end the second fight" menu_waiting
  click_button play
  wait_for "the third fight" screen_shown 4
  wait_for "the third fight to read the terminal" fight_reading
  type_keys 4
  wait_for "the end of the third fight" menu_waiting
  click_button quit
  expect_exit 0
  split_transcript
  [ ! -e "$work/screen.5" ] || fail "a word typed ahead was played"
  [ "$(grep -c 'Not a number' "$work/out")" -eq 1 ] || fail "a word typed at the menu was read"
  # The spell book, then the rest of the tick.
  grep -qx 'Fire Ball' "$work/gap.1" || fail "gap.1 does not show the spell book"
  expect_gap_ends 1 "${arzkalin_turn[@]}"
  expect_gap 2 "${arzkalin_turn[@]}" "${coindithai_turn[@]}"
  expect_gap 3 "Not a number" "${arzkalin_turn[@]}"
  expect_gap 4 "${arzkalin_turn[@]}"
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
# The menu left alone waits for events instead of spinning, and still
# answers the first click. A waiting menu takes next to nothing, a spinning
# one all of a core it is given: half a core is far from both, on a loaded
# machine too (how little it takes is for bench/menu_bench.sh to say). A
# menu that wakes now and then, as on a short timeout, takes little CPU
# but wakes its main thread every time: a still menu wakes next to never,
# one woken every 10 ms 500 times in the 5 s, and 50 is far from both.
case_idle() {
  local ticks before after used woken_before woken idle_s=5
  ticks=$(getconf CLK_TCK)
  start_game
  before=$(cpu_ticks)
  woken_before=$(main_thread_wakeups)
  sleep "$idle_s"
  after=$(cpu_ticks)
  woken=$(($(main_thread_wakeups) - woken_before))
  used=$(((after - before) * 1000 / ticks))
  echo "idle menu: the game used $used ms of CPU in ${idle_s} s; its main thread woke $woken times"
  [ "$used" -le $((idle_s * 1000 / 2)) ] || fail "the idle menu used $used ms of CPU in ${idle_s} s: it does not wait"
  [ "$woken" -le 50 ] || fail "the idle menu's main thread woke $woken times in ${idle_s} s: it does not wait for events"
  click_button play
  wait_for "the fight" screen_shown 1
  type_line 4
  wait_for "the end of the fight" lines_at_least $((screen_lines + 2))
  wait_for "the menu" menu_waiting
  click_button quit
  expect_exit 0
}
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
    [ "$n" -eq 1 ] || restart_game
    send_input move "$qx" "$qy" sleep 0.05 tap
    expect_exit 0
  done
}

# A window opened over the menu and closed again, with no compositor to
# keep what it covered: the menu is drawn again.
case_expose() {
  need_tools xterm
  start_game
  local cx cy x0 y0 x1 y1
  read -r cx cy x0 y0 x1 y1 < <(box_of play)
  xterm -geometry 40x20+$((x0 - 20))+$((y0 - 20)) -title "Over the menu" -e sleep 60 >/dev/null 2>&1 &
  local xterm_pid=$!
  helper_pids+=("$xterm_pid")
  wait_for "the window over the menu" covered "$xterm_pid"
  kill "$xterm_pid"
  wait "$xterm_pid" 2>/dev/null || true
  wait_for "the menu to be drawn again" menu_shown
  click_button quit
  expect_exit 0
}
# The keyboard, key by key. Each row: the keys pressed (xdotool's names, a
# comma between two), or a click on Play; then what follows: the focus
# mark on play or on quit, a fight (ended with 4, after which the focus is
# on Play again, marked), or the end of the game (the next row starts a
# new one). The menu starts unmarked (menu_shown); the first key, Up,
# shows the mark though it moves nothing. Escape ends the game after a
# fight as it does before the first (case_close).
case_keyboard() {
  local rows=(
    "Up play"
    "Tab quit"
    "shift+Tab play"
    "Down quit"
    "Up play"
    "Return fight"
    "KP_Enter fight"
    "space fight"
    "Escape exit"
    "Down quit"
    "click fight"
    "Escape exit"
    "Down,Return exit"
    "Down,KP_Enter exit"
    "Down,space exit"
  )
  local row keys after key fights=0
  for row in "${rows[@]}"; do
    read -r keys after <<<"$row"
    if [ -z "$game_pid" ]; then
      restart_game
      fights=0
      # Without a window manager the keyboard goes to the window under the
      # pointer.
      send_input move 5 5 sleep 0.1
    fi
    if [ "$keys" = click ]; then
      click_button play
    else
      for key in ${keys//,/ }; do send_input key "$key" sleep 0.1; done
    fi
    case $after in
      play | quit) wait_for "the focus mark on $after (row '$row')" marked "$after" ;;
      fight)
        fights=$((fights + 1))
        wait_for "a fight (row '$row')" screen_shown "$fights"
        type_line 4
        wait_for "the menu after the fight (row '$row')" menu_waiting
        wait_for "the focus mark on Play after the fight (row '$row')" marked play
        ;;
      exit) expect_exit 0 ;;
    esac
  done
}
# No window can be opened: the player gets one line of the game's own
# naming what it tried to reach and what was missing there, and status 1;
# the libraries' lines on the way come only with COMBAT_QEROVIN_LOG=info.
# Each row: the situation, the line (a pattern of the whole line, after
# "combat-qerovin: "), and a line of a library's that info brings back.
no_window_in() { # situation, then the game's command
  local situation=$1
  shift
  case $situation in
    nothing) env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET XDG_RUNTIME_DIR="$work/run" "$@" ;;
    no_runtime_dir) env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR "$@" ;;
    silent_x) env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET DISPLAY=":$silent" XDG_RUNTIME_DIR="$work/run" "$@" ;;
    dead_wayland) env -u DISPLAY -u WAYLAND_SOCKET WAYLAND_DISPLAY=wayland-1 XDG_RUNTIME_DIR="$work/dead" "$@" ;;
    eight_bit) env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET DISPLAY=":$eight" "$@" ;;
    indirect_glx) env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET LIBGL_ALWAYS_INDIRECT=1 "$@" ;;
  esac
}
case_no_display() {
  need_tools python3 Xvfb
  mkdir -m 700 "$work/run" "$work/dead"
  # A compositor that went: its socket is left, with nobody listening.
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$work/dead/wayland-1"
  local silent eight
  for silent in $(seq 150 250); do
    [ -e "/tmp/.X11-unix/X$silent" ] || [ -e "/tmp/.X$silent-lock" ] || break
  done
  # Xvfb offers no GLX on an 8-bit screen.
  mkfifo "$work/eight"
  Xvfb -displayfd 3 -screen 0 1280x1024x8 -nolisten tcp 3>"$work/eight" >"$work/eight.log" 2>&1 &
  helper_pids+=("$!")
  read -r -t 20 eight <"$work/eight" || fail "Xvfb did not start: $(cat "$work/eight.log")"
  local rows=(
    "nothing|cannot open the game window: DISPLAY is not set, and no Wayland compositor answers at $work/run/wayland-0|GLFW: Error: "
    "no_runtime_dir|cannot open the game window: DISPLAY is not set, and no Wayland socket to look for (XDG_RUNTIME_DIR is not set)|WAYLAND: .*XDG_RUNTIME_DIR"
    "silent_x|cannot open the game window: no X server answers at :$silent, and no Wayland compositor answers at $work/run/wayland-0|GLFW: Error: "
    "dead_wayland|cannot open the game window: DISPLAY is not set, and no Wayland compositor answers at $work/dead/wayland-1|GLFW: Error: "
    "eight_bit|the display :$eight offers no OpenGL the game can use (GLX): ?*|GLFW: Error: .*GLX"
  )
  # Indirect GLX goes through the X server the case runs on, where it has one.
  [ -z "${DISPLAY:-}" ] \
    || rows+=("indirect_glx|the display $DISPLAY offers no OpenGL the game can use (GLX): ?*|GLFW: Error: .*GLX")
  local row situation want chatter status err
  for row in "${rows[@]}"; do
    IFS='|' read -r situation want chatter <<<"$row"
    status=0
    no_window_in "$situation" "${game_cmd[@]}" </dev/null >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "exit status $status ($situation), expected 1"
    expect_no_output
    err=$(cat "$work/err")
    # shellcheck disable=SC2053 # want is a pattern
    [[ $err == "combat-qerovin: "$want ]] || fail "standard error ($situation) is not the one line 'combat-qerovin: $want': $err"
    status=0
    COMBAT_QEROVIN_LOG=info no_window_in "$situation" "${game_cmd[@]}" </dev/null >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "exit status $status ($situation, info), expected 1"
    grep -Eq "^WARNING: $chatter" "$work/err" || fail "no line '$chatter' with info ($situation): $(cat "$work/err")"
    # shellcheck disable=SC2053
    [[ $(tail -n 1 "$work/err") == "combat-qerovin: "$want ]] || fail "the game's line is not last with info ($situation)"
  done
}

# The X server ends (QEROVIN_XVFB_PID, the test's own) at the menu, or
# during a fight, noticed once it is over: the game says so in a line of
# its own, and exits 1. With no X server, the compositor goes the same
# way; it is killed, as when it crashes (one ended in order may end its
# session, the test, with it).
case_display_lost() { # at_menu|in_fight
  start_game
  if [ "$1" = in_fight ]; then
    if [ -n "$no_x11" ]; then
      # A compositor tells the window where the pointer is at its next
      # repaint (weston's): the press waits until the window has heard.
      local px py rest
      read -r px py rest < <(box_of play)
      wait_for "the window to hear the pointer on Play" wayland_pointer_lands "$px" "$py"
    fi
    click_button play
    wait_for "the fight to read the player's choice" fight_reading
  fi
  local before
  before=$(game_said | wc -l)
  if [ -n "$no_x11" ]; then
    kill -KILL "$QEROVIN_COMPOSITOR_PID"
  else
    kill "$QEROVIN_XVFB_PID"
  fi
  [ "$1" != in_fight ] || type_line 4
  expect_exit 1
  # (On Wayland, raylib warns at start that GLFW cannot say where the
  # window is.)
  local said
  said=$(game_said | tail -n +$((before + 1)))
  [ "$said" = "combat-qerovin: the connection to the display was lost; the game ends" ] \
    || fail "standard error holds more or other than the game's line after the display went: $said"
}

# A compositor that offers no seat at all (weston's headless backend): no
# pointer, no keyboard, nothing to play with. The game says so in a line
# of its own and exits 1 (GLFW 3.4 crashed on it).
case_no_seat() {
  need_traits no_seat
  local status=0
  timeout "$timeout_s" "${game_cmd[@]}" </dev/null >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status on a compositor with no seat, expected 1"
  expect_no_output
  [ "$(game_said)" = "combat-qerovin: the Wayland compositor offers no seat (no pointer, no keyboard) to play with; the game ends" ] \
    || fail "standard error holds more or other than the game's line: $(game_said)"
}

# A write to the X server as it goes away may raise SIGPIPE before the game
# sees the server gone (display_lost_*, now and then): with standard output
# sound, the signal alone does not end the game. A broken standard output
# still does.
case_stray_sigpipe() {
  start_game
  kill -PIPE "$game_pid"
  sleep 0.5
  kill -0 "$game_pid" 2>/dev/null || fail "a SIGPIPE ended the game while its standard output was sound"
  click_button quit
  expect_exit 0
  # The fight's first line, to an output nobody reads any more: SIGPIPE's
  # status, 128 + 13.
  "${game_cmd[@]}" </dev/null > >(exec true) 2>"$work/err" &
  game_pid=$!
  wait_for_menu
  click_button play
  expect_exit 141
}

# Standard output on a full device: no line of the fight can be written.
# The fight ends at once, not waiting for the input held open, and the game
# says so and fails, where it used to play on blind and exit 0.
case_full_output() {
  mkfifo "$work/in"
  exec 7<>"$work/in"
  "${game_cmd[@]}" <"$work/in" >/dev/full 2>"$work/err" 7>&- &
  game_pid=$!
  wait_for_menu
  click_button play
  expect_exit 1
  [ "$(cat "$work/err")" = "combat-qerovin: the fight could not be written to standard output; the game ends" ] \
    || fail "standard error holds more or other than the game's line: $(cat "$work/err")"
}

# COMBAT_QEROVIN_LOG: raylib's info lines reach standard error with info
# or debug; otherwise only its warnings and errors do, and a start that
# went well writes nothing there. Each row: the value (unset: none), and
# whether info lines come.
case_log_levels() {
  local rows=("info yes" "debug yes" "unset no" "warning no" "loud no")
  local row level shown
  for row in "${rows[@]}"; do
    read -r level shown <<<"$row"
    if [ "$level" = unset ]; then unset COMBAT_QEROVIN_LOG; else export COMBAT_QEROVIN_LOG=$level; fi
    restart_game
    click_button quit
    expect_exit 0
    if [ "$shown" = yes ]; then
      grep -q '^INFO: Initializing raylib ' "$work/err" || fail "no raylib info line with '$level': $(cat "$work/err")"
    elif [ -s "$work/err" ]; then
      fail "standard error holds lines with '$level' after a start that went well: $(head -n 3 "$work/err")"
    fi
  done
}

case " ${bare_cases[*]} ${desktop_cases[*]} ${wayland_cases[*]} ${window_manager_cases[*]} ${stopped_window_manager_cases[*]} ${wayland_dual_cases[*]} ${test_wm_cases[*]} ${no_seat_cases[*]} " in
  *" $case_name "*) ;;
  *) fail "unknown case" ;;
esac
case $case_name in
  closed_*) case_closed "${case_name#closed_}" ;;
  display_lost_*) case_display_lost "${case_name#display_lost_}" ;;
  window_manager_goes | window_manager_killed) case_window_manager_ends "${case_name#window_manager_}" ;;
  window_manager_replaced) case_window_manager_replaced gap ;;
  window_manager_replaced_at_once) case_window_manager_replaced at_once ;;
  screen_size_*) case_screen_size "${case_name#screen_size_}" ;;
  *) "case_$case_name" ;;
esac
echo "ok: $case_name"
