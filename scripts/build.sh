#!/usr/bin/env bash
# Everything the module needs, from nothing: the Debian packages, the
# GnuCOBOL 3.2 prefix, then the CMake build in ./build (or $ZORIVEL_BUILD).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORIVEL_BUILD:-$root/build}

bash "$root/scripts/deps.sh"
prefix=$(bash "$root/scripts/gnucobol.sh" | tail -n 1)
cmake -S "$root" -B "$build" -DZORIVEL_COB_PREFIX="$prefix" "$@" >&2
cmake --build "$build" -j "$(nproc)" >&2
