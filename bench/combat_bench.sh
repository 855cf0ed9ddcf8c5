#!/usr/bin/env bash
# Times the console combat per hero turn, next to programs that only write
# the same transcript, and prices the two costs the game pays on purpose:
# a flush per printed line, and a fresh random device and engine per draw.
#
# Usage: bench/combat_bench.sh [TURNS [ROUNDS]]   (default 10000 and 5)
#
# 1. Builds combat_driver, combat_driver_kept_engine, transcript_writer
#    and chance_timing (Release) in build-bench/.
# 2. Writes a script of TURNS hero turns: spell book, Fire Ball and Tsunami
#    (zone spells: no target to pick, so a refusal for lack of mana uses the
#    same words as a cast) and escape attempts, and a last choice that ends
#    the fight. Every turn uses up its own words whatever the enemies do,
#    so the script plays exactly TURNS hero turns over as many fights as
#    deaths and escapes make.
# 3. Plays it once into a file: the transcript the writers write back, and
#    the write system calls per line of the game.
# 4. ROUNDS rounds; in each, for each sink (/dev/null, then a pipe into
#    cat), in an order that turns round by round:
#      game        combat_driver, the game's combat as it is;
#      kept        the same driver with the draws on one kept engine;
#      flushed     transcript_writer, std::endl per line, as the game;
#      buffered    transcript_writer, the same stream flushed once;
#      raw         transcript_writer --raw, one write(2) per line: the floor.
#    Then chance_timing prices one draw, fresh and on a kept engine.
# 5. Prints per sink the microseconds per hero turn (min, median, max over
#    the rounds) and their ratio to the raw writer of the same round, then
#    what the flush per line and the fresh engine per draw cost per turn.
# Not a test: the figures are only printed.
set -euo pipefail

turns=${1:-10000}
rounds=${2:-5}
for n in "$turns" "$rounds"; do
  case $n in
    '' | *[!0-9]* | 0) echo "bench: TURNS and ROUNDS must be positive whole numbers, not '$n'" >&2; exit 2 ;;
  esac
done

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=stats.sh
. "$root/bench/stats.sh"
build=$root/build-bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQEROVIN_WINDOW=OFF -DBUILD_TESTING=OFF -DQEROVIN_BENCH=ON >/dev/null
cmake --build "$build" --target combat_driver combat_driver_kept_engine transcript_writer \
  chance_timing >/dev/null
bin=$build/bench

work=$(mktemp -d "${TMPDIR:-/tmp}/combat-qerovin-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One hero turn per line; the last one ends the fight.
awk -v n="$turns" 'BEGIN {
  split("1|2 0 1 0|2 0 2 1|1|2 0 1 0|2 0 2 1|3", turn, "|")
  for (i = 0; i < n - 1; i++) print turn[i % 7 + 1]
  print 4
}' >"$work/script"

field() { sed -n "s/^$1 //p" "$2"; }

# The reference play, into a file: the transcript, and a check that the
# script played as many hero turns as it holds.
"$bin/combat_driver" <"$work/script" >"$work/transcript" 2>"$work/reference.err"
played=$(grep -cx '3. Escape' "$work/transcript" || true)
lines=$(wc -l <"$work/transcript")
[ "$played" -eq "$turns" ] || { echo "bench: $played hero turns played, $turns scripted" >&2; exit 1; }

# Runs one program of a round into a sink and records its seconds, write
# calls and (for the kept engine) draws. The writers' copies through the
# pipe are checked against the transcript once, in the first round.
run() { # round sink name
  local round=$1 sink=$2 name=$3 command
  case $name in
    game) command=("$bin/combat_driver") ;;
    kept) command=("$bin/combat_driver_kept_engine") ;;
    flushed) command=("$bin/transcript_writer" "$work/transcript") ;;
    buffered) command=("$bin/transcript_writer" --buffered "$work/transcript") ;;
    raw) command=("$bin/transcript_writer" --raw "$work/transcript") ;;
  esac
  if [ "$sink" = null ]; then
    "${command[@]}" <"$work/script" >/dev/null 2>"$work/err"
  elif [ "$round" -eq 1 ] && [ "$name" != game ] && [ "$name" != kept ]; then
    "${command[@]}" <"$work/script" 2>"$work/err" | cat >"$work/copy"
    cmp -s "$work/transcript" "$work/copy" || { echo "bench: the $name writer's copy differs" >&2; exit 1; }
  else
    "${command[@]}" <"$work/script" 2>"$work/err" | cat >/dev/null
  fi
  echo "turn $round $sink $name $(field seconds "$work/err") $(field syscw "$work/err") $(field draws "$work/err")" \
    >>"$work/figures"
}

names=(game kept flushed buffered raw)
echo "combat bench: $turns hero turns, $rounds rounds"
for round in $(seq "$rounds"); do
  for sink in null pipe; do
    for i in "${!names[@]}"; do run "$round" "$sink" "${names[(i + round - 1) % ${#names[@]}]}"; done
  done
  "$bin/chance_timing" | awk -v r="$round" '{ print "draw", r, $1, $2 }' >>"$work/figures"
  echo "  round $round done"
done

awk -v turns="$turns" -v rounds="$rounds" -v lines="$lines" -v bytes="$(wc -c <"$work/transcript")" \
    -v fights="$(field fights "$work/reference.err")" \
    -v game_writes="$(field syscw "$work/reference.err")" "$stats_awk"'
  # "min median max" of the values v[1..n], with format f
  function spread(v, n, f,    m) { m = median(v, n); return sprintf(f " " f " " f, v[1], m, v[n]) }
  # microseconds per hero turn of program p into sink s, round r
  function us(s, p, r) { return sec[r, s, p] * 1e6 / turns }
  $1 == "turn" { sec[$2, $3, $4] = $5; writes[$3, $4] = $6; if ($7 != "") draws[$2, $3] = $7 }
  $1 == "draw" { ns[$2, $3] = $4 }
  END {
    printf "hero turns %d over %d fights: %d lines, %d bytes of transcript\n", turns, fights, lines, bytes
    split("game|kept|flushed|buffered|raw", prog, "|")
    label["game"] = "combat_driver (the game)"; label["kept"] = "combat_driver, kept engine"
    label["flushed"] = "writer, flush per line"; label["buffered"] = "writer, flushed once"
    label["raw"] = "writer, raw write(2)"
    split("null|pipe", sinks, "|"); sink_name["null"] = "/dev/null"; sink_name["pipe"] = "a pipe into cat"
    for (k = 1; k <= 2; k++) {
      s = sinks[k]
      printf "\ninto %s, %d rounds: min median max\n", sink_name[s], rounds
      printf "%-28s %-26s %-22s\n", "", "      us per hero turn", "  ratio to raw writer"
      for (q = 1; q <= 5; q++) {
        p = prog[q]
        for (r = 1; r <= rounds; r++) { t[r] = us(s, p, r); ratio[r] = t[r] / us(s, "raw", r) }
        printf "%-28s %-26s %-22s\n", label[p], spread(t, rounds, "%8.2f"), spread(ratio, rounds, "%6.2f")
      }
      printf "%-28s %-26s %-22s\n", "of a game turn, per round:", "      us per hero turn", "  % of a game turn"
      for (r = 1; r <= rounds; r++) {
        game_us = us(s, "game", r)
        flush[r] = us(s, "flushed", r) - us(s, "buffered", r); flush_share[r] = 100 * flush[r] / game_us
        fresh[r] = game_us - us(s, "kept", r); fresh_share[r] = 100 * fresh[r] / game_us
        per_draw = (ns[r, "fresh_success"] + ns[r, "fresh_choice"] - ns[r, "kept_success"] - ns[r, "kept_choice"]) / 2
        priced[r] = draws[r, s] / turns * per_draw / 1000; priced_share[r] = 100 * priced[r] / game_us
      }
      printf "%-28s %-26s %-22s\n", "  one flush per line", spread(flush, rounds, "%8.2f"), spread(flush_share, rounds, "%6.1f")
      printf "%-28s %-26s %-22s\n", "  fresh engine per draw", spread(fresh, rounds, "%8.2f"), spread(fresh_share, rounds, "%6.1f")
      printf "%-28s %-26s %-22s\n", "    draws x price of a draw", spread(priced, rounds, "%8.2f"), spread(priced_share, rounds, "%6.1f")
    }
    printf "\none draw, ns (min median max over the rounds)\n"
    split("fresh_success|kept_success|fresh_choice|kept_choice", draw_kind, "|")
    split("random_success, fresh engine|random_success, kept engine|random_choice, fresh engine|random_choice, kept engine", draw_name, "|")
    for (d = 1; d <= 4; d++) {
      for (r = 1; r <= rounds; r++) v[r] = ns[r, draw_kind[d]]
      printf "%-30s %s\n", draw_name[d], spread(v, rounds, "%9.1f")
    }
    n = 0; for (r = 1; r <= rounds; r++) for (k = 1; k <= 2; k++) c[++n] = draws[r, sinks[k]] / turns
    printf "%-30s %s\n", "draws per hero turn", spread(c, n, "%9.2f")
    printf "\nwrite calls per line: game %.3f; writers: flush per line %.3f, flushed once %.3f, raw %.3f\n",
      game_writes / lines, writes["null", "flushed"] / lines, writes["null", "buffered"] / lines,
      writes["null", "raw"] / lines
  }' "$work/figures"
