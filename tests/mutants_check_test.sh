#!/usr/bin/env bash
# scripts/mutants.sh --check on a small tree of its own, whose list of
# broken copies is a table of the ways a copy goes wrong: it names each
# such copy, fails, and leaves the tree as it was; with only good copies it
# passes.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tree=$work/tree
mkdir -p "$tree/scripts" "$tree/game" "$work/build"
printf 'int one = 1;\nint two = 2; int two_again = 2;\n' >"$tree/game/f.cpp"
# A build whose only test is e2e.bare_case.
cat >"$work/build/CTestTestfile.cmake" <<'EOF'
add_test(e2e.bare_case "true")
EOF

# name | the copy's line after "mutant NAME"; good ones start with "good"
cases=(
  "good_one|game/f.cpp 'int one = 1;' 'int one = 0;'"
  "good_across_lines|game/f.cpp \$'1;\\nint two' \$'0;\\nint two' 'e2e\\.bare_case\$'"
  "find_missing|game/f.cpp 'int three = 3;' 'int three = 0;'"
  "find_twice|game/f.cpp '= 2;' '= 0;'"
  "file_missing|game/gone.cpp 'int one = 1;' 'int one = 0;'"
  "changes_nothing|game/f.cpp 'int one = 1;' 'int one = 1;'"
  "case_names_no_test|game/f.cpp 'int one = 1;' 'int one = 0;' 'e2e\\.no_such_case\$'"
)
# The real script, its list of copies replaced by the good ones and ROW.
make_tree() { # [ROW]
  local list='' row
  for row in "${cases[@]}"; do
    [[ $row != good* ]] || list+="mutant ${row%%|*} ${row#*|}"$'\n'
  done
  [ -z "${1:-}" ] || list+="mutant ${1%%|*} ${1#*|}"$'\n'
  awk -v list="$list" '
    /^mutant [a-z_]+ / && !done { printf "%s", list; done = 1; skipping = 1 }
    skipping && /^scratch=/ { skipping = 0 }
    !skipping' scripts/mutants.sh >"$tree/scripts/mutants.sh"
  grep -q "^mutant good_one " "$tree/scripts/mutants.sh" || fail "the table did not replace the list"
  local wanted=${1:-} others
  others=$(sed -n 's/^mutant \([^ ]*\) .*/\1/p' "$tree/scripts/mutants.sh" | grep -vx -e 'good_.*' -e "${wanted%%|*}" || true)
  [ -z "$others" ] || fail "copies of the real list are left: $others"
}
check() { # expected status
  local status=0
  timeout 30 bash "$tree/scripts/mutants.sh" --check "$work/build" >"$work/out" 2>&1 || status=$?
  [ "$status" -eq "$1" ] || { cat "$work/out" >&2; fail "$name: --check exited $status, expected $1"; }
}

# Each broken copy alone among good ones is named, and fails the check.
before=$(cd "$tree" && find game -type f -exec md5sum {} + | sort)
for row in "${cases[@]}"; do
  name=${row%%|*}
  [[ $name == good* ]] && continue
  make_tree "$row"
  check 1
  grep -q "^mutants: $name " "$work/out" || { cat "$work/out" >&2; fail "$name was not named"; }
  ! grep -q "^mutants: good" "$work/out" || { cat "$work/out" >&2; fail "$name: a good copy was named"; }
done
grep -q 'case_names_no_test names cases that match no test' "$work/out" \
  || { cat "$work/out" >&2; fail "no word of the missing test"; }
after=$(cd "$tree" && find game -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "--check changed the tree"

# The good copies alone pass.
name=good
make_tree
check 0
echo "ok: mutants.sh --check names every copy that does not apply"
