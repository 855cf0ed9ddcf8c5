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

echo "== build and tests"
cmake -S . -B build -G Ninja -DQEROVIN_WERROR="$werror" -DBUILD_TESTING=ON -DQEROVIN_BENCH=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DQEROVIN_WERROR="$werror" -DQEROVIN_SANITIZE=ON \
    -DQEROVIN_WINDOW=ON -DBUILD_TESTING=ON -DQEROVIN_BENCH=OFF >/dev/null
cmake --build build-sanitize
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

echo "== fuzzing the combat"
bash scripts/fuzz.sh "${QEROVIN_FUZZ_SECONDS:-60}"

echo "== the Debian package and cmake --install"
timeout 2400 bash tests/package_test.sh build
