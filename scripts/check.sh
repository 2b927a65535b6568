#!/usr/bin/env bash
# The developer's quick round: build (scripts/build.sh; arguments go to
# CMake) and run CTest in ./build (or $ZORIVEL_BUILD). No sanitizer build,
# no static analysis: scripts/test.sh runs everything.
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
build=${ZORIVEL_BUILD:-$root/build}

bash "$root/scripts/build.sh" "$@"
ctest --test-dir "$build" --output-on-failure -j "${ZORIVEL_JOBS:-$(nproc)}"
