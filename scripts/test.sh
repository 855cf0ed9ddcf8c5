#!/usr/bin/env bash
# Sets up the machine, builds Combat Qerovin and runs every test:
#   1. the unit, window and end-to-end tests (windows under a private Xvfb);
#   2. all of them again, the game and its end-to-end sessions included,
#      under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. a bounded fuzz run of the console combat (QEROVIN_FUZZ_SECONDS,
#      60 by default);
#   4. the Debian package: built, checked by lintian, installed with apt
#      on a clean system of this release (a chroot), run there, and
#      removed; and `cmake --install` to a temporary prefix.
# It stops at the first step that fails. Each pass of the tests must run
# every test the tree defines: a build folder left configured otherwise
# (the window off) fails the pass rather than losing tests without a word.
# A test skipped for want of a desktop or a tool is named; when CI is set,
# any skip fails the run, so that a missing install step shows there.
# Warnings are errors when CI is set. Needs root, or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
tag='test'
. scripts/common.sh
need_root "scripts/test.sh (the setup and the package test)"
bash scripts/setup.sh

werror=OFF
[ -n "${CI:-}" ] && werror=ON
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every option of the build is named, whatever a build folder has cached.
options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEROVIN_WERROR="$werror" -DBUILD_TESTING=ON
  -DQEROVIN_WINDOW=ON -DQEROVIN_FUZZ=OFF)

# The names of the tests a configured build folder defines.
tests_of() { # build
  ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p'
}
# A line per test a run's JUnit report holds: its status (run, fail,
# notrun), its name, and the last line it printed.
junit_tests() { # report
  python3 - "$1" <<'EOF'
import sys
import xml.etree.ElementTree as ET
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    out = (case.findtext("system-out") or "").strip().splitlines()
    print(case.get("status"), case.get("name"), out[-1] if out else "", sep="\t")
EOF
}

# Configures and builds BUILD with the options given, runs its tests, and
# fails unless every test ran and passed. The tests the tree defines for
# these options, the window's and every end-to-end case on the bare X
# server among them, are listed by a fresh folder configured alike (where
# GoogleTest's are not yet listed: the build lists them once built); BUILD
# must define them all before its tests are run, and its report must hold
# every test it defines.
test_pass() { # build options...
  local build=$1 report=$PWD/$1/test-report.xml status name last missing skipped=()
  shift
  cmake -S . -B "$build" "${options[@]}" "$@" >/dev/null
  cmake --build "$build"

  rm -rf "$work/tree"
  cmake -S . -B "$work/tree" "${options[@]}" "$@" >/dev/null
  tests_of "$work/tree" | grep -v '_NOT_BUILT$' | sort -u >"$work/tree.txt"
  for name in window_tests $(bash tests/e2e/cases.sh --list bare | sed 's/^/e2e./'); do
    grep -qxF "$name" "$work/tree.txt" || fail "$build: $name is not among the tests the tree defines"
  done
  tests_of "$build" | sort -u >"$work/defined.txt"
  missing=$(comm -23 "$work/tree.txt" "$work/defined.txt")
  [ -z "$missing" ] || fail "$build lacks $(grep -c . <<<"$missing") of the $(wc -l <"$work/tree.txt") tests the tree defines: $(paste -sd ' ' <<<"$missing")"

  rm -f "$report"
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --output-junit "$report"
  [ -f "$report" ] || fail "$build: ctest wrote no report of what it ran"
  junit_tests "$report" >"$work/ran.txt"
  missing=$(cut -f 2 "$work/ran.txt" | sort -u | comm -23 "$work/defined.txt" -)
  [ -z "$missing" ] || fail "$build: $(grep -c . <<<"$missing") of the $(wc -l <"$work/defined.txt") tests defined did not run: $(paste -sd ' ' <<<"$missing")"
  while IFS=$'\t' read -r status name last; do
    if [ "$status" = notrun ]; then skipped+=("$name ($last)"); fi
  done <"$work/ran.txt"
  if [ "${#skipped[@]}" -gt 0 ]; then
    printf '%s: skipped: %s\n' "$tag" "${skipped[@]}"
    [ -z "${CI:-}" ] || fail "$build: ${#skipped[@]} tests skipped, and under CI every test must run"
    say "$build: every test defined ran, but ${#skipped[@]} skipped, named above (under CI, a failure)"
  else
    say "$build: every test defined ran ($(wc -l <"$work/defined.txt"))"
  fi
}

echo "== build and tests"
test_pass build -DQEROVIN_SANITIZE=OFF -DQEROVIN_BENCH=ON

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
test_pass build-sanitize -DQEROVIN_SANITIZE=ON -DQEROVIN_BENCH=OFF

echo "== fuzzing the combat"
bash scripts/fuzz.sh "${QEROVIN_FUZZ_SECONDS:-60}"

echo "== the Debian package and cmake --install"
timeout 2400 bash tests/package_test.sh build
