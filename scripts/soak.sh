#!/usr/bin/env bash
# The long soak of ZORIVEL under valgrind memcheck, with the full counts:
#
#   bash scripts/soak.sh
#
#   1. zorivel_soak: 100,000 normal calls, then 10,000 cancel and re-call
#      cycles (cob_cancel and the record's module_cancel in turn), with the
#      parameter, the return code and all 577 area bytes checked after each
#      call.
#   2. physical_cycles: 1,000 CANCEL and CALL cycles of a COBOL caller with
#      COB_PHYSICAL_CANCEL=1, the library unloaded and loaded each time.
#
# Both run under memcheck as the tests run it (cmake/Cobol.cmake:
# --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite): any
# invalid access, use of uninitialised values or definitely lost block fails
# the run. CTest runs the same programs with small counts (label "soak").
# Takes a few minutes.
#
# Settings (environment): ZORIVEL_BUILD (build folder, default ./build; set
# up by scripts/build.sh when it has no CMake cache yet), ZORIVEL_SOAK_CALLS,
# ZORIVEL_SOAK_CYCLES, ZORIVEL_SOAK_PHYSICAL (the three counts).
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

main() {
  local root build calls=${ZORIVEL_SOAK_CALLS:-100000} cycles=${ZORIVEL_SOAK_CYCLES:-10000}
  local physical=${ZORIVEL_SOAK_PHYSICAL:-1000} jobs prefix
  local -a memcheck
  root=$(project_root)
  build=${ZORIVEL_BUILD:-$root/build}
  jobs=$(jobs)
  [[ -f $build/CMakeCache.txt ]] || bash "$root/scripts/build.sh"
  cmake --build "$build" -j "$jobs" --target ZORIVEL zorivel_soak cobol_physical_cycles >&2
  prefix=$(bash "$root/scripts/gnucobol.sh" 2>/dev/null | tail -n 1)
  # The memcheck command line of the tests (cmake/Cobol.cmake), as the build
  # caches it.
  IFS=';' read -r -a memcheck <<<"$(sed -n 's/^ZORIVEL_MEMCHECK:INTERNAL=//p' "$build/CMakeCache.txt")"
  (( ${#memcheck[@]} )) || die "$build/CMakeCache.txt names no ZORIVEL_MEMCHECK (no valgrind?)"

  say "$calls normal calls and $cycles cancel cycles under memcheck"
  time LD_LIBRARY_PATH=$prefix/lib COB_LIBRARY_PATH=$build \
    "${memcheck[@]}" "$build/tests/reliability/zorivel_soak" "$calls" "$cycles"
  say "$physical physical CANCEL and CALL cycles under memcheck"
  time LD_LIBRARY_PATH=$prefix/lib COB_LIBRARY_PATH=$build COB_PHYSICAL_CANCEL=1 \
    "${memcheck[@]}" "$build/tests/reliability/physical_cycles" "$physical" >/dev/null
  say "passed"
}

main "$@"
