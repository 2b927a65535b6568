#!/usr/bin/env bash
# Provides a cross target's toolchain and its GnuCOBOL (libcob and cobc),
# and prints the GnuCOBOL prefix on the last line of standard output:
#
#   bash scripts/target-gnucobol.sh TARGET
#
#   1. Installs what is missing, by package name (scripts/deps.sh): the
#      toolchain file's "# packages:" (no binfmt registration; a foreign
#      dpkg architecture only for a package that names one, wine32:i386),
#      and m4 for GMP's configure.
#   2. GMP (scripts/target-gmp.sh).
#   3. The pinned GnuCOBOL tarball (scripts/lib.sh) built with the target's
#      compilers and its family's flags, once per target, into
#      <cache>/<target>/gnucobol-<version> under the cache's lock, in a
#      build.* folder, and renamed into place when complete.
#
# Settings (environment): ZORIVEL_CACHE, ZORIVEL_MIRROR, ZORIVEL_JOBS,
# ZORIVEL_LOCK_TIMEOUT (scripts/lib.sh).
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

# make_cob CACHE TRIPLE PREFIX GMP CFLAGS CPPFLAGS LDFLAGS WORK: the pinned
# GnuCOBOL for TRIPLE staged in WORK; prints the staged prefix. cobc calls
# the target's compiler with these flags when it compiles.
make_cob() {
  local cache=$1 triple=$2 prefix=$3 gmp=$4 work=$8 source src
  local -a configure
  mapfile -t configure < <(family cob_configure "$triple")
  source=$(fetch_cob_source "$cache")
  say "building libcob and cobc $cob_version for $triple into $prefix"
  src=$(autotools_configure "$work" "$prefix" "$source" --host="$triple" "${cob_configure[@]}" "${configure[@]}" \
    CC="$(family cc "$triple")" CFLAGS="$5" CPPFLAGS="$6" LDFLAGS="$7")
  family cob_configured "$triple" "$src" "$gmp"
  autotools_install "$work" "$src"
  family cob_staged "$triple" "$work/stage$prefix" "$gmp"
  printf '%s\n' "$work/stage$prefix"
}

main() {
  check_settings
  [[ $# -eq 1 ]] || die "usage: target-gnucobol.sh TARGET"
  local triple scripts gmp prefix cflags cppflags ldflags configure family recipe
  local -a packages
  triple=$(target_triple "$1")
  scripts=$(project_root)/scripts
  read -r -a packages <<<"$(target_field "$triple" packages)"
  (( ${#packages[@]} )) || die "$(target_toolchain "$triple") has no '# packages:' line"
  bash "$scripts/deps.sh" "${packages[@]}" m4
  gmp=$(bash "$scripts/target-gmp.sh" "$triple" | tail -n 1)
  prefix=$(cob_prefix "$(target_cache "$triple")")
  family cob_flags "$triple" "$gmp" cflags cppflags ldflags
  configure=$(family cob_configure "$triple")
  # GMP's stamp names the target's compiler: a new one builds both again.
  family=$(target_family "$triple")
  recipe=$(recipe_key make_cob autotools_configure release_epoch autotools_install shipped_config \
    gmp_by_relative_name "${family}_cob_configured" "${family}_cob_staged")
  provide "$(cache_dir)" "$prefix" \
    "$cob_sha256 $(cob_flags_key "$cflags" "$cppflags" "$ldflags")${configure:+ ${configure//$'\n'/ }} $recipe $(<"$gmp/.complete")" "" \
    make_cob "$(cache_dir)" "$triple" "$prefix" "$gmp" "$cflags" "$cppflags" "$ldflags"
}

main "$@"
