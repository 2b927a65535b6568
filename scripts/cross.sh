#!/usr/bin/env bash
# Builds ZORIVEL for another host and runs the suite there, under qemu-user
# or wine:
#
#   bash scripts/cross.sh s390x                # IBM Z, big-endian
#   bash scripts/cross.sh aarch64              # 64-bit arm
#   bash scripts/cross.sh x86_64-w64-mingw32   # Windows x86_64, under wine
#   bash scripts/cross.sh --build-only TARGET  # what is shipped, no suite
#
# A target is any cmake/toolchains/<triple>.cmake (a Linux one also by its
# architecture alone); scripts/lib.sh says what the file's header names and
# holds what differs between the families of targets.
#
#   1. The target's toolchain and GnuCOBOL (scripts/target-gnucobol.sh,
#      which provides GMP with scripts/target-gmp.sh) and, for a target that
#      runs the native harness, GoogleTest (scripts/target-googletest.sh):
#      each once per target, cached under <cache>/<target>.
#   2. The emulator's session: none for qemu-user; for Windows the wine
#      prefix (scripts/wine-prefix.sh) and one wineserver for the whole
#      run, stopped when the script ends, however it ends.
#   3. Configures build-<target>/ with the toolchain file, builds it and runs
#      CTest there, every target program under the emulator. The host build
#      (./build, made when missing) provides the host's side of the
#      byte-for-byte comparison. For Windows the build makes the archive a
#      Windows shop installs (cmake/WindowsArchive.cmake). --build-only
#      builds without the tests (BUILD_TESTING off), so with no host build
#      and no run of the suite: the archive of another build folder, to
#      compare (tests/provisioning/two_clones.py).
#
# Exit status 0 only when everything passed. Settings (environment):
# ZORIVEL_CACHE, ZORIVEL_MIRROR, ZORIVEL_JOBS, ZORIVEL_LOCK_TIMEOUT (see
# scripts/lib.sh), ZORIVEL_BUILD (the host build, default ./build).
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

# host_build ROOT FOLDER: the host's side of the comparison, its inspector
# and expected image, in FOLDER.
host_build() {
  local root=$1 folder=$2 jobs
  jobs=$(build_jobs)
  if [[ -f $folder/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$folder" >&2
  else
    ZORIVEL_BUILD=$folder bash "$root/scripts/build.sh"
  fi
  cmake --build "$folder" -j "$jobs" --target zorivel-inspect zorivel_expected_image >&2
}

# json_root FOLDER: Debian's nlohmann-json3-dev is headers and a CMake
# package, the same for every architecture. The target's package search
# sees only the target's roots, so it gets a copy of them as a root of its
# own in FOLDER; pointing it at the host's /usr would put the host's
# /usr/include before the target's headers.
json_root() {
  rm -rf -- "$1"
  mkdir -p -- "$1/include" "$1/share/cmake"
  cp -a /usr/include/nlohmann "$1/include/"
  cp -a /usr/share/cmake/nlohmann_json "$1/share/cmake/"
}

main() {
  check_settings
  local tests=ON
  if [[ ${1:-} == --build-only ]]; then tests=OFF; shift; fi
  [[ $# -eq 1 ]] || die "usage: cross.sh [--build-only] TARGET, TARGET one of: $(targets | tr '\n' ' ')"
  local triple root build host jobs cob gtest epoch
  local -a session options
  triple=$(target_triple "$1")
  root=$(project_root)
  build=$root/build-$(target_name "$triple")
  host=${ZORIVEL_BUILD:-$root/build}
  jobs=$(build_jobs)
  cob=$(bash "$root/scripts/target-gnucobol.sh" "$triple" | tail -n 1)
  if [[ $tests == ON ]]; then
    gtest=$(bash "$root/scripts/target-googletest.sh" "$triple" | tail -n 1)
    host_build "$root" "$host"
  fi
  json_root "$build/nlohmann-json"

  # shellcheck disable=SC2064 # the triple, fixed now
  trap "family session_end $(printf %q "$triple")" EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  family session_start "$triple"
  mapfile -t session < <(family session_env "$triple")
  mapfile -t options < <(family ctest_options "$triple")
  # The archive of a Windows build is shipped: dated as the last commit.
  epoch=$(source_date_epoch "$root")
  [[ -z $epoch ]] || session+=("SOURCE_DATE_EPOCH=$epoch")
  say "the session for $triple is ready"
  # Without the session's lock descriptor: nothing the suite starts keeps it.
  env "${session[@]}" cmake -S "$root" -B "$build" --toolchain "$(target_toolchain "$triple")" \
    -DZORIVEL_COB_PREFIX="$cob" -DCMAKE_FIND_ROOT_PATH="${gtest:+$gtest;}$build/nlohmann-json" \
    -DZORIVEL_HOST_BUILD="$host" -DZORIVEL_BENCH=OFF -DZORIVEL_WERROR=ON -DBUILD_TESTING="$tests" >&2 8>&-
  env "${session[@]}" cmake --build "$build" -j "$jobs" >&2 8>&-
  [[ $tests == OFF ]] ||
    env "${session[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs" "${options[@]}" 8>&-
  local archive
  for archive in "$build"/ZORIVEL-*-windows-*.zip; do
    [[ ! -e $archive ]] || say "the Windows archive: $archive"
  done
}

main "$@"
