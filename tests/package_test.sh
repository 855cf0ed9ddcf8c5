#!/usr/bin/env bash
# Tests of the Debian package and of `cmake --install`, as a user on Debian
# would meet them:
#   1. scripts/package.sh builds the package, lintian finds nothing wrong in
#      it, and a second build from a copy of the sources at another path
#      gives the very same file;
#   2. apt installs it; the desktop entry, the metainfo and the manual page
#      pass their validators and tools, and all show one version;
#   3. the installed game shows its menu under Xvfb and Quit exits 0;
#   4. dpkg -r leaves none of its files behind;
#   5. `cmake --install BUILD --prefix P` gives an entry whose Exec is P's
#      game, for a plain prefix and one with characters the entry must quote.
#
# Usage: package_test.sh BUILD (a configured build of the game, for step 5).
# It installs and removes the package on this machine, so it needs root (or
# sudo). Every step runs under a timeout.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
game=/usr/games/combat-qerovin

work=$(mktemp -d)
installed_here=
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo

cleanup() {
  if [ -n "$installed_here" ]; then
    $sudo timeout 120 dpkg -r combat-qerovin >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

fail() { echo "FAIL: $*" >&2; exit 1; }
installed() { [[ "$(dpkg-query -W -f='${Status}' combat-qerovin 2>/dev/null)" == *' ok installed' ]]; }
step() { echo "-- $*"; }

for tool in lintian desktop-file-validate appstreamcli man rsvg-convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
done

version=$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in the project() of CMakeLists.txt"
arch=$(dpkg --print-architecture)
deb=dist/combat-qerovin_${version}_${arch}.deb

# ---------------------------------------------------------------------------
step "building the package"
rm -f "$deb"
timeout 900 bash scripts/package.sh
[ -f "$deb" ] || fail "scripts/package.sh did not write $deb"

step "lintian"
timeout 300 lintian --fail-on error,warning --info "$deb" || fail "lintian found errors or warnings"

step "the same sources, at another path, give the same package"
copy=$work/elsewhere/combat-qerovin
mkdir -p "$copy"
while IFS= read -r -d '' f; do
  [ -e "$f" ] && printf '%s\0' "$f"
done < <(git ls-files -z --cached --others --exclude-standard) | xargs -0 cp --parents -t "$copy"
timeout 900 bash "$copy/scripts/package.sh" >"$work/copy-build.log" 2>&1 \
  || { cat "$work/copy-build.log" >&2; fail "building the package from the copy failed"; }
cmp "$deb" "$copy/$deb" || {
  diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$copy/$deb") >&2 || true
  fail "two builds of the same sources differ"
}

# ---------------------------------------------------------------------------
step "installing with apt"
if installed; then
  echo "note: combat-qerovin was installed already; the test replaces it, then removes it"
fi
# Docker-style images tell dpkg to leave out manual pages and documentation;
# this package's own are let in, so that man finds the page.
installed_here=yes
$sudo env DEBIAN_FRONTEND=noninteractive timeout 300 apt-get install -y -q \
    -o Dpkg::Options::=--path-include=/usr/share/man/man6/combat-qerovin.6.gz \
    -o Dpkg::Options::=--path-include='/usr/share/doc/combat-qerovin/*' \
    "./$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; fail "apt could not install $deb"; }
[ -x "$game" ] || fail "$game is not installed"

entry=/usr/share/applications/combat-qerovin.desktop
step "the desktop entry"
timeout 60 desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = "$game" ] || fail "Exec is '$(key Exec)', not $game"
[ "$(key Terminal)" = true ] || fail "the entry does not ask for a terminal"
[[ ";$(key Categories)" == *";Game;"* ]] || fail "the entry is not in the Game category"
[ -n "$(key Comment)" ] || fail "the entry has no comment"
icon=$(key Icon)
[ -n "$icon" ] || fail "the entry has no icon"
svg=/usr/share/icons/hicolor/scalable/apps/$icon.svg
[ -f "$svg" ] || fail "no icon $icon in the hicolor theme"
timeout 60 rsvg-convert -w 64 -h 64 "$svg" -o "$work/icon.png" || fail "the icon does not render"
[[ "$(/usr/bin/convert "$work/icon.png" -format %c histogram:info:-)" == *'#0079F1'* ]] \
  || fail "the rendered icon holds no menu blue"

step "the AppStream metainfo"
metainfo=$(dpkg -L combat-qerovin | grep '^/usr/share/metainfo/.*\.metainfo\.xml$') \
  || fail "the package has no metainfo"
timeout 60 appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"

step "the manual page"
page=$(timeout 30 man -w 6 combat-qerovin) || fail "man does not find combat-qerovin(6)"
[ "$page" = /usr/share/man/man6/combat-qerovin.6.gz ] || fail "man finds $page"
timeout 60 env LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 6 combat-qerovin >"$work/man.txt" 2>"$work/man.err"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "the manual page does not format cleanly"; }
for words in 'EXIT STATUS' COMBAT_QEROVIN_LOG END_SPELL; do
  grep -q "$words" "$work/man.txt" || fail "the manual page does not tell of $words"
done

step "one version: the project's, in the package, the metainfo and the manual page"
shown=(
  "package $(dpkg-query -W -f='${Version}' combat-qerovin)"
  "metainfo $(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")"
  "manual $(zcat "$page" | sed -n 's/^\.TH .*"Combat Qerovin \([^"]*\)".*/\1/p')"
)
for s in "${shown[@]}"; do
  [ "${s#* }" = "$version" ] || fail "the ${s%% *} shows version '${s#* }', the project is $version"
done

step "the installed game under Xvfb: the menu, and Quit exits 0"
for case_name in menu clicks; do
  timeout 120 bash scripts/with-xvfb.sh bash tests/e2e_test.sh "$game" "$case_name"
done

# ---------------------------------------------------------------------------
step "dpkg -r"
dpkg -L combat-qerovin >"$work/files"
$sudo timeout 120 dpkg -r combat-qerovin >/dev/null
installed_here=
! installed || fail "dpkg still lists combat-qerovin as installed"
while IFS= read -r f; do
  [ -d "$f" ] || [ ! -e "$f" ] || fail "$f is still there after dpkg -r"
done <"$work/files"
[ ! -e "$game" ] || fail "$game is still there after dpkg -r"

# ---------------------------------------------------------------------------
step "cmake --install to a prefix given at install time"
# prefix under the work folder | the Exec the entry must hold (@ is the work
# folder)
prefixes=(
  'plain|@/plain/bin/combat-qerovin'
  'a b$c%d|"@/a b\\$c%%d/bin/combat-qerovin"'
)
for row in "${prefixes[@]}"; do
  prefix=$work/${row%%|*}
  want=${row#*|}
  want=${want//@/$work}
  timeout 120 cmake --install "$build" --prefix "$prefix" >/dev/null
  entry=$prefix/share/applications/combat-qerovin.desktop
  timeout 60 desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
  [ "$(key Exec)" = "$want" ] || fail "Exec is '$(key Exec)', expected '$want'"
  [ -x "$prefix/bin/combat-qerovin" ] || fail "no game in $prefix/bin"
done
# The plain entry's Exec runs the game just installed: without a display,
# it says so and exits 1.
timeout 60 bash tests/e2e_test.sh "$work/plain/bin/combat-qerovin" no_display
timeout 60 appstreamcli validate-tree --no-net "$work/plain" \
  || fail "the installed tree's metainfo does not match its desktop entry"

echo "ok: package"
