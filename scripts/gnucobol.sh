#!/usr/bin/env bash
# Yields a GnuCOBOL prefix of the 3.x line from 3.2 on (libcob, libcob.h,
# cobc, cob-config) and prints it on the last line of standard output.
#
#   1. A system GnuCOBOL of that line (cob-config on PATH reports 3.2 or a
#      later 3.x, such as 3.3-dev.0) is used as it is.
#   2. Otherwise Debian 13's gnucobol3 3.2 source tarball is fetched through a
#      private apt configuration (the system's apt sources are never touched and
#      no Debian 13 binary is installed), checked against a pinned sha256, and
#      built into a prefix under the cache folder, once per machine.
#
#   gnucobol.sh --multiarch   builds the same 3.2 in Debian's layout instead
#                             (libcob under lib/<multiarch>), never a system one
#
# The build runs under the cache's lock and is renamed into place when it is
# complete (scripts/provision.sh): concurrent runs wait for each other, and a
# run that is killed leaves nothing that a later run uses.
#
# Settings (environment): ZORIVEL_CACHE, ZORIVEL_MIRROR, ZORIVEL_JOBS,
# ZORIVEL_LOCK_TIMEOUT (see scripts/provision.sh).
set -euo pipefail
prov_name=gnucobol.sh
# shellcheck source=scripts/provision.sh
source -- "$(dirname -- "$0")/provision.sh"

multiarch=
case ${1:-} in
  '') ;;
  --multiarch) multiarch=$(gcc -dumpmachine) ;;
  *) die "usage: gnucobol.sh [--multiarch]" ;;
esac

# Whether a cob-config version ("3.2.0", "3.3-dev.0", "3.1.2.0", "4.0.0") is
# of the supported line: major 3, minor 2 or more.
supported_version() {
  local major minor
  IFS=.- read -r major minor _ <<<"$1"
  [[ $major =~ ^[0-9]+$ && $minor =~ ^[0-9]+$ ]] && (( major == 3 && minor >= 2 ))
}

usable_prefix() {  # $1: cob-config; prints its prefix when it is of the supported line
  local version
  version=$("$1" --version 2>/dev/null) || return 1
  supported_version "$version" || return 1
  "$1" --prefix
}

if [[ -z $multiarch ]] && command -v cob-config >/dev/null 2>&1; then
  if prefix=$(usable_prefix "$(command -v cob-config)"); then
    say "using the system GnuCOBOL $(cob-config --version) in $prefix"
    echo "$prefix"
    exit 0
  fi
  system_version=$(cob-config --version 2>/dev/null || echo '?')
fi

prov_buildflags host
key="$prov_cob_sha256 $(prov_flags_key)"
if [[ -n $multiarch ]]; then
  prefix=$prov_cache/gnucobol-3.2-multiarch
  key+=" libdir=lib/$multiarch"
else
  prefix=$prov_cache/gnucobol-3.2
fi
if prov_usable "$prefix" "$key"; then
  echo "$prefix"
  exit 0
fi

prov_lock
if prov_usable "$prefix" "$key"; then  # another run built it while this one waited
  echo "$prefix"
  exit 0
fi
prov_discard "$prefix" "$key" "$prefix"

[[ -n ${system_version:-} ]] &&
  say "the system GnuCOBOL $system_version is not of the 3.x line from 3.2 on; building 3.2"
for tool in apt-get sha256sum tar make cc flock dpkg-buildflags; do
  command -v "$tool" >/dev/null 2>&1 ||
    die "'$tool' is missing; install GnuCOBOL 3.2, or the build tools (apt-get install build-essential dpkg-dev xz-utils util-linux)"
done
if [[ ! -e /usr/include/gmp.h && ! -e /usr/include/$(gcc -dumpmachine 2>/dev/null)/gmp.h ]]; then
  say "libgmp-dev is missing; installing it"
  prov_apt "libgmp-dev could not be installed" install -y --no-install-recommends libgmp-dev
fi

prov_fetch_cob_source

say "building GnuCOBOL 3.2 into $prefix (about a minute)"
prov_build "$prefix" "$prov_cob_source" ${multiarch:+--libdir="$prefix/lib/$multiarch"} \
  "${prov_cob_configure[@]}" CFLAGS="$prov_cflags" CPPFLAGS="$prov_cppflags" LDFLAGS="$prov_ldflags"
usable_prefix "$prov_staged/bin/cob-config" >/dev/null ||
  die "the built GnuCOBOL does not report a version of the 3.x line from 3.2 on"
prov_commit_checked "$prov_staged" "$prefix" "$key"
echo "$prefix"
