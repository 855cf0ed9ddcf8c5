#!/usr/bin/env bash
# Sets up the machine, builds Combat Qerovin and starts it. The fight is
# played in this terminal, so run it from one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
exec ./build/combat-qerovin
