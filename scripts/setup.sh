#!/usr/bin/env bash
# Prepares a Debian 12 or 13 machine to build and run Combat Qerovin, and,
# unless told `play`, to test and package it.
#
# Usage: setup.sh [play]
#
# 1. Installs, only when missing, the Debian packages needed: to play, the
#    compiler, CMake and the X11 and GL headers; to test and package also
#    clang, GoogleTest, Google Benchmark, Xvfb, xdotool, xrestop,
#    ImageMagick, the desktops the window is tested on (GNOME's mutter,
#    KDE's KWin, weston, Xfce's xfwm4, openbox, xmonad, awesome, i3), terminals, shellcheck, Python (for a test),
#    debootstrap and the packaging tools (debhelper, lintian).
# 2. Makes sure a raylib 5.5 or later is there, with the GLFW it is built
#    on, which the game calls too. An installed raylib (the user's own, or
#    a distribution's) always wins. Where the release packages raylib
#    (Debian testing and later), Debian's libraylib-dev and libglfw3-dev
#    are installed. Otherwise (Debian 12 and 13) the raylib and GLFW
#    versions named below, the ones the game is tested with, are built
#    from Debian's own source packages, GLFW with both its X11 and Wayland
#    backends as distributions build it, fetched by apt with a private
#    configuration (the machine's apt setup is left as it was), into a
#    prefix outside the clone that later runs reuse. When the archive no
#    longer has one of them, setup says so and builds the newest it has.
#
# The prefix is built in a new folder beside it and moved into place, so an
# interrupted build leaves nothing half-done; setup replaces only a prefix
# it made itself, and refuses one that holds anything else.
#
# Environment:
#   COMBAT_QEROVIN_DEPS  prefix for the built raylib and GLFW
#                        (default: ~/.cache/combat-qerovin/deps)
set -euo pipefail
tag=setup
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"

deps_prefix=$(setup_prefix)
# The versions the game is tested with (Debian source package versions).
raylib_version=6.0+ds-2
glfw_version=3.4-3
# Where they are looked for: raylib is in unstable only; GLFW 3.4 in Debian 13.
source_suites=(sid trixie)
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
ready=$deps_prefix/.raylib-ready
# The prefix holds setup's build of these versions.
built() { [ -f "$ready" ] && [ "$(cat "$ready")" = "raylib $1, GLFW $2 (X11, Wayland)" ]; }

# ---------------------------------------------------------------------------
# Debian packages (the names are the same on Debian 12, 13 and testing)
# ---------------------------------------------------------------------------
# dpkg-dev unpacks the source packages raylib is built from.
packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libxext-dev
  libwayland-dev libgl-dev libgl1-mesa-dri
)
case ${1:-} in
  play) ;;
  "")
    # libclang-rt-dev is the default clang's sanitizer and libFuzzer runtime.
    packages+=(
      clang libclang-rt-dev libgtest-dev libbenchmark-dev libxtst-dev
      xvfb xserver-xephyr xdotool x11-utils x11-xserver-utils imagemagick openbox xterm tmux xrestop
      mutter kwin-wayland kwin-x11 weston xwayland xfwm4 xmonad awesome i3-wm gjs dbus-daemon libglib2.0-bin plasma-wayland-protocols
      lintian desktop-file-utils appstream man-db librsvg2-bin debootstrap debhelper shellcheck python3
    )
    ;;
  *) fail "usage: setup.sh [play]" ;;
esac

# Where raylib comes from: `system` (installed already), `built` (setup's
# own, from an earlier run), `debian` (the release's libraylib-dev) or
# `build` (from source, now).
updated=
apt_update() {
  [ -z "$updated" ] || return 0
  apt_get update -q \
    || fail "apt-get update failed: the Debian archive is unreachable or apt is misconfigured"
  updated=yes
}
# The version of libraylib-dev that apt would install, if any.
archive_raylib() { apt-cache policy libraylib-dev 2>/dev/null | awk '$1 == "Candidate:" && $2 != "(none)" { print $2 }'; }
if pkg-config --atleast-version=5.5 raylib 2>/dev/null; then
  raylib_from=system
  pkg-config --exists glfw3 || packages+=(libglfw3-dev)
elif built "$raylib_version" "$glfw_version"; then
  raylib_from=built
else
  # A machine whose package lists were never fetched knows of no package.
  if [ -z "$(archive_raylib)" ] && [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -print -quit 2>/dev/null)" ]; then
    need_root "fetching the Debian package lists"
    apt_update
  fi
  candidate=$(archive_raylib)
  if [ -n "$candidate" ] && dpkg --compare-versions "$candidate" ge 5.5; then
    raylib_from=debian
    packages+=(libraylib-dev libglfw3-dev)
  else
    raylib_from=build
    # GLFW's Wayland backend.
    packages+=(libxkbcommon-dev wayland-protocols)
  fi
fi

# The Debian package's Build-Depends go beyond the above where it is built
# on a raylib that is not Debian's (whose build may have linked these).
if [ "${1:-}" != play ] && [ "$raylib_from" != debian ] && [ -n "$(package_build_profile)" ]; then
  packages+=(libice-dev libsm-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  need_root "installing the Debian packages ${missing[*]}"
  say "installing Debian packages: ${missing[*]}"
  apt_update
  apt_get install -y -q --no-install-recommends "${missing[@]}" \
    || fail "could not install: ${missing[*]}"
else
  say "Debian packages: all present"
fi

# ---------------------------------------------------------------------------
# raylib
# ---------------------------------------------------------------------------
case $raylib_from in
  system | debian)
    say "raylib $(pkg-config --modversion raylib) is installed on the system: using it, on GLFW $(pkg-config --modversion glfw3) (${SECONDS}s)"
    exit 0
    ;;
  built)
    say "raylib $raylib_version already built in $deps_prefix: nothing to do (${SECONDS}s)"
    exit 0
    ;;
esac
# Only a prefix setup made (it holds the mark), or a new or empty one.
if [ -e "$deps_prefix" ] && [ ! -f "$ready" ] \
    && [ -n "$(find "$deps_prefix" -maxdepth 0 \( ! -type d -o ! -empty \) 2>/dev/null)" ]; then
  fail "$deps_prefix holds files that setup did not make; it changes nothing there: set COMBAT_QEROVIN_DEPS to a new or empty folder"
fi
[ -f "$ready" ] && say "$deps_prefix holds $(cat "$ready"), not the tested raylib $raylib_version, GLFW $glfw_version: building those"

mirror=$(find_mirror)
[ -n "$mirror" ] || fail "no Debian mirror found in /etc/apt/sources.list or /etc/apt/sources.list.d"
[ -f "$keyring" ] || fail "$keyring is missing (install debian-archive-keyring)"

work=$(mktemp -d "${TMPDIR:-/tmp}/combat-qerovin-raylib.XXXXXX")
stage=
trap 'rm -rf "$work"; [ -z "$stage" ] || rm -rf "$stage"' EXIT
chmod 755 "$work"
mkdir -p "$work/parts.d" "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
for suite in "${source_suites[@]}"; do
  echo "deb-src [signed-by=$keyring] $mirror $suite main"
done >"$work/sources.list"
apt_private=(
  -o "Dir::Etc::SourceList=$work/sources.list"
  -o "Dir::Etc::SourceParts=$work/parts.d"
  -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache=$work/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root"
)

say "no raylib 5.5 or later found: building raylib and GLFW from Debian's source packages"
say "fetching the source indexes from $mirror"
apt-get -q "${apt_private[@]}" update >"$work/apt-update.log" 2>&1 \
  || { cat "$work/apt-update.log" >&2; fail "could not fetch Debian's source indexes from $mirror"; }

# The tested version of a source package when the archive has it, else the
# newest the archive has (the archive keeps only current versions).
pick_version() { # package tested-version
  local versions
  versions=$(apt-cache "${apt_private[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u)
  [ -n "$versions" ] || fail "the archive has no source package $1"
  if grep -qxF "$2" <<<"$versions"; then
    echo "$2"
  else
    local newest
    newest=$(sort -V <<<"$versions" | tail -n 1)
    say "the archive no longer has $1 $2, the version the game is tested with; building $newest, the newest it has" >&2
    echo "$newest"
  fi
}
raylib_build=$(pick_version raylib "$raylib_version")
glfw_build=$(pick_version glfw3 "$glfw_version")
if built "$raylib_build" "$glfw_build"; then
  say "raylib $raylib_build already built in $deps_prefix: nothing to do (${SECONDS}s)"
  exit 0
fi

say "downloading and verifying raylib $raylib_build and GLFW $glfw_build"
(cd "$work/src" && apt-get -q "${apt_private[@]}" source --download-only \
    "raylib=$raylib_build" "glfw3=$glfw_build") >"$work/apt-source.log" 2>&1 \
  || { cat "$work/apt-source.log" >&2; fail "could not download the raylib and GLFW source packages"; }

say "unpacking"
for dsc in "$work"/src/*.dsc; do
  (cd "$work/src" && dpkg-source -x "$dsc") >>"$work/unpack.log" 2>&1 \
    || { cat "$work/unpack.log" >&2; fail "could not unpack $(basename "$dsc")"; }
done
glfw_src=$(find "$work/src" -maxdepth 1 -type d -name 'glfw3-*' | head -n 1)
raylib_src=$(find "$work/src" -maxdepth 1 -type d -name 'raylib-*' | head -n 1)
{ [ -n "$glfw_src" ] && [ -n "$raylib_src" ]; } || fail "the unpacked sources are not where expected"

# Built for the prefix's own path, installed into a new folder beside it.
parent=$(dirname "$deps_prefix")
mkdir -p "$parent" || fail "cannot create $parent"
stage=$(mktemp -d "$parent/.combat-qerovin-deps.XXXXXX") || fail "cannot write in $parent"

build() { # name source-dir cmake-options...
  local name=$1 src=$2
  shift 2
  say "building $name from $(basename "$src")"
  { cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$deps_prefix" -DCMAKE_PREFIX_PATH="$stage$deps_prefix" \
      -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_SHARED_LIBS=OFF "$@" \
      >"$work/$name.log" 2>&1 \
    && cmake --build "$work/build-$name" >>"$work/$name.log" 2>&1 \
    && DESTDIR=$stage cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1; } \
    || { tail -n 40 "$work/$name.log" >&2; fail "building $name failed"; }
}
build glfw "$glfw_src" -DGLFW_BUILD_X11=ON -DGLFW_BUILD_WAYLAND=ON \
  -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
build raylib "$raylib_src" -DPLATFORM=Desktop -DUSE_EXTERNAL_GLFW=ON \
  -DBUILD_EXAMPLES=OFF -DCUSTOMIZE_BUILD=OFF
echo "raylib $raylib_build, GLFW $glfw_build (X11, Wayland)" >"$stage$deps_prefix/.raylib-ready"

# Into place: an empty folder or one of setup's own is replaced.
if [ -f "$ready" ]; then
  mv "$deps_prefix" "$stage/old"
elif [ -d "$deps_prefix" ]; then
  rmdir "$deps_prefix" || fail "$deps_prefix is no longer empty: setup changes nothing there"
fi
mv "$stage$deps_prefix" "$deps_prefix"
say "raylib $raylib_build and GLFW $glfw_build installed in $deps_prefix (setup took ${SECONDS}s)"
