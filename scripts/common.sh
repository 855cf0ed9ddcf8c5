# shellcheck shell=bash
# Shell functions the setup and test scripts share. Sourced, not run; the
# sourcing script sets `tag`, the name its messages begin with.
: "${tag:?is set by the script that sources common.sh}"

say() { printf '%s: %s\n' "$tag" "$*"; }
fail() { printf '%s: error: %s\n' "$tag" "$*" >&2; exit 1; }

# Stops at once, before any long work, when WHAT needs root rights that this
# user cannot have: neither root, nor allowed by sudo (which may ask for the
# password here, once, rather than in the middle of the work).
need_root() { # what
  [ "$(id -u)" -eq 0 ] && return 0
  if command -v sudo >/dev/null 2>&1 && sudo -v; then
    return 0
  fi
  fail "$1 needs root rights: run it as root, or as a user who may use sudo"
}

# Runs a command as root: directly when root already, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The mirror this machine already uses for Debian itself: the first source
# of its release's own suite (not -security, not a third-party archive, nor
# one switched off), from deb822 .sources files first, then from one-line
# .list files. An entry signed by a key other than Debian's archive keys is
# another archive's, whatever suite it names. A testing or unstable system
# may name its suite by that name rather than by its release's code name.
# apt_etc and os_release let the tests point it at files of their own.
find_mirror() {
  local codename suite uri
  # shellcheck source=/dev/null
  codename=$(. "${os_release:-/etc/os-release}" && echo "${VERSION_CODENAME:-bookworm}")
  for suite in "$codename" testing unstable sid; do
    uri=$(mirror_of_suite "$suite")
    [ -z "$uri" ] || { echo "$uri"; return; }
  done
}
mirror_of_suite() { # suite
  local f uri etc=${apt_etc:-/etc/apt} debian_key='(^|/)debian-archive-[^/]*$'
  for f in "$etc"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk -v want="$1" -v debian_key="$debian_key" '
      function check() { if (uris != "" && has_suite && !other_key && !off) { print uris; found = 1; exit } }
      /^[ \t]*$/ { check(); uris = ""; has_suite = 0; other_key = 0; off = 0; next }
      tolower($1) == "uris:"   { uris = $2 }
      tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == want) has_suite = 1 }
      tolower($1) == "signed-by:" { other_key = $2 !~ debian_key }
      tolower($1) == "enabled:" { off = tolower($2) == "no" }
      END { if (!found) check() }' "$f")
    [ -z "$uri" ] || { echo "$uri"; return; }
  done
  for f in "$etc"/sources.list "$etc"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uri=$(awk -v want="$1" -v debian_key="$debian_key" '
      $1 == "deb" || $1 == "deb-src" {
        i = 2; options = ""
        if ($2 ~ /^\[/) { for (; i <= NF; i++) { options = options " " $i; if ($i ~ /\]$/) break } i++ }
        gsub(/[][]/, " ", options)
        other_key = 0
        n = split(options, option, /[ \t]+/)
        for (k = 1; k <= n; k++) if (option[k] ~ /^signed-by=/) other_key = substr(option[k], 11) !~ debian_key
        if (!other_key && $(i + 1) == want) { print $i; exit } }' "$f")
    [ -z "$uri" ] || { echo "$uri"; return; }
  done
}

# apt-get as root, waiting for the package system's locks as a person
# would: unattended-upgrades and PackageKit hold them for minutes after a
# boot. apt waits for dpkg's lock itself when told (DPkg::Lock::Timeout),
# but from apt 3 on says nothing of it off a terminal: a look at the lock
# first says who holds it. `update` does not wait for the package lists'
# lock, so it is tried again every 5 s, with a word each time. Ten minutes
# at most.
apt_lock_wait_s=600
apt_get() {
  local deadline=$((SECONDS + apt_lock_wait_s)) log status options=() words=() i
  # The -o settings given (the look at the lock takes them too), and the rest.
  for ((i = 1; i <= $#; i++)); do
    if [ "${!i}" = -o ] && [ "$i" -lt $# ]; then
      i=$((i + 1))
      options+=(-o "${!i}")
    else
      words+=("${!i}")
    fi
  done
  log=$(mktemp)
  if [ "${words[0]:-}" != update ] \
      && ! as_root apt-get "${options[@]}" -o DPkg::Lock::Timeout=0 check >"$log" 2>&1 \
      && grep -q 'Could not get lock' "$log"; then
    say "waiting for the package lock, $(grep -o 'held by process.*' "$log" | head -n 1)"
  fi
  while :; do
    { status=0
      as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$apt_lock_wait_s" "$@" \
        || status=$?
      echo "$status" >"$log.status"; } 2>&1 | tee "$log"
    status=$(cat "$log.status")
    if [ "$status" -ne 0 ] && grep -q 'Could not get lock' "$log" && [ "$SECONDS" -lt "$deadline" ]; then
      say "waiting for the package lock, $(grep -o 'held by process.*' "$log" | head -n 1)"
      sleep 5
      continue
    fi
    rm -f "$log" "$log.status"
    return "$status"
  done
}

# Where scripts/setup.sh builds raylib and GLFW, when the system has none.
setup_prefix() { echo "${COMBAT_QEROVIN_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/combat-qerovin/deps}"; }

# The build profile the Debian package is built with: none where Debian's
# libraylib-dev is installed; elsewhere pkg.combat-qerovin.local-raylib,
# which builds on setup's raylib (or one installed by hand).
package_build_profile() {
  dpkg-query -W -f='${Status}' libraylib-dev 2>/dev/null | grep -q 'install ok installed' \
    || echo pkg.combat-qerovin.local-raylib
}
