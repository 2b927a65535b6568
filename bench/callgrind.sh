#!/usr/bin/env bash
# Instructions per steady-state call of ZORIVEL and of the runtime floor,
# under valgrind --tool=callgrind.
#
#   bash bench/callgrind.sh [build folder] [N]
#
# Runs zorivel_loop (N calls of the module), zorivel_loop --cycle (N cycles
# of cancel and call) and zorivel_floor (N floor steps), each with N and 2N
# steps. The programs switch instrumentation on only around their loop, so
# start-up, the first call and the report are not counted; the figure per
# step is the difference of the two runs divided by N. Then the cost by
# function (callgrind_annotate, inclusive and self) of the module's N-run,
# per call. The callgrind files stay in $ZORIVEL_CALLGRIND_OUT (default: a
# temporary folder, printed at the end).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
n=${2:-2000}
out=${ZORIVEL_CALLGRIND_OUT:-$(mktemp -d /tmp/zorivel-callgrind.XXXXXX)}
mkdir -p "$out"

for tool in valgrind callgrind_annotate; do
  command -v "$tool" >/dev/null || { echo "callgrind.sh: $tool not found (scripts/deps.sh installs valgrind)" >&2; exit 1; }
done
for program in zorivel_loop zorivel_floor; do
  [[ -x $build/bench/$program ]] || { echo "callgrind.sh: no $build/bench/$program; build first" >&2; exit 1; }
done

# run <label> <steps> <program and arguments...>: writes $out/<label>.<steps>
run() {
  local label=$1 steps=$2
  shift 2
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/$label.$steps" \
    "$@" "$steps" 2>"$out/$label.$steps.log"
  grep -E '^(module|floor)' "$out/$label.$steps.log" >"$out/$label.$steps.report"
}

total() { awk '/^totals:/ {print $2}' "$1"; }

per_step() {
  local label=$1
  echo $(( ($(total "$out/$label.$((2 * n))") - $(total "$out/$label.$n")) / n ))
}

run module "$n" "$build/bench/zorivel_loop"
run module $((2 * n)) "$build/bench/zorivel_loop"
run cycle "$n" "$build/bench/zorivel_loop" --cycle
run cycle $((2 * n)) "$build/bench/zorivel_loop" --cycle
run floor "$n" "$build/bench/zorivel_floor"
run floor $((2 * n)) "$build/bench/zorivel_floor"

module=$(per_step module)
cycle=$(per_step cycle)
floor=$(per_step floor)

# The module's own code: the self cost of its functions, inlined code included
# (file names of the module's folders, or its function names).
own=$(callgrind_annotate --inclusive=no --threshold=100 --show-percs=no --auto=no "$out/module.$n" |
  awk -v n="$n" '
    /^ *[0-9,]+ / && ($0 ~ /\/(frame|area|load)\// || $0 ~ /zorivel::[a-z_]+\(|normal_call|:ZORIVEL_? /) &&
      $0 !~ /zorivel::bench|\/bench\// {
      v = $1; gsub(",", "", v); s += v
    }
    END { printf "%d", s / n }')

echo "Instructions per call (steady state, runs of $n and $((2 * n)) steps):"
printf '  module call          %8d\n' "$module"
printf '  runtime floor        %8d\n' "$floor"
awk -v m="$module" -v f="$floor" 'BEGIN { printf "  module / floor       %8.4f  (%+.2f%%, %d instructions over the floor)\n", m / f, 100 * (m - f) / f, m - f }'
printf "  module's own code    %8d  (self cost of the module's functions)\n" "$own"
printf '  cancel + call cycle  %8d\n' "$cycle"
echo
echo "Heap allocations per step (the programs' malloc/calloc/realloc count):"
# (the times that the programs print mean nothing under valgrind: left out)
sed -E 's/ ns\/call=[0-9.]+//; s/^/  /' "$out/module.$n.report" "$out/cycle.$n.report" "$out/floor.$n.report"
echo
# by_function yes|no: the top 30 functions per module call, inclusive or self.
by_function() {
  callgrind_annotate --inclusive="$1" --threshold=100 --show-percs=no --auto=no "$out/module.$n" |
    awk -v n="$n" '
      /^ *[0-9,]+ / {
        v = $1; gsub(",", "", v); $1 = ""
        sub(/^ /, ""); sub(/ \[.*\]$/, "")
        if (++k <= 30) printf "  %9.1f  %s\n", v / n, $0
      }'
}
echo "Per module call, inclusive, by function (top 30):"
by_function yes
echo
echo "Per module call, self, by function (top 30):"
by_function no
echo
echo "callgrind files: $out (callgrind_annotate --auto=yes $out/module.$n for the module's lines)"
