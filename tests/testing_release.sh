#!/usr/bin/env bash
# On a Debian release that packages raylib (testing today), in a clean
# system: README's play command sets up and builds the game on Debian's
# raylib and GLFW and reaches its window; then the unit and window tests
# and the end-to-end cases on a bare X server and under openbox pass; last,
# the package test: the Debian package built on Debian's raylib, checked,
# built again the same, and installed and played on a clean testing system.
# Run from the clone's top folder, as root (scripts/test-in-chroot.sh
# runs it so). Warnings are errors when CI is set.
set -euo pipefail
tag=testing-release
. scripts/common.sh

# The game as a player starts it: through play.sh, with no terminal and
# an X server of its own. Escape closes it once its window is there.
say "README's play command"
cat >/tmp/combat-qerovin-play.sh <<'PLAY'
set -euo pipefail
bash scripts/play.sh </dev/null >/tmp/combat-qerovin-play.log 2>&1 &
pid=$!
for _ in $(seq 1200); do
  xdotool search --name '^Combat Qerovin$' >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
xdotool search --sync --name '^Combat Qerovin$' >/dev/null
sleep 1
xdotool key Escape
status=0
wait "$pid" || status=$?
exit "$status"
PLAY
# play.sh installs the compiler and the libraries, not the X server and
# the tool that drive it here.
apt_get install -y -q --no-install-recommends xvfb x11-utils xdotool >/dev/null
timeout 1500 bash scripts/with-xvfb.sh bash /tmp/combat-qerovin-play.sh \
  || { cat /tmp/combat-qerovin-play.log >&2; fail "play.sh did not build and open the game"; }
grep -q 'is installed on the system: using it' /tmp/combat-qerovin-play.log \
  || { cat /tmp/combat-qerovin-play.log >&2; fail "setup did not take Debian's raylib"; }
ldd build/combat-qerovin | grep -q 'libraylib\.so' \
  || fail "the game is not linked with Debian's shared raylib"
say "play.sh: $(grep -o 'raylib [^ ]* is installed.*GLFW [^ ]*' /tmp/combat-qerovin-play.log); the window opened and Escape closed it"

say "the tests: unit, window, and end to end on a bare X server and under openbox"
bash scripts/setup.sh
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B build -G Ninja -DQEROVIN_WERROR="$werror" -DBUILD_TESTING=ON -DQEROVIN_BENCH=ON >/dev/null
cmake --build build
# Every desktop but openbox left out: xfwm4's, KWin's and mutter's cases.
ctest --test-dir build --output-on-failure -j "$(nproc)" -E '^e2e\.(xfwm4|kwin|mutter)[a-z0-9_]*\.'

say "the Debian package, on Debian's raylib"
timeout 2400 bash tests/package_test.sh build
