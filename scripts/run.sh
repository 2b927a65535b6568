#!/usr/bin/env bash
# The main job, from nothing: builds everything (scripts/build.sh), then
# calls ZORIVEL through the runtime with zorivel-inspect and shows the
# loaded COMMONMEMORY area as a table. Extra arguments go to the inspector
# (see: bash scripts/run.sh --help).
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
build=${ZORIVEL_BUILD:-$root/build}

bash "$root/scripts/build.sh"
# The module the build just made, whatever COB_LIBRARY_PATH says; an image
# (--image) needs no module.
module=(--module-dir "$build")
for arg in "$@"; do
  [[ $arg == --image || $arg == --image=* ]] && module=()
done
exec "$build/tools/zorivel-inspect" "${module[@]}" "$@"
