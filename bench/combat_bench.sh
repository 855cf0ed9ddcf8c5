#!/usr/bin/env bash
# Times the console combat per hero turn and counts its write system calls
# per printed line, next to a program that only writes the same transcript.
#
# Usage: bench/combat_bench.sh [TURNS]   (default 10000)
#
# 1. Builds combat_driver and transcript_writer (Release) in build-bench/.
# 2. Writes a script of TURNS hero turns: spell book, Fire Ball and Tsunami
#    (zone spells: no target to pick, so a refusal for lack of mana uses the
#    same words as a cast) and escape attempts, and a last choice that ends
#    the fight. Every turn uses up its own words whatever the enemies do,
#    so the script plays exactly TURNS hero turns over as many fights as
#    deaths and escapes make.
# 3. Plays it with combat_driver into a transcript file, then has
#    transcript_writer write that transcript into another file.
# 4. Prints the time per hero turn and the write system calls per line of
#    both. Not a test: the figures are only printed.
set -euo pipefail

turns=${1:-10000}
case $turns in
  '' | *[!0-9]* | 0) echo "bench: TURNS must be a positive whole number, not '$turns'" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQEROVIN_WINDOW=OFF -DQEROVIN_TESTS=OFF -DQEROVIN_BENCH=ON >/dev/null
cmake --build "$build" --target combat_driver transcript_writer >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/combat-qerovin-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One hero turn per line; the last one ends the fight.
awk -v n="$turns" 'BEGIN {
  split("1|2 0 1 0|2 0 2 1|1|2 0 1 0|2 0 2 1|3", turn, "|")
  for (i = 0; i < n - 1; i++) print turn[i % 7 + 1]
  print 4
}' >"$work/script"

"$build/bench/combat_driver" <"$work/script" >"$work/transcript" 2>"$work/driver.err"
"$build/bench/transcript_writer" "$work/transcript" >"$work/written" 2>"$work/writer.err"
cmp -s "$work/transcript" "$work/written" || { echo "bench: the writer's copy differs" >&2; exit 1; }

field() { sed -n "s/^$1 //p" "$2"; }
played=$(grep -cx '3. Escape' "$work/transcript" || true)
lines=$(wc -l <"$work/transcript")
[ "$played" -eq "$turns" ] || { echo "bench: $played hero turns played, $turns scripted" >&2; exit 1; }

awk -v turns="$played" -v lines="$lines" -v bytes="$(wc -c <"$work/transcript")" \
    -v fights="$(field fights "$work/driver.err")" \
    -v dsec="$(field seconds "$work/driver.err")" -v dw="$(field syscw "$work/driver.err")" \
    -v wsec="$(field seconds "$work/writer.err")" -v ww="$(field syscw "$work/writer.err")" 'BEGIN {
  printf "hero turns %d over %d fights: %d lines, %d bytes of transcript\n", turns, fights, lines, bytes
  printf "%-18s %14s %14s %16s\n", "", "us/hero turn", "us/line", "writes/line"
  printf "%-18s %14.2f %14.3f %16.3f\n", "combat_driver", dsec * 1e6 / turns, dsec * 1e6 / lines, dw / lines
  printf "%-18s %14.2f %14.3f %16.3f\n", "transcript_writer", wsec * 1e6 / turns, wsec * 1e6 / lines, ww / lines
}'
