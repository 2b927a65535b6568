#!/usr/bin/env bash
# The developer's quick round: build (scripts/build.sh; arguments go to
# CMake) and run CTest in ./build (or $ZORIVEL_BUILD). No sanitizer build,
# no static analysis: scripts/test.sh runs everything.
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

main() {
  local root jobs
  root=$(project_root)
  jobs=$(jobs)
  # The tests and benchmarks on, whatever scripts/run.sh left configured.
  bash "$root/scripts/build.sh" -DZORIVEL_TESTS=ON -DZORIVEL_BENCH=ON "$@"
  ctest --test-dir "${ZORIVEL_BUILD:-$root/build}" --output-on-failure -j "$jobs"
}

main "$@"
