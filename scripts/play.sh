#!/usr/bin/env bash
# Sets up the machine, builds Combat Qerovin and starts it. The fight is
# played in this terminal, so run it from one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh play
# The game alone: the tests and benchmarks need what only setup.sh without
# `play` installs.
cmake -S . -B build -G Ninja -DBUILD_TESTING=OFF -DQEROVIN_BENCH=OFF >/dev/null
cmake --build build --target combat-qerovin
exec ./build/combat-qerovin
