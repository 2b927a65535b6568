#!/usr/bin/env bash
# Static analysis of the project's own sources (frame/, area/, load/, tools/,
# tests/, bench/) with clang-tidy (.clang-tidy) and cppcheck
# (.cppcheck-suppressions), both reading the build's compile_commands.json,
# and of its shell scripts (scripts/, bench/, .ci/) with shellcheck. Any
# finding fails the run.
#
#   bash scripts/analyze.sh          # after scripts/build.sh
#
# Settings (environment): ZORIVEL_BUILD (build folder with
# compile_commands.json, default ./build).
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
build=${ZORIVEL_BUILD:-$root/build}
db=$build/compile_commands.json
[[ -f $db ]] || { echo "analyze.sh: no $db; run scripts/build.sh first" >&2; exit 1; }

# The compile commands of the project's own folders, from the build, in a
# compile_commands.json of their own that both tools read.
work=$build/analyze
mkdir -p "$work/cppcheck"
count=$(python3 - "$db" "$root" "$work/compile_commands.json" <<'PY'
import json, os, sys
db, root, out = sys.argv[1:4]
own = tuple(os.path.join(root, d) + os.sep for d in ("frame", "area", "load", "tools", "tests", "bench"))
with open(db, encoding="utf-8") as f:
    entries = [e for e in json.load(f)
               if os.path.normpath(os.path.join(e["directory"], e["file"])).startswith(own)]
with open(out, "w", encoding="utf-8") as f:
    json.dump(entries, f, indent=1)
print(len(entries))
PY
)
[[ $count -gt 0 ]] || { echo "analyze.sh: no project sources in $db" >&2; exit 1; }
echo "analyze.sh: $count translation units" >&2

status=0
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
# The compile commands are GCC's; clang does not know some of its warning
# options, which is no finding.
if ! "$tidy" -quiet -p "$work" -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option \
     >"$work/clang-tidy.log" 2>&1 || grep -qE '(warning|error):' "$work/clang-tidy.log"; then
  sed 's/\x1b\[[0-9;]*m//g' "$work/clang-tidy.log" | grep -E -A3 '(warning|error):' >&2 ||
    tail -n 40 "$work/clang-tidy.log" >&2
  echo "analyze.sh: clang-tidy found problems (log: $work/clang-tidy.log)" >&2
  status=1
else
  echo "analyze.sh: clang-tidy clean" >&2
fi

# cppcheck over the same units; the suppressions file holds the reviewed
# false positives.
if ! cppcheck --project="$work/compile_commands.json" --std=c++20 --language=c++ \
     --enable=warning,style,performance,portability --inline-suppr \
     --library=posix --library=gnu --library=googletest \
     --suppressions-list="$root/.cppcheck-suppressions" --error-exitcode=1 \
     --quiet -j "$(nproc)" --cppcheck-build-dir="$work/cppcheck" 2>"$work/cppcheck.log"; then
  cat "$work/cppcheck.log" >&2
  echo "analyze.sh: cppcheck found problems (log: $work/cppcheck.log)" >&2
  status=1
else
  echo "analyze.sh: cppcheck clean" >&2
fi
# The shell scripts, through shellcheck, following what they source.
if ! (cd "$root" && shellcheck -x -P SCRIPTDIR:. scripts/*.sh bench/*.sh .ci/run) >"$work/shellcheck.log" 2>&1; then
  cat "$work/shellcheck.log" >&2
  echo "analyze.sh: shellcheck found problems (log: $work/shellcheck.log)" >&2
  status=1
else
  echo "analyze.sh: shellcheck clean" >&2
fi
exit $status
