#!/usr/bin/env bash
# Everything the module needs, from nothing: the Debian packages, the
# GnuCOBOL 3.2 prefix, then the CMake build in ./build (or $ZORIVEL_BUILD).
# ZORIVEL_JOBS: the build's parallel jobs (default: nproc).
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
build=${ZORIVEL_BUILD:-$root/build}
jobs=${ZORIVEL_JOBS:-$(nproc)}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "build.sh: ZORIVEL_JOBS must be a number of jobs from 1 on, not '$jobs'" >&2; exit 1; }
# CMake takes a list's separator in a folder's path as two folders.
for folder in "$root" "$build"; do
  [[ $folder != *';'* ]] || { echo "build.sh: the folder '$folder' has a ';', which CMake cannot take in a path; use another folder" >&2; exit 1; }
done

bash "$root/scripts/deps.sh"
prefix=$(bash "$root/scripts/gnucobol.sh" | tail -n 1)
cmake -S "$root" -B "$build" -DZORIVEL_COB_PREFIX="$prefix" "$@" >&2
cmake --build "$build" -j "$jobs" >&2
