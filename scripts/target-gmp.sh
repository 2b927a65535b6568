#!/usr/bin/env bash
# Provides GMP for a cross target and prints its prefix on the last line of
# standard output:
#
#   bash scripts/target-gmp.sh TARGET
#
# Debian 12's gmp source package (the source the system's libgmp10 is built
# from) with its patches, built once per target with the target's compilers
# into <cache>/<target>/gmp under the cache's lock, in a build.* folder,
# and renamed into place when complete (scripts/lib.sh). The target's
# compilers must be installed (scripts/target-gnucobol.sh installs them).
#
# Settings (environment): ZORIVEL_CACHE, ZORIVEL_MIRROR, ZORIVEL_JOBS,
# ZORIVEL_LOCK_TIMEOUT (scripts/lib.sh).
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

readonly gmp_suite=bookworm
readonly gmp_tarball=gmp_6.2.1+dfsg1.orig.tar.xz
readonly gmp_sha256=471b9e463e04362a0124f215afc5f0a4b99caedeeb62634c61bbc12988efa64c
readonly gmp_debian_tarball=gmp_6.2.1+dfsg1-1.1.debian.tar.xz
readonly gmp_debian_sha256=4e3e324d72fe688e409c716d33b35aa8657f6016cc1aabd5d9c7ec137412e5ef
readonly gmp_folder=gmp-6.2.1

# gmp_tree CACHE WORK: Debian 12's gmp as Debian builds it, the upstream
# tarball with the package's patches, packed again as WORK/gmp.tar.
gmp_tree() {
  local src=$1/apt/src work=$2
  run "$work/unpack.log" "unpacking Debian's gmp into $work" \
    tar -xf "$src/$gmp_tarball" -C "$work"
  run "$work/unpack.log" "unpacking Debian's gmp packaging into $work/$gmp_folder" \
    tar -xf "$src/$gmp_debian_tarball" -C "$work/$gmp_folder"
  run "$work/patch.log" "applying the patches of Debian's gmp" patch_gmp "$work/$gmp_folder"
  run "$work/pack.log" "packing the patched gmp" tar -cf "$work/gmp.tar" -C "$work" "$gmp_folder"
  rm -rf -- "${work:?}/$gmp_folder"
}

# patch_gmp FOLDER: the patches of debian/patches/series, in order.
patch_gmp() (
  local patch
  cd -- "$1" || return
  while read -r patch; do
    [[ -z $patch ]] || patch -p1 -s <"debian/patches/$patch" || return
  done <debian/patches/series || return
  # The doc folder is not in the Debian tarball, and the patch
  # Exclude-doc-Makefile takes it out of configure.ac and Makefile.am; the
  # same here in the files generated from them, which are not regenerated.
  sed -i 's| doc/Makefile||' configure && sed -i 's/^\(SUBDIRS = .*\) doc$/\1/' Makefile.in
)

main() {
  check_settings
  [[ $# -eq 1 ]] || die "usage: target-gmp.sh TARGET"
  local triple cache prefix key work
  local -a assignments
  triple=$(target_triple "$1")
  cache=$(cache_dir)
  prefix=$(target_cache "$triple")/gmp
  need "$triple-gcc"
  mapfile -t assignments < <(family gmp_configure "$triple")
  key="$gmp_sha256 $gmp_debian_sha256 $triple $("$triple-gcc" -dumpversion) ${assignments[*]}"
  if ready "$prefix" "$key"; then
    printf '%s\n' "$prefix"
    return
  fi
  lock_cache "$cache"
  if ! ready "$prefix" "$key"; then
    discard "$prefix" "$key"
    fetch_source "$cache" "$gmp_suite" gmp "$gmp_tarball" "$gmp_sha256" "$gmp_debian_tarball" "$gmp_debian_sha256"
    say "building GMP for $triple into $prefix"
    work=$(workdir "$cache")
    remove_at_exit "$work"
    gmp_tree "$cache" "$work"
    # --enable-shared: for Windows GMP builds a static library by default.
    autotools_build "$work" "$prefix" "$work/gmp.tar" --host="$triple" \
      --disable-static --enable-shared --disable-cxx "${assignments[@]}"
    commit "$work/stage$prefix" "$prefix" "$key"
  fi
  printf '%s\n' "$prefix"
}

main "$@"
