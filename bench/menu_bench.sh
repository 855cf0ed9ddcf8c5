#!/usr/bin/env bash
# Measures what the main menu costs while nobody touches it, and how fast
# it answers a click: the game next to bare_menu, a bare raylib program that
# draws the same menu continuously at 60 FPS (no waiting for input events),
# in the same run, on a private Xvfb screen of each size in turn.
#
# Usage: bench/menu_bench.sh [ROUNDS]   (default 5; QEROVIN_BENCH_IDLE sets
#                                         the idle seconds, default 10, and
#                                         QEROVIN_BENCH_SWEEP the seconds of
#                                         each pointer sweep, default 5;
#                                         QEROVIN_BENCH_SIZES the bare
#                                         server's sizes, empty for none;
#                                         QEROVIN_BENCH_BEFORE another
#                                         build of the game, for step 4)
#
# 1. Builds the game, bare_menu, the first_frame and click_latency probes
#    and tests/menu_boxes, which says where the buttons are (Release), in
#    build-menu-bench/.
# 2. At 800x600, then at 1920x1080, plays ROUNDS rounds of three runs:
#    the game, the bare loop, and the bare loop again as a control, in an
#    order that turns round by round. Each run measures the delay from
#    launch to the window being viewable and to its first frame; the CPU
#    time (user + system, whole process, all threads, from /proc/PID/stat
#    to the clock tick) of the program and of the X server over the idle
#    seconds that follow; the same CPU times while the pointer sweeps over
#    the window at 100, then 1000 motion events a second (pointer_sweep.cpp),
#    and first, for each rate, the X server's cost of the sweep with no
#    program on the screen (the floor under each program's figure);
#    its peak resident memory; then the reaction to presses on Play, still,
#    right after motion and tapped, to the first byte on standard output,
#    and to a held press on Quit, to the exit (see click_latency.cpp).
# 3. Prints, per size, the median of each figure and, per round, the
#    ratios game/bare and control/bare (median and min to max): the control
#    shows how far two runs of the same program drift apart on this machine.
# 4. Under each window manager of QEROVIN_BENCH_WMS (unset: openbox xfwm4
#    mutter_x11), on Xvfb at 1920x1080, plays ROUNDS rounds of four runs,
#    the order turning: the game, xlib_menu (the floor: a menu of Xlib
#    calls alone that does the same way round a fight), xlib_menu again as
#    a control, and the bare raylib loop. way_round.cpp times, on the
#    screen's pixels, Play released to the fight's first byte (still, after
#    motion, tapped), "4" typed to the menu back on the screen, and Quit
#    pressed to the menu gone and to the exit (the bare loop: Quit only).
#    Prints the medians, and game/floor. With QEROVIN_BENCH_BEFORE, that
#    other build of the game (an older one, say) runs in each round too,
#    and the tables show it and before/floor next to the game: a change to
#    the game is weighed under the same load as what it replaces.
# Not a test: the figures are only printed.
set -euo pipefail

rounds=${1:-5}
idle=${QEROVIN_BENCH_IDLE:-10}
sweep=${QEROVIN_BENCH_SWEEP:-5}
sweep_rates=(100 1000)
case $rounds in
  '' | *[!0-9]* | 0) echo "bench: ROUNDS must be a positive whole number, not '$rounds'" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=stats.sh
. "$root/bench/stats.sh"
build=$root/build-menu-bench
read -r -a sizes <<<"${QEROVIN_BENCH_SIZES-800x600 1920x1080}"
play_trials=5
before=${QEROVIN_BENCH_BEFORE:-}

# ---------------------------------------------------------------------------
# The outer run: build, one private X server per size, then the tables.
# ---------------------------------------------------------------------------
outer() {
  if [ -n "$before" ]; then
    { [ -f "$before" ] && [ -x "$before" ]; } \
      || { echo "bench: QEROVIN_BENCH_BEFORE: '$before' is no program" >&2; exit 2; }
    before=$(realpath "$before")
  fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQEROVIN_WINDOW=ON -DBUILD_TESTING=ON -DQEROVIN_BENCH=ON >/dev/null
  cmake --build "$build" --target combat-qerovin bare_menu first_frame click_latency \
    pointer_sweep menu_boxes xlib_menu way_round >/dev/null
  figures=$(mktemp)
  trap 'rm -f "$figures"' EXIT
  for size in "${sizes[@]}"; do
    QEROVIN_BENCH_INNER=1 QEROVIN_BENCH_FIGURES=$figures QEROVIN_XVFB_SCREEN=${size}x24 \
      bash "$root/scripts/with-xvfb.sh" bash "$0" "$rounds"
  done
  [ "${#sizes[@]}" -eq 0 ] || print_tables "$figures"
  local wm
  wm_figures=$(mktemp)
  trap 'rm -f "$figures" "$wm_figures"' EXIT
  for wm in ${QEROVIN_BENCH_WMS-openbox xfwm4 mutter_x11}; do
    QEROVIN_BENCH_INNER=wm QEROVIN_BENCH_FIGURES=$wm_figures QEROVIN_BENCH_BEFORE=$before \
      QEROVIN_XVFB_SCREEN=1920x1080x24 \
      bash "$root/scripts/with-desktop.sh" "$wm" bash "$0" "$rounds" \
      || echo "bench: no figures under $wm" >&2
  done
  print_wm_tables "$wm_figures"
}

# ---------------------------------------------------------------------------
# The inner run, on one X server: the rounds, as raw figures.
# ---------------------------------------------------------------------------
game=$build/combat-qerovin
bare=$build/bench/bare_menu
ticks_per_second=$(getconf CLK_TCK)

# A process that has ended is a zombie until it is waited for: its figures
# no longer move, so reading them fails.
cpu_ms() { # pid: its user + system time so far, all threads, in ms
  awk -v tick="$ticks_per_second" '{ sub(/^.*\) /, "") }
    $1 == "Z" { exit 1 } { print int(($12 + $13) * 1000 / tick) }' "/proc/$1/stat" 2>/dev/null
}

running() { cpu_ms "$1" >/dev/null; }

# with-xvfb.sh starts Xvfb and then this script, both as its children, so
# the server is the Xvfb process beside this one.
find_x_server() {
  local found
  found=$(pgrep -P "$PPID" -x Xvfb || true)
  { [ -n "$found" ] && [ "$(wc -w <<<"$found")" -eq 1 ]; } \
    || { echo "bench: cannot tell which Xvfb serves $DISPLAY" >&2; exit 1; }
  echo "$found"
}

# The program's standard input and output: FIFOs held open here (so that
# neither end ever blocks), fresh for each run, so that nothing one run
# left unread reaches the next.
fresh_fifos() {
  exec 7>&- 8>&-
  rm -f "$work/from" "$work/to"
  mkfifo "$work/from" "$work/to"
  exec 7<>"$work/from" 8<>"$work/to"
}

fail() { # label what-went-wrong
  cat "$work/$1.err" >&2
  echo "bench: $1 $2" >&2
  exit 1
}

# The program did not do what it should have: the benchmark ends, with the
# program's standard error.
ended_early() { # label what-was-expected
  local status=0
  if running "$pid"; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
    fail "$1" "$2"
  fi
  wait "$pid" 2>/dev/null || status=$?
  pid=
  fail "$1" "ended early (status $status); it $2"
}

# One run of one program: start-up, idle CPU, memory, then the clicks,
# which also close it; click_latency watches its output and ends its
# fights through the FIFOs. Any failure ends the benchmark.
measure() { # label program round
  local label=$1 program=$2 round=$3 launched mapped drawn p0 x0 p1 x1 hwm status=0
  fresh_fifos
  launched=$EPOCHREALTIME
  "$program" <"$work/to" >"$work/from" 2>"$work/$label.err" 7>&- 8>&- &
  pid=$!
  read -r mapped drawn < <("$build/bench/first_frame" "$launched" "Combat Qerovin" \
    "$play_x" "$probe_y" 0079F1) \
    || ended_early "$label" "showed no menu"
  # Whatever start-up left to do (focus, exposure, full screen) is done
  # before the idle time starts.
  sleep 1
  { p0=$(cpu_ms "$pid") && x0=$(cpu_ms "$xvfb"); } \
    || ended_early "$label" "should have stayed idle"
  sleep "$idle"
  { p1=$(cpu_ms "$pid") && x1=$(cpu_ms "$xvfb"); } \
    || ended_early "$label" "should have stayed idle"
  local rate s0 sx0 s1 sx1 swept=
  for rate in "${sweep_rates[@]}"; do
    { s0=$(cpu_ms "$pid") && sx0=$(cpu_ms "$xvfb"); } || ended_early "$label" "ended before a sweep"
    "$build/bench/pointer_sweep" "$rate" "$sweep" "$sweep_y" \
      || ended_early "$label" "outlived no pointer sweep"
    { s1=$(cpu_ms "$pid") && sx1=$(cpu_ms "$xvfb"); } || ended_early "$label" "ended during a sweep"
    echo "sweep $size $label $round $rate $((s1 - s0)) $((sx1 - sx0))" >>"$QEROVIN_BENCH_FIGURES"
    swept+="sweep $rate/s $((s1 - s0))+$((sx1 - sx0)) ms   "
  done
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status") || ended_early "$label" "ended after the sweeps"
  "$build/bench/click_latency" "$pid" "$play_x" "$play_y" "$quit_x" "$quit_y" \
    "$work/from" "$work/to" "$play_trials" >"$work/clicks" \
    || ended_early "$label" "did not answer its clicks"
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "$label" "quit with status $status"
  echo "idle $size $label $round $((p1 - p0)) $((x1 - x0)) $mapped $drawn $hwm" >>"$QEROVIN_BENCH_FIGURES"
  awk -v s="$size" -v l="$label" -v r="$round" '{ print "click", s, l, r, $1, $2 }' \
    "$work/clicks" >>"$QEROVIN_BENCH_FIGURES"
  printf '  %-7s cpu %6d ms + X %6d ms   %s  first frame %6.1f ms\n    %s\n' "$label" \
    "$((p1 - p0))" "$((x1 - x0))" "$swept" "$drawn" "$(awk '{ printf "%s %s  ", $1, $2 }' "$work/clicks")"
}

inner() {
  work=$(mktemp -d)
  pid=
  trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
  xvfb=$(find_x_server)
  read -r screen_w screen_h < <(xdotool getdisplaygeometry)
  size=${screen_w}x${screen_h}
  # Where the game's menu has its buttons. first_frame looks at Play's box
  # halfway between its top edge and its centre, above its label; the
  # pointer sweeps along the row through Options.
  local top rest
  read -r _ play_x play_y _ top rest < <("$build/tests/menu_boxes" "$screen_w" "$screen_h" play)
  probe_y=$(((top + play_y) / 2))
  read -r _ _ sweep_y rest < <("$build/tests/menu_boxes" "$screen_w" "$screen_h" options)
  read -r _ quit_x quit_y rest < <("$build/tests/menu_boxes" "$screen_w" "$screen_h" quit)

  echo "menu bench at $size: $rounds rounds, ${idle} s idle each, X server pid $xvfb"
  # What the X server spends on the sweep itself, with no program on the
  # screen: the floor under every program's figure.
  local rate f0 f1
  for rate in "${sweep_rates[@]}"; do
    f0=$(cpu_ms "$xvfb")
    "$build/bench/pointer_sweep" "$rate" "$sweep" "$sweep_y"
    f1=$(cpu_ms "$xvfb")
    echo "floor $size $rate $((f1 - f0))" >>"$QEROVIN_BENCH_FIGURES"
    echo "  no program: sweep $rate/s costs the X server $((f1 - f0)) ms"
  done
  local order=(game bare control) round i label program
  for round in $(seq "$rounds"); do
    echo "round $round"
    # Turn the order round by round, so that no program always follows the
    # same one.
    for i in 0 1 2; do
      label=${order[(i + round - 1) % 3]}
      program=$bare
      [ "$label" != game ] || program=$game
      measure "$label" "$program" "$round"
    done
  done
}

# ---------------------------------------------------------------------------
# The inner run under a window manager: the way round a fight, as raw
# figures "wm WM LABEL ROUND KIND MS".
# ---------------------------------------------------------------------------
inner_wm() {
  work=$(mktemp -d)
  pid=
  trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
  read -r screen_w screen_h < <(xdotool getdisplaygeometry)
  local top left right bottom boxes=() name
  read -r _ play_x play_y left top right bottom < <("$build/tests/menu_boxes" "$screen_w" "$screen_h" play)
  probe_y=$(((top + play_y) / 2))
  for name in play options quit; do
    read -r _ _ _ left top right bottom < <("$build/tests/menu_boxes" "$screen_w" "$screen_h" "$name")
    boxes+=("$left,$top,$right,$bottom")
  done
  read -r _ quit_x quit_y _ < <("$build/tests/menu_boxes" "$screen_w" "$screen_h" quit)
  echo "menu bench under $QEROVIN_DESKTOP at ${screen_w}x${screen_h}: $rounds rounds"
  local order=(game xlib control bare) round i label program trials status
  [ -z "$before" ] || order+=(before)
  for round in $(seq "$rounds"); do
    echo "round $round"
    for i in "${!order[@]}"; do
      label=${order[(i + round - 1) % ${#order[@]}]}
      case $label in
        game) program=("$game") trials=$play_trials ;;
        before) program=("$before") trials=$play_trials ;;
        bare) program=("$bare") trials=0 ;;
        *) program=("$build/bench/xlib_menu" "${boxes[@]}") trials=$play_trials ;;
      esac
      fresh_fifos
      "${program[@]}" <"$work/to" >"$work/from" 2>"$work/$label.err" 7>&- 8>&- &
      pid=$!
      "$build/bench/way_round" "$pid" "$play_x" "$play_y" "$probe_y" "$quit_x" "$quit_y" \
        "$work/from" "$work/to" "$trials" >"$work/way" \
        || ended_early "$label" "did not go its way round a fight"
      status=0
      wait "$pid" || status=$?
      pid=
      [ "$status" -eq 0 ] || fail "$label" "quit with status $status"
      awk -v w="$QEROVIN_DESKTOP" -v l="$label" -v r="$round" '{ print "wm", w, l, r, $1, $2 }' \
        "$work/way" >>"$QEROVIN_BENCH_FIGURES"
      printf '  %-7s %s\n' "$label" "$(awk '{ printf "%s %s  ", $1, $2 }' "$work/way")"
    done
  done
}

print_wm_tables() { # figures
  [ -s "$1" ] || return 0
  awk "$stats_awk"'
    $1 == "wm" {
      if (!($2 in seen)) { seen[$2] = 1; wms[++nwms] = $2 }
      if ($3 == "before") before = 1
      n = ++count[$2, $3, $6 == "lost" ? "lost " $5 : $5]
      if ($6 != "lost") ms[$2, $3, $5, n] = $6
    }
    # "median [min .. max]" of one figure; sets med_of (-1: none)
    function fig(w, p, k,    i, v, n) {
      n = 0
      for (i = 1; i <= count[w, p, k]; i++) v[++n] = ms[w, p, k, i]
      if (n == 0) { med_of = -1; return "-" }
      med_of = median(v, n)
      return sprintf("%7.2f [%6.2f .. %6.2f]%s", med_of, v[1], v[n],
        count[w, p, "lost " k] ? sprintf(" %d lost", count[w, p, "lost " k]) : "")
    }
    function ratio(a, b) { return (a >= 0 && b > 0) ? a / b : -1 }
    function shown(r) { return r >= 0 ? sprintf("%.2f", r) : "-" }
    END {
      split("play_still|play_motion|play_tap|back|quit_gone|quit_exit", kinds, "|")
      split("Play released still, first byte|Play released after motion|Play tapped, first byte|4 typed, menu back on screen|Quit pressed, menu gone|Quit pressed, process gone", names, "|")
      for (j = 1; j <= nwms; j++) {
        w = wms[j]
        printf "\nunder %s, 1920x1080: ms, median [min .. max] of all presses\n", w
        printf "%-32s %-28s %s%-28s %-28s %-28s %8s %s%8s\n", "", "game", (before ? sprintf("%-28s ", "before") : ""),
          "xlib floor", "control", "bare raylib", "game/xlib", (before ? sprintf("%11s ", "before/xlib") : ""), "game/bare"
        for (q = 1; q <= 6; q++) {
          k = kinds[q]
          g = fig(w, "game", k); gm = med_of
          e = fig(w, "before", k); em = med_of
          x = fig(w, "xlib", k); xm = med_of
          c = fig(w, "control", k)
          b = fig(w, "bare", k); bm = med_of
          gx = ratio(gm, xm); gb = ratio(gm, bm)
          printf "%-32s %-28s %s%-28s %-28s %-28s %8s %s%8s\n", names[q], g, (before ? sprintf("%-28s ", e) : ""),
            x, c, b, shown(gx), (before ? sprintf("%11s ", shown(ratio(em, xm))) : ""), shown(gb)
          if (q <= 5 && (gx < 0 || gx > 1.2)) floor_verdict = floor_verdict " " w ":" k
          if (q >= 5 && gb > 1) bare_verdict = bare_verdict " " w ":" k
        }
      }
      printf "\nunder a window manager, game at most 1.2 times the xlib floor (Play, back, Quit to gone): %s\n",
        floor_verdict == "" ? "yes" : "no," floor_verdict
      printf "under a window manager, Quit no slower than the bare raylib loop: %s\n",
        bare_verdict == "" ? "yes" : "no," bare_verdict
    }' "$1"
}

# ---------------------------------------------------------------------------
# The tables, from the raw figures of both sizes.
# ---------------------------------------------------------------------------
print_tables() { # figures
  awk -v idle="$idle" -v sweep="$sweep" "$stats_awk"'
    # median of figure f of program p at size s over the rounds
    function med(s, p, f,    r, v, n) {
      n = 0
      for (r = 1; r <= rounds[s]; r++) if ((s, p, r, f) in fig) v[++n] = fig[s, p, r, f]
      return median(v, n)
    }
    # per-round ratio p/bare of figure f: "median [min .. max]"; sets last_max
    function ratio(s, p, f,    r, v, n, m) {
      n = 0
      for (r = 1; r <= rounds[s]; r++)
        v[++n] = fig[s, "bare", r, f] > 0 ? fig[s, p, r, f] / fig[s, "bare", r, f] : (fig[s, p, r, f] > 0 ? 999 : 1)
      m = median(v, n); last_max = v[n]
      return sprintf("%6.3f [%5.3f .. %5.3f]", m, v[1], v[n])
    }
    # "median [min .. max]" of the reactions of one kind, and how many of
    # its presses were lost; sets click_median (-1: all lost)
    function click(s, p, kind,    i, v, n, lost) {
      n = 0; lost = 0
      for (i = 1; i <= clicks; i++) if (cs[i] == s && cp[i] == p && ck[i] == kind) {
        if (cms[i] == "lost") lost++; else v[++n] = cms[i]
      }
      if (n == 0) { click_median = -1; return sprintf("all %d lost", lost) }
      click_median = median(v, n)
      return sprintf("%6.2f [%5.2f .. %5.2f]%s", click_median, v[1], v[n], lost ? sprintf(" %d lost", lost) : "")
    }
    function sweep_ratio(s, p, rate,    r, v, n, b, g, m) {
      n = 0
      for (r = 1; r <= rounds[s]; r++) {
        b = sw[s, "bare", r, rate]; g = sw[s, p, r, rate]
        v[++n] = b > 0 ? g / b : (g > 0 ? 999 : 1)
      }
      m = median(v, n); last_max = v[n]
      return sprintf("%6.3f [%5.3f .. %5.3f]", m, v[1], v[n])
    }
    function sweep_med(s, p, rate, f,    r, v, n) {
      n = 0
      for (r = 1; r <= rounds[s]; r++) v[++n] = (f == "x" ? swx[s, p, r, rate] : f == "p" ? swp[s, p, r, rate] : sw[s, p, r, rate])
      return median(v, n)
    }
    $1 == "idle" {
      s = $2; p = $3; r = $4
      if (!(s in rounds)) order[++nsizes] = s
      if (r > rounds[s]) rounds[s] = r
      fig[s, p, r, "process"] = $5; fig[s, p, r, "x"] = $6; fig[s, p, r, "both"] = $5 + $6
      fig[s, p, r, "mapped"] = $7; fig[s, p, r, "drawn"] = $8; fig[s, p, r, "rss"] = $9
    }
    $1 == "click" { clicks++; cs[clicks] = $2; cp[clicks] = $3; ck[clicks] = $5; cms[clicks] = $6 }
    $1 == "floor" { floor[$2, $3] = $4 }
    $1 == "sweep" {
      swp[$2, $3, $4, $5] = $6; swx[$2, $3, $4, $5] = $7; sw[$2, $3, $4, $5] = $6 + $7
      if (!($5 in rate_seen)) { rate_seen[$5] = 1; rates[++nrates] = $5 }
    }
    END {
      split("process|x|both|mapped|drawn|rss", key, "|")
      split("game process|X server|process + X server|launch to window viewable, ms|launch to first frame, ms|peak RSS, kB", name, "|")
      verdict = "yes"
      for (k = 1; k <= nsizes; k++) {
        s = order[k]
        printf "\n%s, %d rounds: CPU in ms over %d s idle (median of rounds);\n", s, rounds[s], idle
        printf "ratios per round: median [min .. max]\n"
        printf "%-30s %9s %9s %9s   %-26s %-26s\n", "", "game", "bare", "control", "game/bare", "control/bare"
        for (f = 1; f <= 6; f++) {
          g = ratio(s, "game", key[f]); if (key[f] == "both") worst[s] = last_max
          printf "%-30s %9.1f %9.1f %9.1f   %-26s %-26s\n", name[f], med(s, "game", key[f]),
            med(s, "bare", key[f]), med(s, "control", key[f]), g, ratio(s, "control", key[f])
          if (f == 3) printf "%-30s %9.1f %9.1f %9.1f\n", "  as % of one core", med(s, "game", "both") / (idle * 10),
            med(s, "bare", "both") / (idle * 10), med(s, "control", "both") / (idle * 10)
        }
        printf "\n%s: CPU in ms while the pointer sweeps for %d s (median of rounds)\n", s, sweep
        printf "%-30s %9s %9s %9s   %-26s %-26s\n", "", "game", "bare", "control", "game/bare", "control/bare"
        for (q = 1; q <= nrates; q++) {
          rt = rates[q]
          printf "%-30s %9.1f %9.1f %9.1f\n", sprintf("%d/s: game process", rt), sweep_med(s, "game", rt, "p"),
            sweep_med(s, "bare", rt, "p"), sweep_med(s, "control", rt, "p")
          printf "%-30s %9.1f %9.1f %9.1f\n", sprintf("%d/s: X server", rt), sweep_med(s, "game", rt, "x"),
            sweep_med(s, "bare", rt, "x"), sweep_med(s, "control", rt, "x")
          g = sweep_ratio(s, "game", rt); if (last_max > sweep_worst) sweep_worst = last_max
          printf "%-30s %9.1f %9.1f %9.1f   %-26s %-26s\n", sprintf("%d/s: process + X server", rt),
            sweep_med(s, "game", rt, "both"), sweep_med(s, "bare", rt, "both"), sweep_med(s, "control", rt, "both"),
            g, sweep_ratio(s, "control", rt)
          printf "%-30s %9.1f   (the X server, the sweep alone, no program)\n", sprintf("%d/s: floor", rt), floor[s, rt]
          gp = sweep_med(s, "game", rt, "p"); bp = sweep_med(s, "bare", rt, "p")
          printf "%-30s %9.3f   (game process / bare process)\n", sprintf("%d/s: process alone", rt), (bp > 0 ? gp / bp : 0)
          if (bp > 0 && gp / bp > process_worst) process_worst = gp / bp
        }
        printf "\n%s: click to reaction, ms: median [min .. max] of all presses\n", s
        printf "%-33s %-30s %-30s %-30s %9s\n", "", "game", "bare", "control", "game/bare"
        split("play_still|play_motion|play_tap|quit", kinds, "|")
        split("still press on Play, first byte|press right after motion|tap on Play, first byte|held press on Quit to exit", kind_name, "|")
        for (q = 1; q <= 4; q++) {
          g = click(s, "game", kinds[q]); gm = click_median
          b = click(s, "bare", kinds[q]); bm = click_median
          printf "%-33s %-30s %-30s %-30s %9s\n", kind_name[q], g, b, click(s, "control", kinds[q]),
            (bm > 0 && gm >= 0 ? sprintf("%.3f", gm / bm) : "-")
          if (q < 4 && (gm < 0 || gm > 2)) click_verdict = "no"
          if (q == 4 && (gm < 0 || (bm >= 0 && gm > bm))) quit_verdict = "no"
        }
        if (worst[s] > 0.05) verdict = "no"
      }
      printf "\nidle CPU, game/bare (process + X server), largest of the rounds:"
      for (k = 1; k <= nsizes; k++) printf " %s %.3f;", order[k], worst[order[k]]
      printf " at most 0.05 at every size: %s\n", verdict
      printf "pointer sweeping, game/bare (process + X server), largest of the rounds: %.3f; at most 0.05: %s\n",
        sweep_worst, (sweep_worst <= 0.05 ? "yes" : "no")
      printf "pointer sweeping, game/bare (process alone), largest median: %.3f; at most 0.05: %s\n",
        process_worst, (process_worst <= 0.05 ? "yes" : "no")
      printf "Play: median reaction at most 2 ms still, after motion and tapped, at every size: %s\n",
        (click_verdict == "no" ? "no" : "yes")
      printf "Quit to exit: game median no slower than bare at every size: %s\n", (quit_verdict == "no" ? "no" : "yes")
    }' "$1"
}

case ${QEROVIN_BENCH_INNER:-} in
  "") outer ;;
  wm) inner_wm ;;
  *) inner ;;
esac
