#!/usr/bin/env bash
# Runs the test command (scripts/test.sh), or another script of the clone's,
# on a clean Debian system: a new chroot of RELEASE (scripts/chroot.sh
# make), with a clone of this repository's HEAD in it, so only what is
# committed is tested. The chroot is deleted afterwards, whatever the
# outcome.
#
# Usage: test-in-chroot.sh RELEASE [SCRIPT]   (say: trixie, or testing
# tests/testing_release.sh)
# Needs root (or sudo). CI passes through.
set -euo pipefail
cd "$(dirname "$0")/.."
tag=test-in-chroot
. scripts/common.sh

[ $# -eq 1 ] || [ $# -eq 2 ] || fail "usage: test-in-chroot.sh RELEASE [SCRIPT]"
release=$1
script=${2:-scripts/test.sh}
[ -f "$script" ] || fail "no $script in the clone"
need_root "testing on a clean Debian $release"
system=$PWD/build-chroot-$release

clone=$(mktemp -d)
trap 'rm -rf "$clone"; as_root bash scripts/chroot.sh remove "$system" || true' EXIT
as_root bash scripts/chroot.sh remove "$system"
as_root bash scripts/chroot.sh make "$release" "$system"
# Git refuses to work in a repository another user owns: the clone is made
# as this user, and copied in owned by root, who runs the tests there.
git clone -q "$PWD" "$clone/combat-qerovin"
as_root cp -r "$clone/combat-qerovin" "$system/root/"
say "running $script on Debian $release (HEAD $(git rev-parse --short HEAD))"
# shellcheck disable=SC2016 # $1 is the inner shell's
as_root env ${CI:+CI=$CI} bash scripts/chroot.sh run "$system" \
    bash -c 'cd /root/combat-qerovin && exec bash "$1"' bash "$script" </dev/null
say "$script passed on a clean Debian $release (${SECONDS}s)"
