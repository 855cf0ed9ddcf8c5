#!/usr/bin/env bash
# Builds the Debian package of Combat Qerovin, from debian/, with
# dpkg-buildpackage:
#   dist/combat-qerovin_VERSION_ARCH.deb
# It sets up the machine as the other scripts do, then builds from a copy of
# the clone's files in build-package/source/, since dpkg-buildpackage
# writes its results beside the folder it builds and leaves its work in it.
# Where Debian's libraylib-dev is installed (testing) the game is built on
# it; elsewhere (Debian 12 and 13) with the build profile
# pkg.combat-qerovin.local-raylib, on the raylib setup built (or one
# installed by hand).
set -euo pipefail
cd "$(dirname "$0")/.."
tag=package
. scripts/common.sh
bash scripts/setup.sh

version=$(dpkg-parsechangelog -S Version)
source_dir=build-package/source/combat-qerovin-$version

profile=$(package_build_profile)
if [ -z "$profile" ]; then
  say "building on Debian's raylib $(dpkg-query -W -f='${Version}' libraylib-dev)"
else
  say "building on raylib $(pkg-config --modversion raylib 2>/dev/null \
    || sed 's/,.*//; s/^raylib //' "$(setup_prefix)/.raylib-ready"), not Debian's (profile $profile)"
fi

rm -rf build-package/source
mkdir -p "$source_dir"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # What the clone holds, committed or not, but nothing it ignores.
  while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
  done < <(git ls-files -z --cached --others --exclude-standard) | xargs -0 cp --parents -t "$source_dir"
else
  tar -c --exclude='./build*' --exclude=./dist . | tar -x -C "$source_dir"
fi

say "dpkg-buildpackage in $source_dir"
(cd "$source_dir" && dpkg-buildpackage -us -uc -b ${profile:+"--build-profiles=$profile"}) >build-package/dpkg-buildpackage.log 2>&1 \
  || { tail -n 60 build-package/dpkg-buildpackage.log >&2; fail "dpkg-buildpackage failed (build-package/dpkg-buildpackage.log)"; }

deb=combat-qerovin_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).deb
mkdir -p dist
cp "build-package/source/$deb" "dist/$deb"
say "wrote dist/$deb ($(du -k "dist/$deb" | cut -f1) KiB); Depends: $(dpkg-deb -f "dist/$deb" Depends)"
