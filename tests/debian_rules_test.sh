#!/usr/bin/env bash
# debian/rules installs the package's lintian overrides (dh_lintian) by
# what the lintian installed on the build system knows, never by the
# release's code name: a lintian that knows every check they name gets
# them; one that knows not every one does not. With no lintian, the Debian
# release the system is built on decides (/etc/debian_version: from 13 on,
# or testing's and unstable's code names), so that a build on the
# Build-Depends alone gives the package that a build with lintian gives. The
# rules target runs in a copy of debian/, with dh_lintian a stand-in that
# says it ran; the probe runs the real lintian-explain-tags, on overrides of
# a check every lintian knows and of one none does.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v lintian-explain-tags >/dev/null; then
  echo "skipped: lintian is not installed (scripts/setup.sh installs it)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

make=$(command -v make) timeout=$(command -v timeout)
# The tools the target may use; lintian-explain-tags is given by each case.
mkdir -p "$work/bin"
for tool in sed cat; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
printf '#!/bin/sh\necho dh_lintian ran >>"%s/ran"\n' "$work" >"$work/bin/dh_lintian"
chmod +x "$work/bin/dh_lintian"
lintian=$(command -v lintian-explain-tags)
known=appstream-metadata-invalid
unknown=combat-qerovin-no-such-check

# name | lintian-explain-tags: real, knows (exit 0), knows-not (exit 1), none
# | the checks overridden | /etc/debian_version | dh_lintian runs
cases=(
  "the real lintian, a check it knows|real|$known|12.11|yes"
  "the real lintian, a check it does not know|real|$unknown|13.1|no"
  "the real lintian, one known check and one not|real|$known $unknown|13.1|no"
  "a lintian that knows the package's checks, on 12|knows|-|12.11|yes"
  "a lintian that does not, on 13|knows-not|-|13.1|no"
  "no lintian, on 12|none|-|12.11|no"
  "no lintian, on 13|none|-|13.1|yes"
  "no lintian, on testing|none|-|forky/sid|yes"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name probe checks release want <<<"$row"
  echo "$release" >"$work/debian_version"
  rm -rf "$work/source" "$work/ran" "$work/bin/lintian-explain-tags"
  mkdir -p "$work/source"
  cp -r debian "$work/source/"
  if [ "$checks" != - ]; then
    for check in $checks; do echo "combat-qerovin: $check *"; done \
      >"$work/source/debian/combat-qerovin.lintian-overrides"
  fi
  case $probe in
    real) ln -s "$lintian" "$work/bin/lintian-explain-tags" ;;
    knows) printf '#!/bin/sh\nexit 0\n' >"$work/bin/lintian-explain-tags" ;;
    knows-not) printf '#!/bin/sh\nexit 1\n' >"$work/bin/lintian-explain-tags" ;;
  esac
  [ ! -f "$work/bin/lintian-explain-tags" ] || chmod +x "$work/bin/lintian-explain-tags"
  (cd "$work/source" && PATH=$work/bin "$timeout" 60 "$make" -f debian/rules override_dh_lintian \
      debian_version_file="$work/debian_version") \
    >"$work/out" 2>&1 || { cat "$work/out" >&2; fail "$name: debian/rules override_dh_lintian failed"; }
  ran=no
  [ ! -s "$work/ran" ] || ran=yes
  [ "$ran" = "$want" ] || { cat "$work/out" >&2; fail "$name: dh_lintian ran: $ran, expected $want"; }
  echo "ok: $name: dh_lintian ran: $ran"
done
