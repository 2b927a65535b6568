#!/usr/bin/env bash
# The whole test suite, from nothing: build (scripts/build.sh), then CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORIVEL_BUILD:-$root/build}

bash "$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
