#!/usr/bin/env bash
# A clean Debian system in a folder, for the tests: as a player's machine
# would be, with nothing but the base system.
#
#   chroot.sh make RELEASE DIR   debootstrap RELEASE (minbase, plus git and
#                                ca-certificates) into DIR, a new folder, from
#                                this machine's own mirror, with this
#                                machine's apt settings copied in
#   chroot.sh run [--same-pid] DIR COMMAND...
#                                run COMMAND in DIR, as root, with a clean
#                                environment (CI and DISPLAY kept), and DIR's
#                                /proc, /sys, /dev and /tmp mounted;
#                                --same-pid runs it as this very process
#                                (for a test that watches its pid), not in
#                                a pid namespace
#   chroot.sh remove DIR         delete a DIR that `make` made
#
# Every mount is made in a private mount namespace, and the command runs in
# a private pid namespace unless told otherwise: when the command ends, its
# mounts are gone and so is any process it left behind, so nothing of the
# machine's is ever under DIR when DIR is deleted. Needs root.
set -euo pipefail
tag=chroot
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
. "$here/common.sh"

# Written into every folder `make` makes: `remove` deletes no other.
mark=.combat-qerovin-chroot

[ "$(id -u)" -eq 0 ] || fail "chroot.sh needs root rights: run it as root, or through sudo"

make_chroot() { # release dir
  local release=$1 dir=$2 mirror
  command -v debootstrap >/dev/null || fail "debootstrap is not installed (run scripts/setup.sh)"
  [ ! -e "$dir" ] || fail "$dir exists already: give a new folder"
  mirror=$(find_mirror)
  [ -n "$mirror" ] || fail "no Debian mirror found in /etc/apt/sources.list or /etc/apt/sources.list.d"
  mkdir -p "$dir"
  : >"$dir/$mark"
  say "debootstrap $release into $dir from $mirror"
  unshare --mount --propagation private -- \
      debootstrap --variant=minbase --include=git,ca-certificates "$release" "$dir" "$mirror" \
      >"$dir/.debootstrap-output.log" 2>&1 \
    || { tail -n 30 "$dir/.debootstrap-output.log" >&2; fail "debootstrap $release failed (log: $dir/.debootstrap-output.log)"; }
  rm -f "$dir/.debootstrap-output.log"
  # The machine's own apt settings (a proxy, or a frozen archive's dates):
  # the files no package owns (a package's own would clash with the
  # chroot's, or be asked about when that package is installed).
  local f
  for f in /etc/apt/apt.conf.d/*; do
    [ -f "$f" ] && ! dpkg -S "$f" >/dev/null 2>&1 && cp "$f" "$dir/etc/apt/apt.conf.d/"
  done
  cp -L /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
}

# Runs in the new namespaces: mounts, then the command in the chroot.
enter() { # dir command...
  local dir=$1
  shift
  # DIR on itself: the chroot's / is then a mount of its own, which tools
  # that make mount namespaces inside it (unshare) need.
  mount --bind "$dir" "$dir"
  mount --rbind /dev "$dir/dev"
  mount -t proc proc "$dir/proc"
  mount --rbind /sys "$dir/sys"
  mount -t tmpfs -o mode=1777 tmpfs "$dir/tmp"
  exec chroot "$dir" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" ${CI:+CI=$CI} ${DISPLAY:+DISPLAY=$DISPLAY} "$@"
}

run_chroot() { # [--same-pid] dir command...
  local pid_namespace=(--pid --fork --kill-child)
  if [ "$1" = --same-pid ]; then
    pid_namespace=()
    shift
  fi
  local dir=$1
  shift
  [ -f "$dir/$mark" ] || fail "$dir was not made by chroot.sh make"
  exec unshare --mount --propagation private "${pid_namespace[@]}" -- \
      bash "$here/chroot.sh" --enter "$dir" "$@"
}

remove_chroot() { # dir
  local dir=$1
  [ -e "$dir" ] || return 0
  [ -f "$dir/$mark" ] || fail "$dir was not made by chroot.sh make: not deleting it"
  findmnt -rn -o TARGET | awk -v d="$(realpath "$dir")/" 'index($0 "/", d) == 1 { found = 1 } END { exit !found }' \
    && fail "something is mounted under $dir: not deleting it"
  rm -rf --one-file-system "$dir"
}

case ${1:-} in
  make) [ $# -eq 3 ] || fail "usage: chroot.sh make RELEASE DIR"; make_chroot "$2" "$3" ;;
  run) [ $# -ge 3 ] || fail "usage: chroot.sh run [--same-pid] DIR COMMAND..."; shift; run_chroot "$@" ;;
  remove) [ $# -eq 2 ] || fail "usage: chroot.sh remove DIR"; remove_chroot "$2" ;;
  --enter) shift; enter "$@" ;;
  *) fail "usage: chroot.sh make RELEASE DIR | run [--same-pid] DIR COMMAND... | remove DIR" ;;
esac
