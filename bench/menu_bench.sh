#!/usr/bin/env bash
# Measures what the main menu costs: the game next to bare_menu, a bare
# raylib program that shows the same window and menu, in the same run and
# on the same private Xvfb screen (1280x1024).
#
# Usage: bench/menu_bench.sh [RUNS]   (default 3; QEROVIN_BENCH_IDLE sets the
#                                       idle seconds, default 10)
#
# 1. Builds the game, bare_menu and the first_frame probe (Release) in
#    build-menu-bench/.
# 2. For each run, starts each program in turn and measures: the delay from
#    launch to its window being viewable and to its first frame (the Play
#    box's blue on screen); then the CPU time (user + system) it uses over
#    the idle seconds that follow, and its peak resident memory (VmHWM).
#    The program is then closed with Escape.
# 3. Prints the median of each figure and the ratio game / bare.
# Not a test: the figures are only printed.
set -euo pipefail

runs=${1:-3}
idle=${QEROVIN_BENCH_IDLE:-10}
case $runs in
  '' | *[!0-9]* | 0) echo "bench: RUNS must be a positive whole number, not '$runs'" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-menu-bench

if [ -z "${QEROVIN_BENCH_INNER:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQEROVIN_WINDOW=ON -DQEROVIN_TESTS=OFF -DQEROVIN_BENCH=ON >/dev/null
  cmake --build "$build" --target combat-qerovin bare_menu first_frame >/dev/null
  QEROVIN_BENCH_INNER=1 QEROVIN_XVFB_SCREEN=1280x1024x24 \
    exec bash "$root/scripts/with-xvfb.sh" bash "$0" "$runs"
fi

game=$build/combat-qerovin
bare=$build/bench/bare_menu
probe=$build/bench/first_frame
ticks_per_second=$(getconf CLK_TCK)
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

read -r screen_w screen_h < <(xdotool getdisplaygeometry)
# Inside the Play box, above its label.
probe_x=$((screen_w / 2))
probe_y=$((screen_h / 2 - screen_h / 32))

cpu_ticks() { # utime + stime, from the fields after the command name
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

measure() { # name program
  local name=$1 program=$2 launched mapped drawn before after hwm
  launched=$EPOCHREALTIME
  "$program" </dev/null >/dev/null 2>"$work/$name.err" &
  pid=$!
  read -r mapped drawn < <("$probe" "$launched" "Combat Qerovin" "$probe_x" "$probe_y" 0079F1) \
    || { cat "$work/$name.err" >&2; echo "bench: $name showed no menu" >&2; exit 1; }
  before=$(cpu_ticks "$pid")
  sleep "$idle"
  after=$(cpu_ticks "$pid")
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  xdotool mousemove 5 5 keydown Escape sleep 0.15 keyup Escape
  local deadline=$((SECONDS + 10))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
  echo "$name $mapped $drawn $(((after - before) * 1000 / ticks_per_second)) $hwm" >>"$work/figures"
  printf '  %-5s mapped %7.1f ms  first frame %7.1f ms  cpu %5d ms  peak rss %7d kB\n' \
    "$name" "$mapped" "$drawn" "$(((after - before) * 1000 / ticks_per_second))" "$hwm"
}

echo "menu bench: $runs runs, ${idle} s idle each, screen ${screen_w}x${screen_h}"
for run in $(seq "$runs"); do
  echo "run $run"
  # Alternate which program starts first, so neither always gets the
  # warmer caches.
  if [ $((run % 2)) -eq 1 ]; then
    measure game "$game"
    measure bare "$bare"
  else
    measure bare "$bare"
    measure game "$game"
  fi
done

awk -v idle="$idle" '
  function median(name, column,    n, i, j, t, v) {
    n = 0
    for (i = 1; i <= rows; i++) if (who[i] == name) v[++n] = value[i, column]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { rows++; who[rows] = $1; for (c = 2; c <= 5; c++) value[rows, c] = $c }
  END {
    split("launch to window viewable (ms)|launch to first frame (ms)|CPU over " idle " s idle (ms)|peak RSS (kB)", label, "|")
    printf "\n%-32s %10s %10s %8s\n", "median", "game", "bare", "game/bare"
    for (c = 2; c <= 5; c++) {
      g = median("game", c); b = median("bare", c)
      printf "%-32s %10.1f %10.1f %8.2f\n", label[c - 1], g, b, (b > 0 ? g / b : 0)
    }
    printf "%-32s %10.1f %10.1f\n", "CPU share of one core (%)", median("game", 4) / (idle * 10), median("bare", 4) / (idle * 10)
  }' "$work/figures"
