#!/usr/bin/env bash
# What the lifecycle events of ZORIVEL cost: the load and first call, the
# cancel cycle (CANCEL + CALL) and the physical cancel cycle (CANCEL + CALL
# under COB_PHYSICAL_CANCEL=1: dlclose, dlopen, first call), in instructions
# (valgrind --tool=callgrind) and in time, beside the same job written in
# COBOL and the empty COBOL program of the same name.
#
#   bash bench/lifecycle.sh [build folder] [N] [runs]
#
# One COBOL driver (bench/cobol/lifecycle.cob) makes every run: one dynamic
# CALL "ZORIVEL", then N or 2N cycles. The runtime finds ZORIVEL.so on
# COB_LIBRARY_PATH, which names one of three folders of the same path length
# (mod: the module, job: the COBOL job, nil: the empty program), so that the
# runs differ in the library alone. Whole runs are counted:
#   load + first call = run with no cycle, minus the same run with the empty
#                       program (the driver, the runtime's start and its own
#                       work for a CALL of a program of that name cancel out);
#   a cycle           = (run with 2N cycles - run with N cycles) / N.
# Times: the driver reads the clock around the first CALL and around the
# cycles; the median of [runs] runs (default 21) is shown. The callgrind
# files stay in $ZORIVEL_CALLGRIND_OUT (default: a temporary folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
n=${2:-100}
runs=${3:-21}
out=${ZORIVEL_CALLGRIND_OUT:-$(mktemp -d /tmp/zorivel-lifecycle.XXXXXX)}
mkdir -p "$out"

for tool in valgrind callgrind_annotate; do
  command -v "$tool" >/dev/null || { echo "lifecycle.sh: $tool not found (scripts/deps.sh installs valgrind)" >&2; exit 1; }
done
valgrind=$(command -v valgrind)
driver=$build/bench/zorivel_lifecycle
for file in "$driver" "$build/ZORIVEL.so" "$build/bench/cobol_job/ZORIVEL.so" "$build/bench/empty/ZORIVEL.so"; do
  [[ -e $file ]] || { echo "lifecycle.sh: no $file; build first" >&2; exit 1; }
done
# The folder of the libcob that the build found and linked (however its
# prefix was given: GnuCOBOL_ROOT, ZORIVEL_COB_PREFIX or a search).
cob_library=$(sed -n 's/^GnuCOBOL_LIBRARY:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ -e $cob_library ]] || { echo "lifecycle.sh: $build/CMakeCache.txt names no libcob (GnuCOBOL_LIBRARY)" >&2; exit 1; }
cob_lib=$(dirname "$cob_library")

mkdir -p "$out/mod" "$out/job" "$out/nil"
cp "$build/ZORIVEL.so" "$out/mod/ZORIVEL.so"
cp "$build/bench/cobol_job/ZORIVEL.so" "$out/job/ZORIVEL.so"
cp "$build/bench/empty/ZORIVEL.so" "$out/nil/ZORIVEL.so"

# drive <folder> <physical 0|1> <arguments...>: the driver on that library,
# in an environment of these three variables alone: the runtime and the C
# library read the environment and allocate from it, so another environment
# moves the counts by a few hundred instructions.
drive() {
  local folder=$1 physical=$2
  shift 2
  env -i LD_LIBRARY_PATH="$cob_lib" COB_LIBRARY_PATH="$out/$folder" COB_PHYSICAL_CANCEL="$physical" "$@"
}

# count <folder> <physical> <cycles>: total instructions of one whole run,
# the lines to /dev/null as in the other benchmarks
count() {
  local file=$out/$1.$3.$2
  drive "$1" "$2" "$valgrind" --tool=callgrind --callgrind-out-file="$file" "$driver" "$3" \
    >/dev/null 2>"$file.log"
  awk '/^totals:/ {print $2}' "$file"
}

# Nothing is measured on a library that does not do the job: it prints the
# tests' oracle's line (tests/common/expected_area.h, as the build caches it).
line=$(sed -n 's/^ZORIVEL_EXPECTED_LINE:INTERNAL=//p' "$build/CMakeCache.txt")
[[ -n $line ]] || { echo "lifecycle.sh: $build/CMakeCache.txt names no ZORIVEL_EXPECTED_LINE" >&2; exit 1; }
for folder in mod job; do
  lines=$(drive "$folder" 1 "$driver" 2 | grep -cxF "$line" || true)
  [[ $lines == 3 ]] || { echo "lifecycle.sh: $folder/ZORIVEL.so printed $lines summary lines, not 3" >&2; exit 1; }
done

declare -A first cancel physical
for folder in mod job nil; do
  first[$folder]=$(count "$folder" 0 0)
  c1=$(count "$folder" 0 "$n"); c2=$(count "$folder" 0 $((2 * n)))
  p1=$(count "$folder" 1 "$n"); p2=$(count "$folder" 1 $((2 * n)))
  cancel[$folder]=$(( (c2 - c1) / n ))
  physical[$folder]=$(( (p2 - p1) / n ))
done

load_mod=$(( first[mod] - first[nil] ))
load_job=$(( first[job] - first[nil] ))
# The targets: each event in at least 3 % fewer instructions than the same
# job compiled from COBOL, measured in the same run (the runtime's own build
# moves both alike).
target() { echo $(( $1 * 97 / 100 )); }
echo "Instructions (callgrind; cycles from runs of $n and $((2 * n)) cycles; target: 0.97 x the COBOL job):"
printf '  %-34s %10s %10s %10s %10s\n' event ZORIVEL "COBOL job" "empty" target
printf '  %-34s %10d %10d %10s %10d\n' "load + first call (minus empty)" "$load_mod" "$load_job" - "$(target "$load_job")"
printf '  %-34s %10d %10d %10d %10d\n' "CANCEL + CALL, per cycle" "${cancel[mod]}" "${cancel[job]}" "${cancel[nil]}" "$(target "${cancel[job]}")"
printf '  %-34s %10d %10d %10d %10d\n' "physical CANCEL + CALL, per cycle" "${physical[mod]}" "${physical[job]}" "${physical[nil]}" "$(target "${physical[job]}")"
awk -v a="$load_mod" -v b="$load_job" -v c="${cancel[mod]}" -v d="${cancel[job]}" \
    -v e="${physical[mod]}" -v f="${physical[job]}" 'BEGIN {
  printf "  ZORIVEL / COBOL job: load + first call %.3f, cycle %.3f, physical cycle %.3f\n", a / b, c / d, e / f }'
echo

# Where the difference between the module and the empty program goes, by
# function (self cost) and by step of the dynamic loader.
self_costs() {
  callgrind_annotate --inclusive=no --threshold=100 --show-percs=no --auto=no "$1" 2>/dev/null |
    awk '/^ *[0-9,]+ / { v = $1; gsub(",", "", v); $1 = ""; sub(/^ /, ""); sub(/ \[.*\]$/, ""); print $0 "\t" v }'
}
# difference <divisor> <file> <sign> [<file> <sign>...]: the signed sum of
# the files' self costs by function, divided, as "cost<TAB>function"
difference() {
  local divisor=$1
  shift
  while (($#)); do
    self_costs "$1" | sed "s/^/$2\t/"
    shift 2
  done | awk -F'\t' -v d="$divisor" '{ c[$2] += ($1 == "+" ? $3 : -$3) }
    END { for (f in c) if (f !~ /PROGRAM TOTALS/) printf "%d\t%s\n", c[f] / d, f }'
}
by_function() {
  sort -t$'\t' -k1,1nr | awk -F'\t' '$1 >= 40 || $1 <= -40 { printf "  %7d  %s\n", $1, $2 }'
}
by_step() {
  awk -F'\t' '
    { f = $2
      if (f ~ /(^|\/)(frame|area|load)\/|ZORIVEL/) s = "the programs'"'"' own code (the module'"'"'s, minus the empty one'"'"'s)"
      else if (f ~ /dl-lookup|dl-new-hash/) s = "loader: symbol lookup"
      else if (f ~ /dl-reloc|do-rel|dl-machine|dl-trampoline|dl-runtime/) s = "loader: relocation and lazy binding"
      else if (f ~ /dl-version/) s = "loader: version checks"
      else if (f ~ /dl-load|dl-deps|dl-misc|dl-cache|dynamic-info|dl-map-segments|dl-object|dl-sort-maps|dl-open|dl-close|dl-fini|dl-init|dl-find_object|dl-minimal|dl-error|dl-exception|dl-call-libc|dl-libc|dl-scope|dl-tls/) s = "loader: mapping, dependencies, open, close and init"
      else if (f ~ /^\?\?\?:|\/libcob\/|:cob_/) s = "runtime (libcob): cob_move, cob_display and the rest"
      else if (f ~ /strcmp|memmove|memcpy|memset|strlen|strchr|stpcpy|strcpy/) s = "string functions (loader and runtime)"
      else if (f ~ /malloc|free/) s = "C library: malloc and free"
      else s = "C library: the rest (stdio of the line: putc, stdout'"'"'s buffer, flush)"
      sum[s] += $1 }
    END { for (s in sum) printf "  %7d  %s\n", sum[s], s }' | sort -k1,1nr
}
load_difference=$(difference 1 "$out/mod.0.0" + "$out/nil.0.0" -)
physical_difference=$(difference "$n" "$out/mod.$((2 * n)).1" + "$out/mod.$n.1" - \
  "$out/nil.$((2 * n)).1" - "$out/nil.$n.1" +)
echo "Load + first call, ZORIVEL minus the empty program, by function (self, |difference| >= 40):"
by_function <<<"$load_difference"
echo
echo "The same by step:"
by_step <<<"$load_difference"
echo
echo "Physical cycle, ZORIVEL minus the empty program, by step:"
by_step <<<"$physical_difference"
echo

# Times: the median of the runs, in microseconds.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# timed <folder> <physical> <cycles> <key>: the median of the driver's report
timed() {
  for _ in $(seq "$runs"); do
    drive "$1" "$2" "$driver" "$3" time 2>&1 >/dev/null | sed -n "s/^$4=0*\([0-9]\)/\1/p"
  done | median
}
declare -A t_first t_cancel t_physical
for folder in mod job nil; do
  t_first[$folder]=$(timed "$folder" 0 0 first-call-ns)
  t_cancel[$folder]=$(timed "$folder" 0 20000 cycle-ns)
  t_physical[$folder]=$(timed "$folder" 1 500 cycle-ns)
done
echo "Time (median of $runs runs, microseconds; wall clock, not the instruction counts):"
us() { awk -v v="$1" 'BEGIN { printf "%.2f", v / 1000 }'; }
printf '  %-34s %10s %10s %10s\n' event ZORIVEL "COBOL job" "empty"
printf '  %-34s %10s %10s %10s\n' "first CALL, load included" "$(us "${t_first[mod]}")" "$(us "${t_first[job]}")" "$(us "${t_first[nil]}")"
printf '  %-34s %10s %10s %10s\n' "CANCEL + CALL (20,000 cycles)" "$(us "${t_cancel[mod]}")" "$(us "${t_cancel[job]}")" "$(us "${t_cancel[nil]}")"
printf '  %-34s %10s %10s %10s\n' "physical cycle (500 cycles)" "$(us "${t_physical[mod]}")" "$(us "${t_physical[job]}")" "$(us "${t_physical[nil]}")"
echo
echo "callgrind files: $out (<folder>.<cycles>.<physical>)"
