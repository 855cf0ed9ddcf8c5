#!/usr/bin/env bash
# Prepares a Debian 12 machine to build and run Combat Qerovin, and, unless
# told `play`, to test and package it.
#
# Usage: setup.sh [play]
#
# 1. Installs, only when missing, the Debian packages needed: to play, the
#    compiler, CMake and the X11 and GL headers; to test and package also
#    clang, GoogleTest, Google Benchmark, Xvfb, xdotool, ImageMagick, the
#    desktops the window is tested on (GNOME's mutter, KDE's KWin, Xfce's
#    xfwm4, openbox), terminals and the packaging tools.
# 2. Makes sure a raylib 5.5 or later is there. An installed raylib (the
#    user's own, or a distribution's) always wins. Otherwise raylib and the
#    GLFW it runs on are built from Debian's own source packages, fetched by
#    apt with a private configuration (the machine's apt setup is left as it
#    was), into a prefix outside the clone that later runs reuse.
#
# Environment:
#   COMBAT_QEROVIN_DEPS  prefix for the built raylib and GLFW
#                        (default: ~/.cache/combat-qerovin/deps)
set -euo pipefail

deps_prefix=${COMBAT_QEROVIN_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/combat-qerovin/deps}
raylib_suite=sid
glfw_suite=trixie
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

say() { printf 'setup: %s\n' "$*"; }
fail() { printf 'setup: error: %s\n' "$*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    fail "root rights are needed to run '$*' (run as root, or install sudo)"
  fi
}

# ---------------------------------------------------------------------------
# Debian packages
# ---------------------------------------------------------------------------
# dpkg-dev unpacks the source packages raylib is built from.
packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libxext-dev
  libgl-dev libgl1-mesa-dri
)
case ${1:-} in
  play) ;;
  "")
    packages+=(
      clang libclang-rt-14-dev libgtest-dev libbenchmark-dev libxtst-dev
      xvfb xdotool x11-utils imagemagick openbox xterm tmux
      mutter kwin-wayland kwin-x11 xwayland xfwm4 gjs dbus-daemon
      lintian desktop-file-utils appstream man-db librsvg2-bin
    )
    ;;
  *) fail "usage: setup.sh [play]" ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  say "installing Debian packages: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q \
    || fail "apt-get update failed: the Debian archive is unreachable or apt is misconfigured"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" \
    || fail "could not install: ${missing[*]}"
else
  say "Debian packages: all present"
fi

# ---------------------------------------------------------------------------
# raylib
# ---------------------------------------------------------------------------
if pkg-config --atleast-version=5.5 raylib 2>/dev/null; then
  say "raylib $(pkg-config --modversion raylib) is installed on the system: using it (${SECONDS}s)"
  exit 0
fi
if [ -f "$deps_prefix/.raylib-ready" ]; then
  say "raylib $(cat "$deps_prefix/.raylib-ready") already built in $deps_prefix: nothing to do (${SECONDS}s)"
  exit 0
fi

# The mirror the machine already uses for Debian itself: the first source
# of the release's own suite (not -security, not a third-party archive),
# from deb822 .sources files first, then from one-line .list files.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
find_mirror() {
  local f uri
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk -v want="$codename" '
      function check() { if (uris != "" && has_suite) { print uris; found = 1; exit } }
      /^[ \t]*$/ { check(); uris = ""; has_suite = 0; next }
      tolower($1) == "uris:"   { uris = $2 }
      tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == want) has_suite = 1 }
      END { if (!found) check() }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uri=$(awk -v want="$codename" '
      $1 == "deb" || $1 == "deb-src" {
        i = 2; if ($i ~ /^\[/) while ($i !~ /\]$/) i++
        if ($i ~ /^\[/ || $i ~ /\]$/) i++
        if ($(i + 1) == want) { print $i; exit } }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
}
mirror=$(find_mirror)
[ -n "$mirror" ] || fail "no Debian mirror found in /etc/apt/sources.list or /etc/apt/sources.list.d"
[ -f "$keyring" ] || fail "$keyring is missing (install debian-archive-keyring)"

work=$(mktemp -d "${TMPDIR:-/tmp}/combat-qerovin-raylib.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/parts.d" "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
cat >"$work/sources.list" <<SOURCES
deb-src [signed-by=$keyring] $mirror $raylib_suite main
deb-src [signed-by=$keyring] $mirror $glfw_suite main
SOURCES
apt_private=(
  -o "Dir::Etc::SourceList=$work/sources.list"
  -o "Dir::Etc::SourceParts=$work/parts.d"
  -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache=$work/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root"
)

say "no raylib 5.5 or later found: building raylib ($raylib_suite) and GLFW ($glfw_suite) from Debian's source packages"
say "fetching the source indexes from $mirror"
apt-get -q "${apt_private[@]}" update >"$work/apt-update.log" 2>&1 \
  || { cat "$work/apt-update.log" >&2; fail "could not fetch Debian's source indexes from $mirror"; }

say "downloading and verifying the source packages"
(cd "$work/src" && apt-get -q "${apt_private[@]}" source --download-only \
    "raylib/$raylib_suite" "glfw3/$glfw_suite") >"$work/apt-source.log" 2>&1 \
  || { cat "$work/apt-source.log" >&2; fail "could not download the raylib and GLFW source packages"; }

say "unpacking"
for dsc in "$work"/src/*.dsc; do
  (cd "$work/src" && dpkg-source -x "$dsc") >>"$work/unpack.log" 2>&1 \
    || { cat "$work/unpack.log" >&2; fail "could not unpack $(basename "$dsc")"; }
done
glfw_src=$(find "$work/src" -maxdepth 1 -type d -name 'glfw3-*' | head -n 1)
raylib_src=$(find "$work/src" -maxdepth 1 -type d -name 'raylib-*' | head -n 1)
[ -n "$glfw_src" ] && [ -n "$raylib_src" ] || fail "the unpacked sources are not where expected"

build() { # name source-dir cmake-options...
  local name=$1 src=$2
  shift 2
  say "building $name from $(basename "$src")"
  cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$deps_prefix" -DCMAKE_PREFIX_PATH="$deps_prefix" \
      -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_SHARED_LIBS=OFF "$@" \
      >"$work/$name.log" 2>&1 \
    && cmake --build "$work/build-$name" >>"$work/$name.log" 2>&1 \
    && cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 \
    || { tail -n 40 "$work/$name.log" >&2; fail "building $name failed"; }
}

rm -rf "$deps_prefix"
mkdir -p "$deps_prefix" || fail "cannot create $deps_prefix"
build glfw "$glfw_src" -DGLFW_BUILD_X11=ON -DGLFW_BUILD_WAYLAND=OFF \
  -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
build raylib "$raylib_src" -DPLATFORM=Desktop -DUSE_EXTERNAL_GLFW=ON \
  -DBUILD_EXAMPLES=OFF -DCUSTOMIZE_BUILD=OFF

basename "$raylib_src" | sed 's/^raylib-//' >"$deps_prefix/.raylib-ready"
say "raylib $(cat "$deps_prefix/.raylib-ready") installed in $deps_prefix (setup took ${SECONDS}s)"
