#!/usr/bin/env bash
# The main job, from nothing: builds the module and the inspector
# (scripts/build.sh, with only the packages that needs: the tests and
# benchmarks are left out of the configuration, scripts/test.sh and
# scripts/check.sh put them back), then calls ZORIVEL through the runtime
# with zorivel-inspect and shows the loaded COMMONMEMORY area as a table.
# Extra arguments go to the inspector (see: bash scripts/run.sh --help).
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

main() {
  local root build arg
  root=$(project_root)
  build=${ZORIVEL_BUILD:-$root/build}
  ZORIVEL_DEPS=run bash "$root/scripts/build.sh" -DZORIVEL_TESTS=OFF -DZORIVEL_BENCH=OFF
  # The module the build just made, whatever COB_LIBRARY_PATH says; an image
  # (--image) needs no module.
  local -a module=(--module-dir "$build")
  for arg; do
    [[ $arg != --image && $arg != --image=* ]] || module=()
  done
  exec "$build/tools/zorivel-inspect" "${module[@]}" "$@"
}

main "$@"
