#!/usr/bin/env bash
# Builds the Debian package of Combat Qerovin:
#   dist/combat-qerovin_VERSION_ARCH.deb
# It sets up the machine as the other scripts do, builds the game in Release
# (in build-package/, with Debian's hardening flags), installs it into a
# staging tree under /usr with the game in /usr/games, adds the Debian
# copyright and changelog, and packs it with dpkg-deb. Depends comes from
# the libraries the game is linked with (dpkg-shlibdeps), plus two that
# GLFW loads at run time: the OpenGL library, and XRandR, without which the
# full-screen window is not placed on the monitor (packaging/control; the
# ones GLFW can do without are recommended, and those its Wayland backend
# loads, for a desktop with no X server).
#
# The same sources give the same package: every file is dated
# SOURCE_DATE_EPOCH (by default, the date of the changelog's last entry),
# owned by root, and laid out in a fixed order.
set -euo pipefail
cd "$(dirname "$0")/.."
tag=package
. scripts/common.sh
bash scripts/setup.sh

build=build-package
stage=$PWD/$build/deb
root=$stage/debian/combat-qerovin


# The flags Debian builds its own packages with, all hardening on;
# -ffile-prefix-map keeps the clone's path out of the binary.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

say "building the game in Release in $build/"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQEROVIN_TESTS=OFF -DQEROVIN_BENCH=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DQEROVIN_INSTALL_GAMEDIR=games \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build"

rm -rf "$stage"
mkdir -p "$stage/debian"
DESTDIR=$root cmake --install "$build" >/dev/null
strip --remove-section=.comment --remove-section=.note "$root/usr/games/combat-qerovin"

doc=$root/usr/share/doc/combat-qerovin
mkdir -p "$doc"
cp packaging/copyright "$doc/copyright"
# Where this release's lintian checks the metainfo with AppStream 1.0 (from
# Debian 13 on): an older lintian takes an override of a check it does not
# have for an error.
if lintian-explain-tags appstream-metadata-validation-failed >/dev/null 2>&1; then
  mkdir -p "$root/usr/share/lintian/overrides"
  cp packaging/lintian-overrides "$root/usr/share/lintian/overrides/combat-qerovin"
fi
# A native package: its one changelog is changelog.gz.
gzip -9n <"$build/packaging/changelog" >"$doc/changelog.gz"
gzip -9n "$root/usr/share/man/man6/combat-qerovin.6"

cp packaging/control "$stage/debian/control"
cp "$build/packaging/changelog" "$stage/debian/changelog"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$stage/debian/changelog" -S Timestamp)}

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/games/combat-qerovin"

(
  cd "$stage"
  mkdir -p debian/combat-qerovin/DEBIAN
  dpkg-shlibdeps -Tdebian/substvars debian/combat-qerovin/usr/games/combat-qerovin
  (cd debian/combat-qerovin && find usr -type f | LC_ALL=C sort | xargs -d "\n" md5sum) >debian/combat-qerovin/DEBIAN/md5sums
  dpkg-gencontrol -Tdebian/substvars -Pdebian/combat-qerovin -fdebian/files
)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

version=$(dpkg-parsechangelog -l "$stage/debian/changelog" -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb=dist/combat-qerovin_${version}_${arch}.deb
mkdir -p dist
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
say "wrote $deb ($(du -k "$deb" | cut -f1) KiB); $(dpkg-deb -f "$deb" Depends | sed 's/^/Depends: /')"
