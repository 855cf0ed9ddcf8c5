#!/usr/bin/env bash
# Makes docs/menu.png, the README's picture of the main menu, from the built
# game running full screen on a private 1024x768 Xvfb server.
# Usage: scripts/screenshot.sh [GAME]   (default: build/combat-qerovin)
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/combat-qerovin}
out=docs/menu.png
import=/usr/bin/import
convert=/usr/bin/convert

if [ -z "${QEROVIN_SCREENSHOT_INNER:-}" ]; then
  [ -x "$game" ] || { echo "screenshot: $game is not built (cmake --build build)" >&2; exit 1; }
  QEROVIN_SCREENSHOT_INNER=1 QEROVIN_XVFB_SCREEN=1024x768x24 \
    exec bash scripts/with-xvfb.sh bash "$0" "$game"
fi

work=$(mktemp -d)
game_pid=
trap '[ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

"$game" </dev/null >/dev/null 2>"$work/err" &
game_pid=$!

# Ready once the Play box (centred, an eighth of the screen) is drawn, above
# its label.
read -r w h < <(xdotool getdisplaygeometry)
probe="$((w / 2)),$((h / 2 - h / 32))"
for _ in $(seq 300); do
  kill -0 "$game_pid" 2>/dev/null || { cat "$work/err" >&2; echo "screenshot: the game ended" >&2; exit 1; }
  if "$import" -window root "$work/shot.png" 2>/dev/null \
      && [ "$("$convert" "$work/shot.png" -format "%[hex:p{$probe}]" info:)" = "0079F1" ]; then
    mkdir -p docs
    "$convert" "$work/shot.png" -resize 640x -strip -define png:exclude-chunks=date,time "$out"
    echo "screenshot: wrote $out ($(stat -c %s "$out") bytes)"
    exit 0
  fi
  sleep 0.1
done
echo "screenshot: the menu did not appear within 30 s" >&2
exit 1
