#!/usr/bin/env bash
# Runs a command on a desktop of a kind players use, headless, then stops
# the desktop. Usage: with-desktop.sh DESKTOP COMMAND [ARGS...], DESKTOP
# one of those in the table below.
#
# with-desktop.sh --list [GROUP [TRAIT|!TRAIT...]] prints the desktops, or
# those in GROUP, a line each, and of those only the ones that have each
# TRAIT and lack each !TRAIT: tests/CMakeLists.txt asks it which desktops
# each end-to-end case runs on.
#
# with-desktop.sh --traits DESKTOP prints what the desktop is like, as the
# command gets it in QEROVIN_TRAITS (see the table below); the end-to-end
# cases ask for traits, never for a desktop's name.
#
# The command gets a D-Bus session, QEROVIN_DESKTOP=DESKTOP, QEROVIN_TRAITS,
# QEROVIN_SCREEN=WIDTHxHEIGHT (a monitor's size) and QEROVIN_DESKTOP_LOG, the file that the
# window manager's output goes to (on Xvfb, QEROVIN_WM_PID, its process);
# QEROVIN_DESKTOP_PID, the process that the desktop's own descend from;
# on X11 and with Xwayland, DISPLAY; on a Wayland desktop, WAYLAND_DISPLAY
# and XDG_SESSION_TYPE=wayland, as a player's session has them (the game
# then takes X11 where there is an X server), and QEROVIN_COMPOSITOR_PID,
# the compositor's process. KWin is started trusting
# every client with its fake-input protocol and its screenshots, which the
# tests use (tests/e2e/kwin_input.c, kwin_screenshot.js). The Wayland
# desktops run in private mount and
# network namespaces with their own /tmp/.X11-unix, so that Xwayland's
# sockets cannot clash with other X servers'; as a user other than root, in
# a user namespace too. Not in a pid namespace: the compositor picks its
# display number by the lock files in /tmp, and would take another server's
# lock for a stale one (and delete it) if that server's process were out of
# its sight. The screen is 1280x1024.
#
# A desktop whose programs are not installed exits 77 (CTest's
# SKIP_RETURN_CODE), saying which is missing. A desktop that does not start,
# or ends before the command, fails, and keeps its work folder (its logs)
# in QEROVIN_E2E_KEEP (else TMPDIR or /tmp), saying where; a failed command
# keeps its own evidence (tests/e2e/lib.sh copies the desktop's log in).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
width=1280
height=1024

# The desktops, and the groups each is in. The first group says how it
# runs:
#   bare      a bare X server (Xvfb): no window manager
#   x11       that window manager on Xvfb
#   xwayland  the compositor as a headless Wayland display server, with
#             Xwayland
#   no_x11    the same without Xwayland: a Wayland session with no X
#             server at all
#   dual      the compositor with Xwayland, and two monitors side by side
#   no_x11_dual  the compositor with no X server, and two monitors
#   no_seat   the compositor with no X server, and no seat at all (no
#             pointer, no keyboard)
# and window_manager holds those that also run the cases that end the
# window manager (tests/e2e/cases.sh --list window_manager); test_wm those
# that run the cases that read the test window manager's log
# (tests/e2e/cases.sh --list test_wm); fractional_scale, those where the
# game speaks Wayland to a compositor that offers fractional scaling (the
# sanitizer build lets GLFW's leak there pass:
# tests/lsan_fractional_scale.supp).
desktops=(
  "bare          bare"
  "openbox       x11 window_manager"
  "xfwm4         x11 window_manager"
  "kwin_x11      x11"
  "kwin_x11_fsp_medium x11" # with focus-stealing prevention at Medium
  "mutter_x11    x11" # GNOME's, as `mutter --x11`
  # Each with its package's default configuration: xmonad's names itself
  # nowhere (no EWMH); awesome's has its panel across the top; i3's is
  # the one its configuration wizard starts from (with a configuration
  # of the user's own, the wizard leaves it alone).
  "xmonad        x11"
  "awesome       x11"
  "i3            x11"
  # tests/e2e/test_wm.c (QEROVIN_TEST_WM, built): slow to let a withdrawn
  # window go and to say a window mapped again is Normal, and to go on
  # after a stop, full screen only by the client message, and
  # focus-stealing prevention by user time
  "test_wm       x11 test_wm"
  "mutter        xwayland" # GNOME's compositor
  "kwin          xwayland" # KDE's (kwin_wayland --virtual)
  "mutter_no_x11 no_x11"
  "kwin_no_x11   no_x11 fractional_scale"
  "mutter_dual   dual"
  "kwin_dual     dual"
  "mutter_dual_no_x11 no_x11_dual"
  # weston, whose headless backend has no seat and takes no input from
  # outside: the seat is its X11 backend's, on a private Xvfb that only
  # weston and the tests' xdotool speak to (the game is given no DISPLAY).
  # No shots: the X screen shows weston's cursor over the menu.
  "weston_no_x11 no_x11"
  "weston_no_seat no_seat" # its headless backend, as it starts by default
)

# What each desktop is like, as the cases need to know it:
#   window_manager      something manages the windows (and a terminal can
#                       be shown beside the game)
#   reparents           the window manager puts each window in a frame
#   ewmh                it names itself on the root window, as EWMH has it
#   client_list         it lists the windows it manages, and says which is
#                       active, on the root window (EWMH's _NET_CLIENT_LIST,
#                       _NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW)
#   full_screen         it puts a window full screen when asked (EWMH):
#                       the game window is managed; without it, the window
#                       covers the screen itself, one that no window
#                       manager manages, as GLFW puts it full screen there
#   click_to_focus      it grabs the pointer's buttons on the windows it
#                       manages, to focus the one clicked: stopped, it
#                       holds every click
#   composites          a compositing manager draws the screen (on X11, it
#                       owns _NET_WM_CM_S0)
#   focus_stealing_prevention
#                       raised above the window manager's default (KWin's
#                       at Medium): it weighs the time of the player's last
#                       input in each window before it gives one the focus
#   no_x11              no X server: the game speaks Wayland
#   no_seat             the compositor offers no seat: no pointer, no
#                       keyboard
#   two_monitors        two monitors side by side; the game opens on the
#                       first, of QEROVIN_SCREEN's size
#   logs_requests       the window manager logs what it is told of each
#                       window, in QEROVIN_DESKTOP_LOG (tests/e2e/test_wm.c)
#   input=HOW           how the tests' pointer and keys reach the game:
#                       xtest (xdotool), remote_desktop (mutter's D-Bus
#                       API), fake_input (KWin's Wayland protocol)
#   absolute_pointer    the pointer can be put at a point with no window
#                       under it (mutter's remote pointer moves only by
#                       steps, which land elsewhere there)
#   shot=HOW            how the screen is looked at: root (the root
#                       window's pixels), window (the game window's own:
#                       a compositor's root lags or holds no picture),
#                       kwin (KWin's screenshots, where it can take them:
#                       KWin 6 cannot with no GPU), none
declare -A traits=(
  [bare]="input=xtest absolute_pointer shot=root"
  [openbox]="window_manager reparents ewmh client_list full_screen input=xtest absolute_pointer shot=root"
  [xfwm4]="window_manager reparents ewmh client_list full_screen input=xtest absolute_pointer shot=root"
  [kwin_x11]="window_manager reparents ewmh client_list full_screen composites input=xtest absolute_pointer shot=window"
  [kwin_x11_fsp_medium]="window_manager reparents ewmh client_list full_screen composites focus_stealing_prevention input=xtest absolute_pointer shot=window"
  [mutter_x11]="window_manager reparents ewmh client_list full_screen composites input=xtest absolute_pointer shot=root"
  [test_wm]="window_manager reparents ewmh client_list full_screen focus_stealing_prevention logs_requests input=xtest absolute_pointer shot=root"
  [xmonad]="window_manager input=xtest absolute_pointer shot=root"
  [awesome]="window_manager reparents ewmh client_list full_screen click_to_focus input=xtest absolute_pointer shot=root"
  [i3]="window_manager reparents ewmh client_list full_screen click_to_focus input=xtest absolute_pointer shot=root"
  [mutter]="window_manager reparents ewmh client_list full_screen composites input=remote_desktop shot=window"
  [kwin]="window_manager reparents ewmh client_list full_screen composites input=xtest absolute_pointer shot=window"
  [mutter_no_x11]="window_manager composites no_x11 input=remote_desktop shot=none"
  [kwin_no_x11]="window_manager composites no_x11 input=fake_input absolute_pointer shot=kwin"
  [mutter_dual]="window_manager reparents ewmh client_list full_screen composites two_monitors input=remote_desktop shot=window"
  [kwin_dual]="window_manager reparents ewmh client_list full_screen composites two_monitors input=xtest absolute_pointer shot=window"
  [mutter_dual_no_x11]="window_manager composites no_x11 two_monitors input=remote_desktop shot=none"
  [weston_no_x11]="window_manager composites no_x11 input=xtest absolute_pointer shot=none"
  [weston_no_seat]="no_x11 no_seat shot=none"
)
# How weston runs each: its backend, and whether on an X server.
declare -A weston_backends=(
  [weston_no_x11]="x11-backend.so xvfb"
  [weston_no_seat]="headless-backend.so"
)

fail() { echo "with-desktop: $*" >&2; exit 1; }

# The desktops in GROUP (every one, with none), a line each.
# mutter offers fractional scaling from some release after 43 on (Debian
# 12's 43 does not, Debian 13's 48 does): its Wayland desktops are then in
# the group too.
mutter_scales() {
  local version
  version=$(dpkg-query -W -f '${Version}' mutter 2>/dev/null | sed -n 's/^\([0-9]*\)\..*/\1/p')
  [ -n "$version" ] && [ "$version" -gt 43 ]
}
list_desktops() { # [group]
  local entry name groups
  for entry in "${desktops[@]}"; do
    read -r name groups <<<"$entry"
    if [[ $name == mutter*_no_x11 ]] && [ "${1:-}" = fractional_scale ] && mutter_scales; then
      groups+=" fractional_scale"
    fi
    if [ -z "${1:-}" ] || [[ " $groups " == *" $1 "* ]]; then
      echo "$name"
    fi
  done
}
list() { # [group [trait|!trait...]]
  local found name trait kept=()
  found=$(list_desktops "${1:-}")
  [ -n "$found" ] || fail "no desktop is in the group '$1'"
  [ "$#" -gt 1 ] || { echo "$found"; return 0; }
  for name in $found; do
    for trait in "${@:2}"; do
      case " ${traits[$name]} " in
        *" ${trait#!} "*) [[ $trait != !* ]] || continue 2 ;;
        *) [[ $trait == !* ]] || continue 2 ;;
      esac
    done
    kept+=("$name")
  done
  [ "${#kept[@]}" -gt 0 ] || fail "no desktop in the group '$1' is: ${*:2}"
  printf '%s\n' "${kept[@]}"
}
# How a desktop runs: its first group.
kind_of() { # desktop
  local entry name kind
  for entry in "${desktops[@]}"; do
    read -r name kind _ <<<"$entry"
    if [ "$name" = "$1" ]; then
      echo "$kind"
      return 0
    fi
  done
  return 1
}

traits_of() { # desktop
  kind_of "$1" >/dev/null || fail "unknown desktop '$1'"
  [ -n "${traits[$1]:-}" ] || fail "the desktop '$1' has no traits in the table"
  echo "${traits[$1]}"
}

need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || {
      echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
      exit 77
    }
  done
}

# The files of a desktop that failed, where a failure's evidence is looked
# for.
keep_work() { # folder desktop
  local keep=${QEROVIN_E2E_KEEP:-${TMPDIR:-/tmp}} kept
  if mkdir -p "$keep" && kept=$(mktemp -d "$keep/desktop.$2.XXXXXX") &&
    (cd "$1" && find . -type f -exec cp --parents -t "$kept" {} +); then
    echo "with-desktop: the desktop's work folder is kept in $kept" >&2
  else
    echo "with-desktop: the desktop's work folder could not be kept in $keep" >&2
  fi
}

# Waits, for at most 30 s, until the display answers and its window
# manager runs, and has said so on the root window where it names itself
# (with no X server: until the compositor's socket is there); gives up at
# once if the process given has ended.
wait_for_desktop() { # [pid]
  for _ in $(seq 300); do
    if [ -n "${QEROVIN_NO_X11:-}" ]; then
      [ -S "$XDG_RUNTIME_DIR/${WAYLAND_DISPLAY:-wayland-0}" ] && return 0
    else
      xdpyinfo >/dev/null 2>&1 && wm_running && return 0
    fi
    [ -z "${1:-}" ] || kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Someone redirects the root's map requests (ICCCM), and, on a desktop
# whose window manager names itself, the window named in the root's
# _NET_SUPPORTING_WM_CHECK names itself.
wm_running() {
  local wm
  xwininfo -root -events 2>/dev/null | grep -qw SubstructureRedirect || return 1
  [[ " $QEROVIN_TRAITS " == *" ewmh "* ]] || return 0
  wm=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
  [ -n "$wm" ] && xprop -id "$wm" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "$wm\$"
}

# The end of the desktop's own log, after a failure.
show_log() { grep -v '^$' "$1" | tail -n 30 | sed 's/^/desktop log: /' >&2 || true; }

# Inside the Xvfb server: a D-Bus session, the window manager, the command.
# What it starts, for the trap: whatever fails midway, none of it stays.
work=
wm_pid=
dbus_pid=
on_xvfb() { # desktop command...
  local desktop=$1 status=0
  shift
  work=$(mktemp -d)
  trap 'kill $wm_pid $dbus_pid 2>/dev/null || true; rm -rf "$work"' EXIT
  mkfifo "$work/bus"
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
  dbus_pid=$!
  read -r -t 20 DBUS_SESSION_BUS_ADDRESS <"$work/bus" || { cat "$work/dbus.log" >&2; fail "no D-Bus session"; }
  export DBUS_SESSION_BUS_ADDRESS
  export QEROVIN_DESKTOP_LOG=$work/wm.log QEROVIN_DESKTOP_PID=$$
  # A window manager that dies while it starts (mutter 43 did, once in some
  # thirty starts on a clean system) is started again, twice at most: the
  # desktop is the test's ground, not what it tests.
  local attempt ready=
  for attempt in 1 2 3; do
    # exec: the job's pid is the window manager's.
    case $desktop in
      openbox) exec openbox --sm-disable ;;
      xfwm4) exec xfwm4 --compositor=off --sm-client-disable ;;
      kwin_x11) exec kwin_x11 --no-kactivities ;;
      kwin_x11_fsp_medium)
        mkdir -p "$work/config"
        printf '[Windows]\nFocusStealingPreventionLevel=2\n' >"$work/config/kwinrc"
        XDG_CONFIG_HOME=$work/config exec kwin_x11 --no-kactivities
        ;;
      mutter_x11) exec mutter --x11 --sm-disable ;;
      # Their configuration, cache and data are the desktop's own: a
      # configuration of this user's is not the package's default.
      xmonad)
        XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data exec xmonad
        ;;
      awesome) XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache exec awesome ;;
      i3)
        mkdir -p "$work/config/i3"
        cp /etc/i3/config "$work/config/i3/config"
        XDG_CONFIG_HOME=$work/config exec i3
        ;;
      test_wm)
        exec "$QEROVIN_TEST_WM" --slow-let-go 400 --slow-normal 300 --slow-to-go-on 400 \
            --fullscreen-by-message-only --focus-stealing-prevention
        ;;
    esac >>"$work/wm.log" 2>&1 &
    wm_pid=$!
    if wait_for_desktop "$wm_pid"; then
      ready=yes
      break
    fi
    kill -0 "$wm_pid" 2>/dev/null && break
    echo "with-desktop: $desktop ended while starting (attempt $attempt)" >&2
  done
  if [ -n "$ready" ]; then
    QEROVIN_WM_PID=$wm_pid "$@" || status=$?
    [ "$status" = 0 ] || [ "$status" = 77 ] || show_log "$work/wm.log"
  else
    cat "$work/wm.log" >&2
    echo "with-desktop: $desktop did not start" >&2
    keep_work "$work" "$desktop"
    status=1
  fi
  kill "$wm_pid" "$dbus_pid" 2>/dev/null || true
  wait "$wm_pid" "$dbus_pid" 2>/dev/null || true
  rm -rf "$work"
  return "$status"
}

# Inside the namespaces: a private /tmp/.X11-unix, the compositor, and the
# command as the compositor's session, which ends the compositor with it.
in_namespaces() { # desktop command...
  local desktop=$1 work status=0
  shift
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
  ip link set lo up 2>/dev/null || true
  work=$(mktemp -d)
  chmod 755 "$work"
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  {
    printf '#!/usr/bin/env bash\n'
    printf 'exec bash %q --session' "$here/with-desktop.sh"
    printf ' %q' "$work/status" "$@"
    printf '\n'
  } >"$work/session.sh"
  chmod +x "$work/session.sh"
  export QEROVIN_DESKTOP_LOG=$work/desktop.log QEROVIN_DESKTOP_PID=$$
  export XDG_SESSION_TYPE=wayland
  # Whatever display this was started from is not the desktop's.
  unset DISPLAY WAYLAND_DISPLAY
  local xwayland=(--xwayland) no_x11=() monitors=(--virtual-monitor "${width}x${height}") outputs=()
  case $desktop in
    *_no_x11 | *_no_seat)
      export QEROVIN_NO_X11=yes
      xwayland=()
      no_x11=(--no-x11)
      ;;
  esac
  case $desktop in
    *_dual | *_dual_no_x11)
      monitors+=("${monitors[@]}")
      outputs=(--output-count 2)
      ;;
  esac
  case $desktop in
    mutter*)
      dbus-run-session -- mutter --headless --wayland "${no_x11[@]}" "${monitors[@]}" \
          -- "$work/session.sh" >"$work/desktop.log" 2>&1 || true
      ;;
    kwin*)
      # kwin_wayland carries a file capability, which the kernel refuses to
      # a program started in a user namespace, or by root from here; a copy
      # of the binary carries none and runs.
      cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
      KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        dbus-run-session -- "$work/kwin_wayland" --virtual "${xwayland[@]}" --width "$width" \
          --height "$height" "${outputs[@]}" --no-lockscreen --no-global-shortcuts --no-kactivities \
          --exit-with-session "$work/session.sh" >"$work/desktop.log" 2>&1 || true
      ;;
    weston*)
      local backend server on_x=()
      read -r backend server <<<"${weston_backends[$desktop]}"
      [ -z "$server" ] || on_x=(bash "$here/with-xvfb.sh")
      dbus-run-session -- "${on_x[@]}" bash "$here/with-desktop.sh" --weston "$backend" "$work/session.sh" \
        >"$work/desktop.log" 2>&1 || true
      ;;
  esac
  # A case may end the compositor itself: the session goes on without it,
  # and is waited for.
  local session_pid
  session_pid=$(cat "$work/status.pid" 2>/dev/null) || true
  while [ -n "$session_pid" ] && [ ! -s "$work/status" ] && kill -0 "$session_pid" 2>/dev/null; do
    sleep 0.1
  done
  # The compositor gives its session its own output; the command's is
  # passed on here.
  [ ! -f "$work/status.out" ] || cat "$work/status.out"
  [ ! -f "$work/status.err" ] || cat "$work/status.err" >&2
  if [ ! -s "$work/status" ]; then
    cat "$work/desktop.log" >&2
    echo "with-desktop: $desktop ended before the command did" >&2
    keep_work "$work" "$desktop"
    rm -rf "$work"
    exit 1
  fi
  status=$(cat "$work/status")
  [ "$status" = 0 ] || [ "$status" = 77 ] || show_log "$work/desktop.log"
  [ ! -f "$work/status.desktop_failed" ] || keep_work "$work" "$desktop"
  rm -rf "$work"
  return "$status"
}

# weston runs no session of its own: the session runs beside it, and
# weston is ended after it. On an X server, the X pointer is put at the
# screen's origin once weston's window is there: the X11 backend moves
# weston's pointer by the X pointer's steps, and from then on the two are
# at the same point.
weston_beside() { # backend session
  local weston_pid status=0
  weston --backend="$1" --width="$width" --height="$height" --use-pixman --no-config --socket=wayland-0 &
  weston_pid=$!
  export WAYLAND_DISPLAY=wayland-0 QEROVIN_COMPOSITOR_PID=$weston_pid
  if [ -n "${DISPLAY:-}" ]; then
    for _ in $(seq 300); do
      xwininfo -root -children 2>/dev/null | grep -q '"Weston Compositor' && break
      kill -0 "$weston_pid" 2>/dev/null || break
      sleep 0.1
    done
    xdotool mousemove 0 0 || true
  fi
  "$2" || status=$?
  kill "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
  return "$status"
}

# The compositor's session: waits for Xwayland and the window manager in
# it, runs the command and records its exit status. The command gets
# QEROVIN_COMPOSITOR_PID, the compositor's process (the session's parent,
# but beside weston).
session() { # status-file command...
  local status_file=$1 status=0
  shift
  echo "$$" >"$status_file.pid"
  export QEROVIN_COMPOSITOR_PID=${QEROVIN_COMPOSITOR_PID:-$PPID}
  if wait_for_desktop; then
    "$@" >"$status_file.out" 2>"$status_file.err" || status=$?
  else
    echo "with-desktop: $QEROVIN_DESKTOP: its display or window manager did not come up" >&2
    : >"$status_file.desktop_failed"
    status=1
  fi
  echo "$status" >"$status_file.tmp"
  mv "$status_file.tmp" "$status_file"
}

main() {
  [ "$#" -ge 2 ] || fail "usage: with-desktop.sh DESKTOP COMMAND [ARGS...]"
  local desktop=$1 kind names
  shift
  export QEROVIN_DESKTOP=$desktop QEROVIN_SCREEN=${width}x${height}
  if ! kind=$(kind_of "$desktop"); then
    names=$(list_desktops)
    fail "unknown desktop '$desktop' (${names//$'\n'/, })"
  fi
  QEROVIN_TRAITS=$(traits_of "$desktop")
  export QEROVIN_TRAITS
  case $kind in
    bare) exec bash "$here/with-xvfb.sh" "$@" ;;
    x11)
      local program=${desktop%_fsp_medium}
      if [ "$desktop" = test_wm ]; then
        [ -x "${QEROVIN_TEST_WM:-}" ] || fail "QEROVIN_TEST_WM does not name tests/test_wm, built"
        program=$QEROVIN_TEST_WM
      fi
      need dbus-daemon "${program/mutter_x11/mutter}" xprop xdpyinfo xwininfo
      exec bash "$here/with-xvfb.sh" bash "$here/with-desktop.sh" --on-xvfb "$desktop" "$@"
      ;;
    xwayland | no_x11 | dual | no_x11_dual | no_seat)
      local compositor=${desktop%%_*}
      need dbus-run-session unshare xprop xdpyinfo Xwayland "${compositor/kwin/kwin_wayland}"
      # The namespaces mount over /tmp/.X11-unix, missing only where no X
      # server has run since /tmp was made (a fresh chroot): it is made as
      # an X server makes it, which only root may do.
      if [ ! -d /tmp/.X11-unix ]; then
        [ "$(id -u)" -eq 0 ] || fail "/tmp/.X11-unix is missing: start any X server once (or run as root)"
        # shellcheck disable=SC2174 # /tmp is there; -p: a run beside this one may make it first
        mkdir -p -m 1777 /tmp/.X11-unix
      fi
      local user=()
      [ "$(id -u)" -eq 0 ] || user=(--user --map-root-user)
      exec unshare "${user[@]}" --mount --net --fork --kill-child \
          bash "$here/with-desktop.sh" --in-namespaces "$desktop" "$@"
      ;;
  esac
}

# The parts that run inside the X server, the namespaces or the
# compositor's session are this script again, called with a mode.
case ${1:-} in
  --list) shift; list "$@" ;;
  --traits) [ "$#" -eq 2 ] || fail "usage: with-desktop.sh --traits DESKTOP"; traits_of "$2" ;;
  --on-xvfb) shift; on_xvfb "$@" ;;
  --in-namespaces) shift; in_namespaces "$@" ;;
  --session) shift; session "$@" ;;
  --weston) shift; weston_beside "$@" ;;
  *) main "$@" ;;
esac
