#!/usr/bin/env bash
# The harness scripts pass only on what passed: each check runs the real
# script of this tree (a copy of the working tree, where it must not run
# in place) on something that fails, and on something that does not.
#
# Usage: scripts_test.sh CHECK
#   with_xvfb        scripts/with-xvfb.sh exits with its command's status
#   test_sh          scripts/test.sh, with a stand-in cmake and ctest, stops
#                    at a failing step, fails a pass that ran fewer tests
#                    than the tree defines, and fails on a skip under CI
#   fuzz             scripts/fuzz.sh fails, saying FAILED, on a copy of the
#                    combat with a rule broken, from a seed that breaks it,
#                    and passes on the real one; it refuses 0 seconds
#   apt_lock_as_user tests/apt_lock_test.sh fails, not skips, for a user
#                    who cannot be root
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
check=${1:?usage: scripts_test.sh with_xvfb|test_sh|fuzz|apt_lock_as_user}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "skipped: $*"; exit 77; }

# The working tree, what is not committed included (a broken copy of a
# script is played uncommitted), the builds left out.
copy_tree() { # dest
  mkdir -p "$1"
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    local file
    git -C "$root" ls-files -z --cached --others --exclude-standard \
      | while IFS= read -r -d '' file; do
          # Tracked, but deleted in the working tree.
          [ ! -f "$root/$file" ] || printf '%s\0' "$file"
        done | tar -C "$root" --null -T - -cf - | tar -C "$1" -xf -
  else
    tar -C "$root" --exclude='./build*' -cf - . | tar -C "$1" -xf -
  fi
}

# Runs COMMAND, keeping its output in $work/out and its status in $status.
run() {
  status=0
  "$@" >"$work/out" 2>&1 || status=$?
}
show() { cat "$work/out" >&2; }

check_with_xvfb() {
  command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/setup.sh installs it)"
  local rows row name command want
  # name | the command | its status
  rows=(
    "a command that fails|false|1"
    "a status of its own|exit 3|3"
    "a command ended by a signal|kill -TERM \$\$|143"
    "a command that uses the display|xdpyinfo >/dev/null|0"
  )
  for row in "${rows[@]}"; do
    IFS='|' read -r name command want <<<"$row"
    run timeout 60 bash scripts/with-xvfb.sh sh -c "$command"
    [ "$status" -eq "$want" ] || { show; fail "with-xvfb.sh, $name: exit $status, expected $want"; }
    echo "ok: with-xvfb.sh, $name: exit $status"
  done
}

check_test_sh() {
  local tree=$work/tree bin=$work/bin log=$work/log
  copy_tree "$tree"
  # What test.sh runs besides cmake and ctest says that it ran, and passes.
  for step in scripts/setup.sh scripts/fuzz.sh tests/package_test.sh; do
    # shellcheck disable=SC2016 # $FAKE_LOG is the stand-in's to expand
    printf '#!/bin/sh\necho "ran %s" >>"$FAKE_LOG"\n' "$step" >"$tree/$step"
  done
  mkdir -p "$bin"
  # cmake: makes the folder it configures.
  cat >"$bin/cmake" <<'EOF'
#!/usr/bin/env bash
echo "cmake $*" >>"$FAKE_LOG"
while [ $# -gt 0 ]; do
  [ "$1" != -B ] || mkdir -p "$2"
  shift
done
EOF
  # ctest: lists the tests of $FAKE_BUILD_TESTS in a folder named build*,
  # those of $FAKE_TREE_TESTS elsewhere; runs those of $FAKE_RAN (status
  # name), says so in its JUnit report as ctest does, and exits
  # $FAKE_CTEST_STATUS.
  cat >"$bin/ctest" <<'EOF'
#!/usr/bin/env bash
echo "ctest $*" >>"$FAKE_LOG"
dir= report= list=
while [ $# -gt 0 ]; do
  case $1 in
    --test-dir) dir=$2; shift ;;
    --output-junit) report=$2; shift ;;
    -N) list=1 ;;
  esac
  shift
done
if [ -n "$list" ]; then
  tests=$FAKE_TREE_TESTS
  case ${dir##*/} in build*) tests=$FAKE_BUILD_TESTS ;; esac
  echo "Test project $dir"
  n=0
  while read -r name; do n=$((n + 1)); printf '  Test #%d: %s\n' "$n" "$name"; done <"$tests"
  printf '\nTotal Tests: %d\n' "$n"
  exit 0
fi
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<testsuite name="Linux-c++" tests="0">'
  while read -r status name; do
    echo "<testcase name=\"$name\" classname=\"$name\" time=\"0.1\" status=\"$status\">"
    if [ "$status" = notrun ]; then
      echo '<skipped message="SKIP_RETURN_CODE=77"/><system-out>skipped: the desktop is not installed</system-out>'
    else
      echo '<system-out>ok</system-out>'
    fi
    echo '</testcase>'
  done <"$FAKE_RAN"
  echo '</testsuite>'
} >"$report"
exit "${FAKE_CTEST_STATUS:-0}"
EOF
  # sudo, for a user: need_root asks it, and nothing else.
  printf '#!/bin/sh\nexit 0\n' >"$bin/sudo"
  chmod +x "$bin"/*

  # Tests of every kind the tree has: the window's, every end-to-end case
  # on the bare X server, a desktop's, the unit tests', a script's.
  { echo window_tests; bash tests/e2e/cases.sh --list bare | sed 's/^/e2e./'
    echo e2e.openbox.round_trip; echo CombatTest.Screens; echo find_mirror; } >"$work/all"
  grep -v -e '^window_tests$' -e '^e2e\.' "$work/all" >"$work/no_window"
  sed 's/^/run /' "$work/all" >"$work/ran_all"
  sed 's/^/run /' "$work/no_window" >"$work/ran_no_window"
  grep -v 'e2e.openbox.round_trip' "$work/ran_all" >"$work/ran_one_less"
  sed 's/^run e2e.openbox.round_trip$/notrun e2e.openbox.round_trip/' "$work/ran_all" >"$work/ran_one_skipped"

  local rows row name tree_tests build_tests ran ci ctest_status want said later
  # name | the tree's tests | the build's | run (status name) | CI | ctest's status |
  # test.sh passes | what it says | the steps after the first pass ran
  rows=(
    "every test passes|all|all|ran_all|-|0|yes|test: build: every test defined ran|yes"
    "a test fails|all|all|ran_all|-|8|no|-|no"
    "a build folder configured without the window|all|no_window|ran_no_window|-|0|no|build lacks [0-9]* of the [0-9]* tests the tree defines: .*window_tests|no"
    "a test the build defines does not run|all|all|ran_one_less|-|0|no|tests defined did not run: e2e.openbox.round_trip|no"
    "a tree whose tests have no window|no_window|no_window|ran_no_window|-|0|no|window_tests is not among the tests the tree defines|no"
    "a skip under CI|all|all|ran_one_skipped|true|0|no|skipped: e2e.openbox.round_trip .skipped: the desktop is not installed.|no"
    "a skip outside CI|all|all|ran_one_skipped|-|0|yes|skipped: e2e.openbox.round_trip .skipped: the desktop is not installed.|yes"
  )
  for row in "${rows[@]}"; do
    IFS='|' read -r name tree_tests build_tests ran ci ctest_status want said later <<<"$row"
    : >"$log"
    local ci_env=(-u CI)
    [ "$ci" = - ] || ci_env=(CI="$ci")
    run env "${ci_env[@]}" PATH="$bin:$PATH" FAKE_LOG="$log" FAKE_TREE_TESTS="$work/$tree_tests" \
      FAKE_BUILD_TESTS="$work/$build_tests" FAKE_RAN="$work/$ran" FAKE_CTEST_STATUS="$ctest_status" \
      timeout 120 bash "$tree/scripts/test.sh"
    if [ "$want" = yes ]; then
      [ "$status" -eq 0 ] || { show; fail "test.sh, $name: exit $status, expected 0"; }
    else
      [ "$status" -ne 0 ] || { show; fail "test.sh, $name: exit 0, expected a failure"; }
    fi
    [ "$said" = - ] || grep -q -- "$said" "$work/out" || { show; fail "test.sh, $name: it did not say '$said'"; }
    if [ "$later" = yes ]; then
      if ! { grep -q -- '-B build-sanitize' "$log" && grep -q 'ran scripts/fuzz.sh' "$log" \
          && grep -q 'ran tests/package_test.sh' "$log"; }; then
        cat "$log" >&2
        fail "test.sh, $name: not every step ran"
      fi
    else
      ! grep -e '-B build-sanitize' -e 'ran scripts/fuzz.sh' -e 'ran tests/package_test.sh' "$log" \
        || fail "test.sh, $name: it went on past the first pass"
    fi
    echo "ok: test.sh, $name: exit $status"
  done

  # Whatever a build folder has cached, every option of the tree is named
  # at each pass's configure (the last run went through both).
  local option
  while read -r option; do
    for build in build build-sanitize; do
      grep -q -- "-B $build -.*-D$option=" "$log" || { cat "$log" >&2; fail "test.sh configures $build without naming $option"; }
    done
  done < <(sed -n 's/^ *option(\([A-Z_]*\) .*/\1/p' CMakeLists.txt)
  echo "ok: test.sh names every option at each configure"
}

check_fuzz() {
  command -v clang++ >/dev/null || skip "clang is not installed (scripts/setup.sh installs it)"
  local tree=$work/tree
  copy_tree "$tree"
  mkdir -p "$work/seeds" "$work/tmp"
  # A fight whose enemies die of damage beyond their health.
  cp tests/fuzz/corpus/frail_kills_both_then_spends_the_last_mana "$work/seeds/"
  export CMAKE_BUILD_PARALLEL_LEVEL=2 TMPDIR=$work/tmp
  # libFuzzer would take 0 seconds for no limit at all.
  run timeout 60 bash "$tree/scripts/fuzz.sh" 0 "$work/seeds"
  [ "$status" -eq 2 ] || { show; fail "fuzz.sh 0 exited $status, not 2 (a usage error)"; }
  echo "ok: fuzz.sh refuses 0 seconds"
  run timeout 300 bash "$tree/scripts/fuzz.sh" 1 "$work/seeds"
  if [ "$status" -ne 0 ] || ! grep -q '^fuzz: no crash found' "$work/out"; then
    show
    fail "fuzz.sh failed on the real combat (exit $status)"
  fi
  echo "ok: fuzz.sh passes on the real combat"

  # The copy mutants.sh calls health_goes_negative.
  FIND='health = health >= damage ? health - damage : 0;' REPLACE='health -= damage;' \
    perl -0777 -i -pe '
      my $n = () = /\Q$ENV{FIND}\E/g;
      die "the damage rule is no longer written as this test breaks it ($n matches)\n" if $n != 1;
      s/\Q$ENV{FIND}\E/$ENV{REPLACE}/;' "$tree/combat/effects.cpp"
  run timeout 300 bash "$tree/scripts/fuzz.sh" 1 "$work/seeds"
  [ "$status" -ne 0 ] || { show; fail "fuzz.sh exited 0 on a combat that lets health go negative"; }
  grep -q '^fuzz: FAILED' "$work/out" || { show; fail "fuzz.sh did not say FAILED"; }
  grep -q '^rule broken: ' "$work/out" || { show; fail "fuzz.sh did not say which rule was broken"; }
  echo "ok: fuzz.sh fails, exit $status, on a combat that lets health go negative"
}

check_apt_lock_as_user() {
  [ "$(id -u)" -eq 0 ] || skip "only root can run a test as another user"
  command -v runuser >/dev/null || skip "runuser is not installed"
  id nobody >/dev/null 2>&1 || skip "there is no user nobody"
  local tree=$work/tree
  mkdir -p "$tree/scripts" "$tree/tests"
  cp scripts/common.sh "$tree/scripts/"
  cp tests/apt_lock_test.sh "$tree/tests/"
  chmod -R a+rX "$work"
  run timeout 60 runuser -u nobody -- bash "$tree/tests/apt_lock_test.sh"
  if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then
    show
    fail "apt_lock_test.sh as a user who cannot be root: exit $status, expected a failure"
  fi
  echo "ok: apt_lock_test.sh as a user who cannot be root: exit $status"
}

case $check in
  with_xvfb | test_sh | fuzz | apt_lock_as_user) "check_$check" ;;
  *) echo "usage: scripts_test.sh with_xvfb|test_sh|fuzz|apt_lock_as_user" >&2; exit 2 ;;
esac
