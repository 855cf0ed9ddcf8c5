#!/usr/bin/env bash
# find_mirror (scripts/common.sh) on apt sources of both forms, deb822 and
# one-line, with and without options: it gives the release's own mirror,
# never a security or third-party archive, nor an entry switched off.
set -euo pipefail
cd "$(dirname "$0")/.."
tag=find_mirror_test
. scripts/common.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The source files the cases choose from, by their path under /etc/apt.
pool=$work/pool
mkdir -p "$pool/sources.list.d"
debian_key=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$pool/sources.list.d/debian.sources" <<EOF
Types: deb
# a comment inside the entry
URIs: http://mirror.example.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: $debian_key

Types: deb
URIs: http://security.example.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: $debian_key
EOF
# Sorted before debian.sources, as apt reads them.
cat >"$pool/sources.list.d/a-security.sources" <<EOF
Types: deb
URIs: http://security.example.org/debian-security
Suites: bookworm-security trixie-security
Components: main
EOF
cat >"$pool/sources.list.d/a-vendor.sources" <<EOF
Types: deb
URIs: https://vendor.example.com/apt
Suites: bookworm trixie
Components: main
Signed-By: /etc/apt/keyrings/vendor.asc
EOF
cat >"$pool/sources.list.d/a-inline-key.sources" <<EOF
Types: deb
URIs: https://inline.example.com/apt
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGLGKT8BEAC
 -----END PGP PUBLIC KEY BLOCK-----
EOF
cat >"$pool/sources.list.d/a-off.sources" <<EOF
Types: deb
URIs: http://off.example.org/debian
Suites: bookworm
Components: main
Enabled: no
EOF
cat >"$pool/sources.list.d/testing.sources" <<EOF
Types: deb
URIs: http://testing.example.org/debian
Suites: testing
Components: main
EOF
cat >"$pool/sources.list" <<EOF
# deb http://commented.example.org/debian bookworm main
deb http://security.example.org/debian-security bookworm-security main
deb http://plain.example.org/debian bookworm main
EOF
cat >"$pool/signed.list" <<EOF
deb [signed-by=$debian_key] http://signed.example.org/debian bookworm main
EOF
cat >"$pool/options.list" <<EOF
deb [arch=amd64 signed-by=$debian_key] http://options.example.org/debian bookworm main contrib
EOF
cat >"$pool/spaced.list" <<EOF
deb [ arch=amd64,arm64 ] http://spaced.example.org/debian trixie main
EOF
cat >"$pool/vendor.list" <<EOF
deb [arch=amd64 signed-by=/usr/share/keyrings/vendor.gpg] https://vendor.example.com/apt bookworm main
deb-src [signed-by=/usr/share/keyrings/vendor.gpg] https://vendor.example.com/apt trixie main
EOF

# name | code name | the files, as pool path=path under /etc/apt | mirror
cases=(
  "deb822, past security, a vendor, an inline key and an entry off|bookworm|sources.list.d/a-security.sources sources.list.d/a-vendor.sources sources.list.d/a-inline-key.sources sources.list.d/a-off.sources sources.list.d/debian.sources|http://mirror.example.org/debian"
  "deb822 before one-line|bookworm|sources.list.d/debian.sources sources.list|http://mirror.example.org/debian"
  "one-line, past a comment and security|bookworm|sources.list|http://plain.example.org/debian"
  "one-line signed by Debian's keyring|bookworm|sources.list.d/a-vendor.sources signed.list=sources.list.d/signed.list|http://signed.example.org/debian"
  "one-line with two options|bookworm|vendor.list=sources.list.d/a.list options.list=sources.list.d/b.list|http://options.example.org/debian"
  "one-line, options spaced inside the brackets|trixie|vendor.list=sources.list.d/a.list spaced.list=sources.list.d/b.list|http://spaced.example.org/debian"
  "a testing system, by the suite's name|forky|sources.list.d/a-vendor.sources sources.list.d/testing.sources|http://testing.example.org/debian"
  "only a vendor, security and an entry off|bookworm|sources.list.d/a-vendor.sources sources.list.d/a-security.sources sources.list.d/a-off.sources vendor.list=sources.list.d/vendor.list|"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name codename files want <<<"$row"
  apt_etc=$work/etc
  os_release=$work/os-release
  rm -rf "$apt_etc"
  mkdir -p "$apt_etc/sources.list.d"
  for file in $files; do
    cp "$pool/${file%%=*}" "$apt_etc/${file#*=}"
  done
  printf 'ID=debian\nVERSION_CODENAME=%s\n' "$codename" >"$os_release"
  got=$(find_mirror)
  [ "$got" = "$want" ] || fail "$name: find_mirror gave '$got', expected '$want'"
  echo "ok: $name: ${want:-none}"
done
