#!/usr/bin/env bash
# Yields a GnuCOBOL prefix of the supported range (cmake/gnucobol-range.txt:
# libcob, libcob.h, cobc, cob-config) and prints it on the last line of
# standard output.
#
#   1. A system GnuCOBOL of that range (cob-config on PATH reports, say,
#      3.2 or 3.3-dev.0) is used as it is.
#   2. Otherwise the pinned GnuCOBOL (scripts/lib.sh: Debian 13's gnucobol3
#      source tarball) is fetched through a private apt configuration (the
#      system's apt sources are never touched and no Debian 13 binary is
#      installed), checked against its sha256, and built into a prefix under
#      the cache folder, once per machine.
#
#   gnucobol.sh --multiarch   builds the same in Debian's layout instead
#                             (libcob under lib/<multiarch>), never a system one
#
# The build runs under the cache's lock and is renamed into place when it is
# complete (scripts/lib.sh): concurrent runs wait for each other, and a run
# that is killed leaves nothing that a later run uses.
#
# Settings (environment): ZORIVEL_CACHE, ZORIVEL_MIRROR, ZORIVEL_JOBS,
# ZORIVEL_LOCK_TIMEOUT (see scripts/lib.sh); ZORIVEL_IGNORE_SYSTEM_GNUCOBOL=1
# skips step 1 (the provisioning tests, which must reach step 2 whatever the
# machine has installed).
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

# usable_prefix COB-CONFIG: prints its prefix when it is of the supported range.
usable_prefix() {
  local version
  version=$("$1" --version 2>/dev/null) || return 1
  cob_supported "$version" || return 1
  "$1" --prefix
}

# system_cob_config: prints the system's cob-config, unless
# ZORIVEL_IGNORE_SYSTEM_GNUCOBOL=1 hides it.
system_cob_config() {
  [[ ${ZORIVEL_IGNORE_SYSTEM_GNUCOBOL:-} != 1 ]] && command -v cob-config
}

# make_cob CACHE PREFIX CONFIG MULTIARCH CFLAGS CPPFLAGS LDFLAGS WORK: the
# pinned GnuCOBOL for PREFIX (in Debian's layout for MULTIARCH) staged in
# WORK; prints the staged prefix. CONFIG is the system's cob-config, which
# is of no supported version.
make_cob() {
  local cache=$1 prefix=$2 config=$3 multiarch=$4 work=$8 source
  [[ -z $config || -n $multiarch ]] ||
    say "the system GnuCOBOL $("$config" --version 2>/dev/null || echo '?') is not of the supported range ($(cob_range min) up to below $(cob_range below)); building $cob_version"
  need tar make cc flock sha256sum apt-get
  if [[ ! -e /usr/include/gmp.h && ! -e /usr/include/$(gcc -dumpmachine 2>/dev/null)/gmp.h ]]; then
    say "libgmp-dev is missing; installing it"
    apt_run "libgmp-dev could not be installed" "" install -y --no-install-recommends libgmp-dev
  fi
  source=$(fetch_cob_source "$cache")
  say "building GnuCOBOL $cob_version into $prefix (about a minute)"
  autotools_build "$work" "$prefix" "$source" ${multiarch:+--libdir="$prefix/lib/$multiarch"} \
    "${cob_configure[@]}" CFLAGS="$5" CPPFLAGS="$6" LDFLAGS="$7"
  usable_prefix "$work/stage$prefix/bin/cob-config" >/dev/null ||
    die "the built GnuCOBOL does not report a version of the supported range"
  printf '%s\n' "$work/stage$prefix"
}

main() {
  check_settings
  local multiarch='' config='' cache prefix key cflags cppflags ldflags
  case $# in
    0) ;;
    1) [[ $1 == --multiarch ]] || die "usage: gnucobol.sh [--multiarch]"
       multiarch=$(gcc -dumpmachine) ;;
    *) die "usage: gnucobol.sh [--multiarch]" ;;
  esac
  if [[ -z $multiarch ]] && config=$(system_cob_config) && prefix=$(usable_prefix "$config"); then
    say "using the system GnuCOBOL $("$config" --version) in $prefix"
    printf '%s\n' "$prefix"
    return
  fi

  debian_buildflags host cflags cppflags ldflags
  key="$cob_sha256 $(cob_flags_key "$cflags" "$cppflags" "$ldflags")"
  cache=$(cache_dir)
  prefix=$(cob_prefix "$cache")
  if [[ -n $multiarch ]]; then
    prefix+=-multiarch
    key+=" libdir=lib/$multiarch"
  fi
  provide "$cache" "$prefix" "$key" cob_check \
    make_cob "$cache" "$prefix" "$config" "$multiarch" "$cflags" "$cppflags" "$ldflags"
}

main "$@"
