#!/usr/bin/env bash
# scripts/setup.sh and a raylib prefix it did not make: it refuses, with a
# message, and leaves every file there as it was. (A raylib installed on
# the system wins over any prefix: then there is nothing to test.)
set -euo pipefail
cd "$(dirname "$0")/.."

if pkg-config --atleast-version=5.5 raylib 2>/dev/null; then
  echo "skipped: a raylib is installed on the system, so setup uses no prefix"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# name | how the prefix is made
# shellcheck disable=SC2016 # the second field is code, for the eval below
cases=(
  'a folder of the user s files|mkdir -p "$prefix/bin" && echo mine >"$prefix/notes" && echo tool >"$prefix/bin/tool"'
  'a file|echo mine >"$prefix"'
  'an old marker-less build|mkdir -p "$prefix/lib" && echo lib >"$prefix/lib/libraylib.a"'
)
for row in "${cases[@]}"; do
  name=${row%%|*}
  prefix=$work/tree/${name// /-}
  mkdir -p "$work/tree"
  eval "${row#*|}"
  before=$(cd "$work/tree" && find . -exec stat -c '%n %s %y' {} + | sort)
  status=0
  COMBAT_QEROVIN_DEPS=$prefix timeout 60 bash scripts/setup.sh play >"$work/out" 2>&1 || status=$?
  [ "$status" -eq 1 ] || { cat "$work/out" >&2; fail "$name: exit status $status, expected 1"; }
  grep -q "setup: error: $prefix holds files that setup did not make" "$work/out" \
    || { cat "$work/out" >&2; fail "$name: no message naming the prefix"; }
  after=$(cd "$work/tree" && find . -exec stat -c '%n %s %y' {} + | sort)
  [ "$before" = "$after" ] || fail "$name: setup changed the prefix or what is beside it"
  rm -rf "$prefix"
done
echo "ok: setup refuses a prefix it did not make"
