#!/usr/bin/env bash
# Provides GoogleTest for a cross target whose family runs the native
# harness, and prints its prefix on the last line of standard output (an
# empty line for a target without the harness):
#
#   bash scripts/target-googletest.sh TARGET
#
# Debian's googletest sources (/usr/src/googletest) built with the target's
# toolchain file, once per target and GoogleTest version, into
# <cache>/<target>/googletest under the cache's lock, in a build.* folder,
# and renamed into place when complete (scripts/lib.sh).
#
# Settings (environment): ZORIVEL_CACHE, ZORIVEL_JOBS, ZORIVEL_LOCK_TIMEOUT
# (scripts/lib.sh).
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

readonly gtest_src=/usr/src/googletest

# make_googletest TRIPLE PREFIX WORK: GoogleTest for TRIPLE staged in
# WORK; prints the staged prefix.
make_googletest() {
  local triple=$1 prefix=$2 work=$3 jobs
  jobs=$(build_jobs)
  say "building GoogleTest for $triple into $prefix"
  run "$work/configure.log" "configuring GoogleTest for $triple" \
    cmake -S "$gtest_src" -B "$work/build" --toolchain "$(target_toolchain "$triple")" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  run "$work/make.log" "building GoogleTest for $triple" cmake --build "$work/build" -j "$jobs"
  run "$work/install.log" "installing GoogleTest into $work/stage" \
    env DESTDIR="$work/stage" cmake --install "$work/build"
  printf '%s\n' "$work/stage$prefix"
}

main() {
  check_settings
  [[ $# -eq 1 ]] || die "usage: target-googletest.sh TARGET"
  local triple prefix version cache
  triple=$(target_triple "$1")
  if ! family harness "$triple"; then
    echo
    return
  fi
  cache=$(cache_dir)
  prefix=$(target_cache "$triple")/googletest
  need "$triple-g++"
  version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null) ||
    die "Debian's googletest sources are missing (apt-get install googletest)"
  provide "$cache" "$prefix" "googletest $version $triple $("$triple-g++" -dumpversion)" "" \
    make_googletest "$triple" "$prefix"
}

main "$@"
