#!/usr/bin/env bash
# The end-to-end harness's own promises, with the game (its argument) or a
# stand-in for it: a passed case leaves nothing behind; a failed one keeps its
# work folder, with the game's output and the desktop's log, and says
# where; a case that lacks a tool or a trait of its desktop is skipped
# (77), saying what it lacks, and so is a desktop or an X server whose
# programs are missing. A window manager's dialog counts only where it is
# the case's own desktop's.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
started=()
trap 'kill "${started[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The game (built, given as the argument), which no_display plays on an X
# server of its own, and a game that does not do what it expects.
game=$(realpath "$1")
printf '#!/bin/sh\nexit 0\n' >"$work/broken_game"
chmod +x "$work/broken_game"
echo "the window manager says goodbye" >"$work/wm.log"
# A window manager that gives up as it starts.
mkdir "$work/bin"
printf '#!/bin/sh\necho "openbox gives up"\nexit 1\n' >"$work/bin/openbox"
chmod +x "$work/bin/openbox"

# A PATH with every program of this one but those named.
path_without() { # tool...
  local dir=$work/path-${1} entry
  mkdir "$dir"
  IFS=: read -r -a entries <<<"$PATH"
  for entry in "${entries[@]}"; do
    [ -d "$entry" ] || continue
    find "$entry" -maxdepth 1 \( -type f -o -type l \) -perm -u+x -print0 |
      xargs -0 -r cp -n -s -t "$dir" 2>/dev/null || true
  done
  local tool
  for tool in "$@"; do rm -f "$dir/$tool"; done
  echo "$dir"
}

# name | expected status | what the output holds | the files kept (none:
# nothing may be), the first holding the line after it | the command
# shellcheck disable=SC2016 # the commands are run by eval below
cases=(
  'passed case|0|^ok: no_display$||bash scripts/with-xvfb.sh bash tests/e2e/cases.sh "$game" no_display'
  'failed case|1|^FAIL \(no_display\): exit status 0|desktop.log out err:the window manager says goodbye|bash scripts/with-xvfb.sh bash tests/e2e/cases.sh "$work/broken_game" no_display'
  'missing tool|77|^skipped \(no_display\): xdotool is missing||env PATH="$(path_without xdotool)" bash tests/e2e/cases.sh "$game" no_display'
  'missing trait|77|^skipped \(round_trip\): .* is not .window_manager.||env QEROVIN_TRAITS="input=xtest shot=root" bash tests/e2e/cases.sh "$game" round_trip'
  'desktop missing|77|^skipped: openbox is not installed||env PATH="$(path_without openbox)" bash scripts/with-desktop.sh openbox true'
  'X server missing|77|^skipped: Xvfb is not installed||env PATH="$(path_without Xvfb)" bash scripts/with-xvfb.sh true'
  'desktop fails|1|^with-desktop: openbox did not start|wm.log dbus.log:openbox gives up|env PATH="$work/bin:$PATH" bash scripts/with-desktop.sh openbox true'
)
for row in "${cases[@]}"; do
  IFS='|' read -r name want pattern files command <<<"$row"
  rm -rf "$work/tmp" "$work/kept"
  mkdir "$work/tmp"
  status=0
  TMPDIR=$work/tmp QEROVIN_E2E_KEEP=$work/kept QEROVIN_DESKTOP_LOG=$work/wm.log QEROVIN_E2E_TIMEOUT=5 \
    eval "timeout 60 $command" >"$work/out" 2>&1 || status=$?
  [ "$status" -eq "$want" ] || { cat "$work/out" >&2; fail "$name: exit status $status, expected $want"; }
  grep -Eq "$pattern" "$work/out" || { cat "$work/out" >&2; fail "$name: no line matches /$pattern/"; }
  # X servers are started one at a time, under a lock in TMPDIR.
  left=$(find "$work/tmp" -mindepth 1 -maxdepth 1 ! -name 'combat-qerovin-xvfb-*.lock' -printf '%f ')
  [ -z "$left" ] || fail "$name: left behind in TMPDIR: $left"
  if [ -z "$files" ]; then
    [ ! -e "$work/kept" ] || [ -z "$(ls -A "$work/kept")" ] || fail "$name: kept $(ls -A "$work/kept")"
    continue
  fi
  # The folder it names is the one kept, with the evidence in it.
  kept=$(sed -n "s/.* work folder is kept in //p" "$work/out")
  [ -n "$kept" ] || { cat "$work/out" >&2; fail "$name: it does not say where its work folder is kept"; }
  [ "$(dirname "$kept")" = "$work/kept" ] || fail "$name: kept in $kept, not in QEROVIN_E2E_KEEP"
  [ "$(ls "$work/kept")" = "$(basename "$kept")" ] || fail "$name: more than one folder kept"
  read -r -a names <<<"${files%%:*}"
  for file in "${names[@]}"; do
    [ -f "$kept/$file" ] || fail "$name: the kept folder has no $file: $(ls -A "$kept")"
  done
  grep -qxF "${files#*:}" "$kept/${names[0]}" || fail "$name: the kept ${names[0]} does not hold '${files#*:}'"
done

# A window manager's "not responding" dialog is looked for among the
# processes of the case's own desktop: one of another desktop's fails no
# case, and one of its own does.
probe='. tests/e2e/lib.sh; sleep 60 & game_pid=$!; no_kill_dialog; echo "no dialog"'
(exec -a helper-dialog sleep 60) &
started+=("$!")
bash -c '(exec -a helper-dialog sleep 60) & wait' &
desktop=$!
started+=("$desktop")
for _ in $(seq 50); do
  own=$(pgrep -P "$desktop") && break
  sleep 0.1
done
started+=("$own")
# A dialog started detached, as a window manager may start it: the init
# process's child, with the desktop's mark in its environment.
detached_desktop=$(bash -c 'sleep 60 >/dev/null & echo "$!"')
started+=("$detached_desktop")
QEROVIN_DESKTOP_PID=$detached_desktop bash -c '(exec -a helper-dialog sleep 61 >/dev/null &)'
for _ in $(seq 50); do
  detached=$(pgrep -f '^helper-dialog 61$') && break
  sleep 0.1
done
started+=("$detached")
# The probe's own desktop is itself, when none is named.
for row in "|0|^no dialog$" "$desktop|1|dialog runs: [0-9]+ helper-dialog 60" \
    "$detached_desktop|1|dialog runs: +[0-9]+ helper-dialog 61"; do
  IFS='|' read -r root want pattern <<<"$row"
  status=0
  TMPDIR=$work/tmp QEROVIN_DESKTOP_PID=$root game=$game case_name=dialog_probe \
    timeout 30 bash -c "$probe" >"$work/out" 2>&1 || status=$?
  if [ "$status" -ne "$want" ] || ! grep -Eq "$pattern" "$work/out"; then
    cat "$work/out" >&2
    fail "a dialog under process ${root:-another}: exit status $status, expected $want"
  fi
done
echo "ok: the e2e harness passes, fails with its evidence kept, and skips, as it says"
