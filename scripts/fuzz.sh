#!/usr/bin/env bash
# Fuzzes the console combat with libFuzzer for a bounded time.
#
# Usage: scripts/fuzz.sh [SECONDS] [SEEDS]   (default 60, at least 1; tests/fuzz/corpus)
#
# Builds the combat_fuzz target with clang in build-fuzz/ (address and
# undefined-behaviour sanitizers on), then fuzzes from a copy of the SEEDS
# directory in a scratch directory, so the committed corpus stays as it
# is. Exits non-zero if the fuzzer finds a crash, a hang or a broken rule
# of the fight; the reproducer is then kept in the scratch directory, whose
# path is printed. Needs clang and libclang-rt-dev (scripts/setup.sh).
set -euo pipefail

seconds=${1:-60}
# 0 would be libFuzzer's "no limit".
if [[ ! $seconds =~ ^0*[1-9][0-9]*$ ]]; then
  echo "fuzz: SECONDS must be a positive whole number, not '$seconds'" >&2
  exit 2
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-fuzz
seeds=${2:-$root/tests/fuzz/corpus}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQEROVIN_FUZZ=ON -DQEROVIN_WINDOW=OFF -DBUILD_TESTING=OFF -DQEROVIN_BENCH=OFF >/dev/null
cmake --build "$build" --target combat_fuzz

work=$(mktemp -d "${TMPDIR:-/tmp}/combat-qerovin-fuzz.XXXXXX")
mkdir -p "$work/corpus" "$work/artifacts"
cp -r "$seeds"/. "$work/corpus/"
# The inputs in a corpus folder (its hidden files aside).
inputs_in() { find "$1"/ -mindepth 1 -maxdepth 1 ! -name '.*' -printf . | wc -c; }
echo "fuzz: ${seconds}s from $(inputs_in "$work/corpus") seeds, work directory $work"

status=0
started=$EPOCHREALTIME
(cd "$work" && "$build/combat_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -dict="$root/tests/fuzz/combat.dict" -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    corpus </dev/null 2>"$work/fuzz.log") || status=$?
elapsed=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')

tail -n 30 "$work/fuzz.log"
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log" | tail -n 1)
coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/fuzz.log" | tail -n 1 || true)
echo "fuzz: ${runs:-unknown} executions in ${elapsed}s, corpus grew to $(inputs_in "$work/corpus") inputs${coverage:+, $coverage}"

if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
  # The target's own report comes first in the log, before the transcript.
  grep -m 1 -A 2 -E '^rule broken|^SUMMARY|runtime error|^==[0-9]+== ?ERROR' "$work/fuzz.log" >&2 || true
  echo "fuzz: FAILED (exit $status); reproducers in $work/artifacts:" >&2
  ls -l "$work/artifacts" >&2
  exit 1
fi
rm -rf "$work"
echo "fuzz: no crash found"
