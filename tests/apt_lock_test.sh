#!/usr/bin/env bash
# apt_get (scripts/common.sh) waits while another program holds the
# package system's locks, says so, and then does its work: dpkg's lock, for
# which apt waits itself, and the package lists' lock, which apt-get update
# does not wait for, so apt_get tries again, pausing between tries. A
# failed install is a failure. apt works on folders of the test's own
# here, so the machine's locks and packages are left alone.
#
# apt needs root. scripts/test.sh, started by a user who may use sudo,
# runs the tests as that user: this one then runs itself as root through
# sudo, as the scripts do. Where neither can be had it fails; a skip would
# pass the run.
set -euo pipefail
cd "$(dirname "$0")/.."
tag=apt_lock_test
. scripts/common.sh
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || fail "apt needs root: run the tests as root, or as a user who may use sudo"
  echo "not root: running as root through sudo"
  exec sudo -n -- bash "$PWD/tests/apt_lock_test.sh"
fi

work=$(mktemp -d)
holder=
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/dpkg/updates" "$work/lists/partial" "$work/cache/archives/partial" "$work/parts.d"
: >"$work/dpkg/status"
: >"$work/sources.list"
private=(
  -o "Dir::State::status=$work/dpkg/status" -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache=$work/cache" -o "Dir::Etc::SourceList=$work/sources.list"
  -o "Dir::Etc::SourceParts=$work/parts.d"
)

# Holds FILE's lock as dpkg and apt take it (fcntl), for SECONDS.
hold() { # file seconds
  python3 -c '
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(float(sys.argv[2]))' "$1" "$2" >"$work/held" &
  holder=$!
  for _ in $(seq 100); do
    [ -s "$work/held" ] && return 0
    sleep 0.1
  done
  fail "could not take the lock of $1"
}

# lock | apt-get's words
cases=(
  "dpkg/lock-frontend|check"
  "lists/lock|update"
)
# what apt_get says while it waits, once before each try after the first
# (the lock of dpkg, which apt waits for itself, is looked at first)
waiting='waiting for the package lock, held by process'

held_s=4
for row in "${cases[@]}"; do
  IFS='|' read -r lock words <<<"$row"
  : >"$work/held"
  hold "$work/$lock" "$held_s"
  started=$SECONDS
  # shellcheck disable=SC2086 # the words are apt-get's arguments
  apt_get "${private[@]}" $words >"$work/out" 2>&1 || { cat "$work/out" >&2; fail "apt-get $words failed while its lock was held"; }
  waited=$((SECONDS - started))
  said=$(grep -c "$waiting" "$work/out" || true)
  [ "$said" -ge 1 ] || { cat "$work/out" >&2; fail "apt-get $words did not say it was waiting for $lock"; }
  # Without a pause between tries it tries again at once, dozens of times.
  [ "$said" -le $((held_s / 2)) ] \
    || { cat "$work/out" >&2; fail "apt-get $words tried again $said times in ${held_s}s: no pause between tries"; }
  [ "$waited" -ge $((held_s - 1)) ] || fail "apt-get $words was done after ${waited}s, while $lock was held ${held_s}s"
  wait "$holder"
  holder=
  echo "ok: apt-get $words waited ${waited}s for $lock"
done

status=0
apt_get "${private[@]}" install -y combat-qerovin-no-such-package >"$work/out" 2>&1 || status=$?
[ "$status" -ne 0 ] || { cat "$work/out" >&2; fail "apt_get install of a package that does not exist exited 0"; }
grep -q 'Unable to locate package combat-qerovin-no-such-package' "$work/out" \
  || { cat "$work/out" >&2; fail "apt_get install did not fail for want of the package"; }
echo "ok: apt_get install of a package that does not exist exits $status"
