#!/usr/bin/env bash
# Every shell script in the repository passes shellcheck: any finding, a
# style note included, fails. The scripts are looked for at each run, so
# that a new one is checked too: the files named *.sh, and those whose
# first line starts a shell (.ci/run). The repository's .shellcheckrc
# has it follow what the scripts source.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v shellcheck >/dev/null; then
  echo "skipped: shellcheck is not installed (scripts/setup.sh installs it)"
  exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }

# Git's files, tracked or new, in a checkout; else every file but the
# builds' (as .gitignore has them).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files() { git ls-files -z --cached --others --exclude-standard; }
else
  files() {
    find . \( -name .git -o -path './build*' -o -path './obj-*' -o -path ./debian/.debhelper \
      -o -path ./debian/combat-qerovin \) -prune -o -type f -printf '%P\0'
  }
fi
scripts=()
while IFS= read -r -d '' file; do
  # Tracked, but deleted in the working tree.
  [ -f "$file" ] || continue
  case $file in
    *.sh) scripts+=("$file") ;;
    *)
      first=$(head -c 100 "$file" | tr -d '\0' | head -n 1)
      [[ $first =~ ^'#!'.*[/\ ](ba|da|k)?sh(\ |$) ]] && scripts+=("$file")
      ;;
  esac
done < <(files)

# Looking for the scripts must have worked, by name and by first line, or
# this test would pass on nothing.
for known in tests/shellcheck_test.sh .ci/run; do
  [[ " ${scripts[*]} " == *" $known "* ]] || fail "$known was not among the scripts found: ${scripts[*]}"
done

shellcheck --severity=style "${scripts[@]}" || fail "shellcheck's findings are above"
echo "ok: ${#scripts[@]} shell scripts, no shellcheck finding"
