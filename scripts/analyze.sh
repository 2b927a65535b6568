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
shopt -s inherit_errexit
# shellcheck source=scripts/lib.sh
source -- "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

# own_units DB ROOT OUT: the compile commands of the project's own folders,
# from the build's DB, into OUT (a compile_commands.json of their own that
# both tools read); prints their number.
own_units() {
  python3 - "$1" "$2" "$3" <<'PY'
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
}

# clang_tidy WORK: clang-tidy over WORK/compile_commands.json.
clang_tidy() {
  local work=$1 tidy jobs
  tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy) || die "run-clang-tidy is missing"
  jobs=$(jobs)
  # The compile commands are GCC's; clang does not know some of its warning
  # options, which is no finding.
  if ! "$tidy" -quiet -p "$work" -j "$jobs" -extra-arg=-Wno-unknown-warning-option \
       >"$work/clang-tidy.log" 2>&1 || grep -qE '(warning|error):' "$work/clang-tidy.log"; then
    sed 's/\x1b\[[0-9;]*m//g' "$work/clang-tidy.log" | grep -E -A3 '(warning|error):' >&2 ||
      tail -n 40 "$work/clang-tidy.log" >&2
    say "clang-tidy found problems (log: $work/clang-tidy.log)"
    return 1
  fi
  say "clang-tidy clean"
}

# cppcheck_units ROOT WORK: cppcheck over the same units; the suppressions
# file holds the reviewed false positives.
cppcheck_units() {
  local root=$1 work=$2 jobs
  jobs=$(jobs)
  if ! cppcheck --project="$work/compile_commands.json" --std=c++20 --language=c++ \
       --enable=warning,style,performance,portability --inline-suppr \
       --library=posix --library=gnu --library=googletest \
       --suppressions-list="$root/.cppcheck-suppressions" --error-exitcode=1 \
       --quiet -j "$jobs" --cppcheck-build-dir="$work/cppcheck" 2>"$work/cppcheck.log"; then
    cat "$work/cppcheck.log" >&2
    say "cppcheck found problems (log: $work/cppcheck.log)"
    return 1
  fi
  say "cppcheck clean"
}

# shell_scripts ROOT WORK: the shell scripts through shellcheck, following
# what they source: those of scripts/, bench/ and .ci/, and those that the
# scripts run inside a root file system (scripts/root/).
shell_scripts() {
  local root=$1 work=$2
  if ! (cd "$root" && shellcheck -x -P SCRIPTDIR:. scripts/*.sh scripts/*/*.sh bench/*.sh .ci/run \
          cmake/toolchains/*.sh) >"$work/shellcheck.log" 2>&1; then
    cat "$work/shellcheck.log" >&2
    say "shellcheck found problems (log: $work/shellcheck.log)"
    return 1
  fi
  say "shellcheck clean"
}

main() {
  local root build db work count status=0
  root=$(project_root)
  build=${ZORIVEL_BUILD:-$root/build}
  db=$build/compile_commands.json
  [[ -f $db ]] || die "no $db; run scripts/build.sh first"
  work=$build/analyze
  run - "making $work" mkdir -p -- "$work/cppcheck"
  count=$(own_units "$db" "$root" "$work/compile_commands.json")
  [[ $count -gt 0 ]] || die "no project sources in $db"
  say "$count translation units"
  clang_tidy "$work" || status=1
  cppcheck_units "$root" "$work" || status=1
  shell_scripts "$root" "$work" || status=1
  return "$status"
}

main "$@"
