#!/usr/bin/env bash
# Everything the module needs, from nothing: the Debian packages
# (scripts/deps.sh), a GnuCOBOL prefix (scripts/gnucobol.sh), then the CMake
# build in ./build (or $ZORIVEL_BUILD); arguments go to CMake.
# ZORIVEL_JOBS: the build's parallel jobs (default: nproc).
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

main() {
  local root build jobs folder prefix
  root=$(project_root)
  build=${ZORIVEL_BUILD:-$root/build}
  jobs=$(jobs)
  # CMake takes a list's separator in a folder's path as two folders.
  for folder in "$root" "$build"; do
    [[ $folder != *';'* ]] || die "the folder '$folder' has a ';', which CMake cannot take in a path; use another folder"
  done
  bash "$root/scripts/deps.sh"
  prefix=$(bash "$root/scripts/gnucobol.sh" | tail -n 1)
  cmake -S "$root" -B "$build" -DZORIVEL_COB_PREFIX="$prefix" "$@" >&2
  cmake --build "$build" -j "$jobs" >&2
}

main "$@"
