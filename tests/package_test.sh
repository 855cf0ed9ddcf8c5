#!/usr/bin/env bash
# Tests of the Debian package and of `cmake --install`, as a user on Debian
# would meet them:
#   1. scripts/package.sh builds the package (dpkg-buildpackage), lintian finds nothing wrong in
#      it, and a second build from a copy of the sources at another path
#      gives the very same file;
#   2. on a clean system of this machine's Debian release (a chroot with
#      nothing but the base system, as a player's machine may be), apt
#      installs it and the Depends it names; the desktop entry, the
#      metainfo and the manual page pass their validators and tools, and
#      all show one version;
#   3. the game installed there shows its menu, plays a fight and exits 0 on
#      Quit;
#   4. dpkg -r there leaves none of its files behind;
#   5. there too, apt-get build-dep installs what debian/control asks for,
#      and that alone builds the package;
#   6. `cmake --install BUILD --prefix P` gives an entry whose Exec is P's
#      game, for a plain prefix and one with characters the entry must quote.
# The machine's own packages are never touched.
#
# Usage: package_test.sh BUILD (a configured build of the game and its
# tests: step 3 finds the menu's buttons with its tests/menu_boxes, step 5
# installs it).
# The clean system needs root (or sudo). Every step runs under a timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
tag=package_test
. scripts/common.sh

build=$1
game=/usr/games/combat-qerovin
# The clean system, in a folder of the project's (chroot.sh deletes only
# the folders it made).
system=$PWD/build-package/system

work=$(mktemp -d)

cleanup() {
  as_root bash scripts/chroot.sh remove "$system" || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }
in_system() { as_root timeout 300 bash scripts/chroot.sh run "$system" "$@"; }

need_root "the package test's clean system"
for tool in lintian desktop-file-validate appstreamcli man rsvg-convert debootstrap; do
  command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
done
timeout 600 cmake --build "$build" --target menu_boxes >/dev/null || fail "$build cannot build tests/menu_boxes"
menu_boxes=$(cd "$build" && pwd)/tests/menu_boxes

version=$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in the project() of CMakeLists.txt"
arch=$(dpkg --print-architecture)
deb=dist/combat-qerovin_${version}_${arch}.deb
release=$(. /etc/os-release && echo "$VERSION_CODENAME")

# AppStream 1.0 (Debian 13) fails a component without a homepage, which the
# game does not have (packaging/lintian-overrides); that one issue is let
# through, every other one still fails.
appstream_checks=(--no-net)
appstream_major=$(appstreamcli --version | sed -n 's/.*version: \([0-9]*\)\..*/\1/p' | head -n 1)
[ "${appstream_major:-0}" -lt 1 ] || appstream_checks+=(--override=url-homepage-missing=info)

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
step "a clean Debian $release system"
as_root bash scripts/chroot.sh remove "$system"
as_root timeout 600 bash scripts/chroot.sh make "$release" "$system"

step "installing with apt there"
as_root cp "$deb" "$system/root/"
if ! { in_system env DEBIAN_FRONTEND=noninteractive apt-get update -q \
       && in_system env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
            "/root/$(basename "$deb")"; } >"$work/apt.log" 2>&1; then
  cat "$work/apt.log" >&2
  fail "apt could not install $deb on a clean system"
fi
[ -x "$system$game" ] || fail "$game is not installed"
echo "$(grep -c '^Setting up ' "$work/apt.log") packages set up, the game and its Depends"

entry=$system/usr/share/applications/combat-qerovin.desktop
step "the desktop entry"
timeout 60 desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = "$game" ] || fail "Exec is '$(key Exec)', not $game"
[ "$(key Terminal)" = true ] || fail "the entry does not ask for a terminal"
[[ ";$(key Categories)" == *";Game;"* ]] || fail "the entry is not in the Game category"
[ -n "$(key Comment)" ] || fail "the entry has no comment"
icon=$(key Icon)
[ -n "$icon" ] || fail "the entry has no icon"
svg=$system/usr/share/icons/hicolor/scalable/apps/$icon.svg
[ -f "$svg" ] || fail "no icon $icon in the hicolor theme"
timeout 60 rsvg-convert -w 64 -h 64 "$svg" -o "$work/icon.png" || fail "the icon does not render"
[[ "$(/usr/bin/convert "$work/icon.png" -format %c histogram:info:-)" == *'#0079F1'* ]] \
  || fail "the rendered icon holds no menu blue"

in_system dpkg -L combat-qerovin >"$work/files"
step "the AppStream metainfo"
metainfo=$system$(grep '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/files") \
  || fail "the package has no metainfo"
timeout 60 appstreamcli validate "${appstream_checks[@]}" "$metainfo" || fail "appstreamcli rejects $metainfo"

step "the manual page"
page=$(timeout 30 man -M "$system/usr/share/man" -w 6 combat-qerovin) || fail "man does not find combat-qerovin(6)"
[ "$page" = "$system/usr/share/man/man6/combat-qerovin.6.gz" ] || fail "man finds $page"
timeout 60 env LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$work/man.txt" 2>"$work/man.err"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "the manual page does not format cleanly"; }
for words in 'EXIT STATUS' COMBAT_QEROVIN_LOG END_SPELL; do
  grep -q "$words" "$work/man.txt" || fail "the manual page does not tell of $words"
done

step "one version: the project's, in the package, the metainfo and the manual page; one date"
# shellcheck disable=SC2016 # dpkg-query's own format
shown=(
  "package $(in_system dpkg-query -W -f='${Version}' combat-qerovin)"
  "metainfo $(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")"
  "manual $(zcat "$page" | sed -n 's/^\.TH .*"Combat Qerovin \([^"]*\)".*/\1/p')"
)
for s in "${shown[@]}"; do
  [ "${s#* }" = "$version" ] || fail "the ${s%% *} shows version '${s#* }', the project is $version"
done
released=$(date -u +%F -d "$(dpkg-parsechangelog -S Date)")
grep -q "<release version=\"$version\" date=\"$released\"/>" "$metainfo" \
  || fail "the metainfo's release date is not the changelog's, $released"

step "the installed game under Xvfb: the menu, a fight, and Quit exits 0"
# The game runs in the clean system; the test looks at it from here, by
# its window and its pid, which the wrapper keeps.
printf '#!/bin/sh\nexec bash %q run --same-pid %q %q "$@"\n' \
    "$PWD/scripts/chroot.sh" "$system" "$game" >"$work/game"
chmod 755 "$work/game"
for case_name in menu clicks play; do
  as_root env QEROVIN_MENU_BOXES="$menu_boxes" timeout 120 \
    bash scripts/with-xvfb.sh bash tests/e2e/cases.sh "$work/game" "$case_name"
done

# ---------------------------------------------------------------------------
step "dpkg -r there"
in_system dpkg -r combat-qerovin >/dev/null
# shellcheck disable=SC2016 # dpkg-query's own format
status=$(in_system dpkg-query -W -f='${db:Status-Status}' combat-qerovin 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "dpkg still lists combat-qerovin as $status"
while IFS= read -r f; do
  [ -d "$system$f" ] || [ ! -e "$system$f" ] || fail "$f is still there after dpkg -r"
done <"$work/files"
[ ! -e "$system$game" ] || fail "$game is still there after dpkg -r"

step "building the package there, on its Build-Depends alone"
profile=$(package_build_profile)
source_dir=/root/src/combat-qerovin-$version
as_root mkdir -p "$system$source_dir"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
  [ -e "$f" ] && printf '%s\0' "$f"
done | as_root xargs -0 cp --parents -t "$system$source_dir"
if [ -n "$profile" ]; then
  # The raylib setup built, where this machine has it.
  prefix=$(setup_prefix)
  as_root mkdir -p "$system$(dirname "$prefix")"
  as_root cp -a "$prefix" "$system$prefix"
fi
build_in_system() { as_root timeout 1200 bash scripts/chroot.sh run "$system" env COMBAT_QEROVIN_DEPS="${prefix:-}" "$@"; }
build_in_system env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends \
    ${profile:+-P "$profile"} "$source_dir" >"$work/build-dep.log" 2>&1 \
  || { cat "$work/build-dep.log" >&2; fail "apt-get build-dep could not install the Build-Depends"; }
build_in_system sh -c "cd $source_dir && dpkg-buildpackage -us -uc -b ${profile:+--build-profiles=$profile}" \
    >"$work/build.log" 2>&1 \
  || { tail -n 60 "$work/build.log" >&2; fail "the package does not build with only its Build-Depends"; }
built=$system$(dirname "$source_dir")/$(basename "$deb")
[ -f "$built" ] || fail "dpkg-buildpackage wrote no $(basename "$deb") there"
diff <(dpkg-deb -c "$deb" | awk '{ print $1, $6 }') <(dpkg-deb -c "$built" | awk '{ print $1, $6 }') >&2 \
  || fail "the package built there holds other files than $deb"
echo "built there, with $(grep -c '^Setting up ' "$work/build-dep.log") packages set up${profile:+, profile $profile}"
as_root bash scripts/chroot.sh remove "$system"

# ---------------------------------------------------------------------------
step "cmake --install to a prefix given at install time"
# prefix under the work folder | the Exec the entry must hold (@ is the work
# folder)
# shellcheck disable=SC2016 # a path with a $ in it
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
timeout 60 bash tests/e2e/cases.sh "$work/plain/bin/combat-qerovin" no_display
timeout 60 appstreamcli validate-tree "${appstream_checks[@]}" "$work/plain" \
  || fail "the installed tree's metainfo does not match its desktop entry"

echo "ok: package"
