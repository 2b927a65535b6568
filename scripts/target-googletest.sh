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

main() {
  check_settings
  [[ $# -eq 1 ]] || die "usage: target-googletest.sh TARGET"
  local triple cache prefix version key work jobs toolchain
  triple=$(target_triple "$1")
  if ! family harness "$triple"; then
    echo
    return
  fi
  cache=$(cache_dir)
  prefix=$(target_cache "$triple")/googletest
  toolchain=$(target_toolchain "$triple")
  need "$triple-g++"
  version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null) ||
    die "Debian's googletest sources are missing (apt-get install googletest)"
  key="googletest $version $triple $("$triple-g++" -dumpversion)"
  if ready "$prefix" "$key"; then
    printf '%s\n' "$prefix"
    return
  fi
  lock_cache "$cache"
  if ! ready "$prefix" "$key"; then
    discard "$prefix" "$key"
    say "building GoogleTest $version for $triple into $prefix"
    work=$(workdir "$cache")
    remove_at_exit "$work"
    jobs=$(jobs)
    run "$work/configure.log" "configuring GoogleTest for $triple" \
      cmake -S "$gtest_src" -B "$work/build" --toolchain "$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
    run "$work/make.log" "building GoogleTest for $triple" cmake --build "$work/build" -j "$jobs"
    run "$work/install.log" "installing GoogleTest into $work/stage" \
      env DESTDIR="$work/stage" cmake --install "$work/build"
    commit "$work/stage$prefix" "$prefix" "$key"
  fi
  printf '%s\n' "$prefix"
}

main "$@"
