#!/usr/bin/env bash
# Makes docs/menu.png, the README's picture of the main menu, from the built
# game running full screen on a private 1024x768 Xvfb server.
# Usage: scripts/screenshot.sh [GAME]   (default: build/combat-qerovin;
# QEROVIN_MENU_BOXES names tests/menu_boxes, built, by default the one in
# build/)
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/combat-qerovin}
boxes=${QEROVIN_MENU_BOXES:-build/tests/menu_boxes}
out=docs/menu.png
import=/usr/bin/import
convert=/usr/bin/convert

if [ -z "${QEROVIN_SCREENSHOT_INNER:-}" ]; then
  for program in "$game" "$boxes"; do
    [ -x "$program" ] || { echo "screenshot: $program is not built (cmake --build build)" >&2; exit 1; }
  done
  QEROVIN_SCREENSHOT_INNER=1 QEROVIN_XVFB_SCREEN=1024x768x24 \
    exec bash scripts/with-xvfb.sh bash "$0" "$game"
fi

work=$(mktemp -d)
game_pid=
trap '[ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

"$game" </dev/null >/dev/null 2>"$work/err" &
game_pid=$!

# Ready once Play's box is drawn: halfway between its top edge and its
# centre, above its label.
read -r w h < <(xdotool getdisplaygeometry)
read -r _ cx cy _ top _ < <("$boxes" "$w" "$h" play)
probe="$cx,$(((top + cy) / 2))"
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
