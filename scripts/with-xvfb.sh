#!/usr/bin/env bash
# Runs a command against a private Xvfb server on a free display, then
# stops the server. Usage: with-xvfb.sh COMMAND [ARGS...]
# The screen is 1280x1024x24 unless QEROVIN_XVFB_SCREEN says otherwise.
# The command gets DISPLAY, and QEROVIN_XVFB_PID, the server's process.
#
# -noreset keeps the server from resetting each time its last client leaves
# (the tests make many short-lived xdotool connections), so that no client
# ever connects in the middle of a reset. Servers are started one at a time
# (under a lock of this user's own: a file in /tmp that another user made
# cannot be opened), and the command runs only once the display answers.
set -euo pipefail
# Without it, the command is skipped: 77, CTest's SKIP_RETURN_CODE.
for tool in Xvfb xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=
trap '[ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; } || true; rm -rf "$work"' EXIT
mkfifo "$work/display"

exec 9>"${TMPDIR:-/tmp}/combat-qerovin-xvfb-$(id -u).lock"
flock 9
Xvfb -displayfd 3 -screen 0 "${QEROVIN_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
    3>"$work/display" 9>&- >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 20 display <"$work/display"; then
  cat "$work/xvfb.log" >&2
  echo "with-xvfb: Xvfb did not start" >&2
  exit 1
fi
for _ in $(seq 200); do
  xdpyinfo -display ":$display" >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo -display ":$display" >/dev/null 2>&1 \
  || { cat "$work/xvfb.log" >&2; echo "with-xvfb: display :$display does not answer" >&2; exit 1; }
exec 9>&-

status=0
DISPLAY=":$display" QEROVIN_XVFB_PID=$xvfb_pid "$@" || status=$?
exit "$status"
