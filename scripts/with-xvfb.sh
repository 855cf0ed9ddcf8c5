#!/usr/bin/env bash
# Runs a command against a private Xvfb server on a free display, then
# stops the server. Usage: with-xvfb.sh COMMAND [ARGS...]
# The screen is 1280x1024x24 unless QEROVIN_XVFB_SCREEN says otherwise.
set -euo pipefail
command -v Xvfb >/dev/null || { echo "with-xvfb: Xvfb is not installed (run scripts/setup.sh)" >&2; exit 1; }

fifo_dir=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 "${QEROVIN_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp \
    3>"$fifo_dir/display" >"$fifo_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 20 display <"$fifo_dir/display"; then
  cat "$fifo_dir/xvfb.log" >&2
  echo "with-xvfb: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$display" "$@"
