#!/usr/bin/env bash
# The whole test suite, from nothing: the runtimes of the runtime tests
# (scripts/runtimes.sh), build (scripts/build.sh) with warnings as errors,
# then CTest; then the native tests and the bounded soak once more in a
# second build folder with AddressSanitizer and UndefinedBehaviorSanitizer
# ($ZORIVEL_BUILD-sanitize); then the static analysis (scripts/analyze.sh).
# ZORIVEL_JOBS: the parallel jobs of the builds and of CTest.
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

main() {
  local root build jobs args prefix
  local -a runtimes
  root=$(project_root)
  build=${ZORIVEL_BUILD:-$root/build}
  jobs=$(jobs)
  # The other GnuCOBOL runtimes of the runtime tests, provided before the
  # configuration so that CTest fetches and builds none of them.
  bash "$root/scripts/deps.sh" --test
  args=$(bash "$root/scripts/runtimes.sh" --cmake-args)
  mapfile -t runtimes <<<"$args"
  bash "$root/scripts/build.sh" -DZORIVEL_TESTS=ON -DZORIVEL_BENCH=ON -DZORIVEL_WERROR=ON "${runtimes[@]}"
  ctest --test-dir "$build" --output-on-failure -j "$jobs"

  prefix=$(bash "$root/scripts/gnucobol.sh" | tail -n 1)
  cmake -S "$root" -B "$build-sanitize" -DZORIVEL_COB_PREFIX="$prefix" -DZORIVEL_SANITIZE=ON -DZORIVEL_WERROR=ON >&2
  cmake --build "$build-sanitize" -j "$jobs" >&2
  ctest --test-dir "$build-sanitize" --output-on-failure -j "$jobs" -L 'native|soak'

  ZORIVEL_BUILD=$build bash "$root/scripts/analyze.sh"
}

main "$@"
