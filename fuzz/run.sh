#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds: fuzz/run.sh [OPTIONS] TARGET SECONDS
#
# Builds the fuzz configuration in build/fuzz first if needed (clang; its configure step builds the
# instrumented zlib and libzip once, scripts/setup-fuzz), then runs TARGET under `nice -n 19`, one
# process, from its seeds in fuzz/corpus/TARGET with its dictionary fuzz/dict/TARGET.dict. New corpus
# entries, crash inputs and the log go to build/fuzz/runs/TARGET/ (outside the tracked tree; kept
# between runs, so a second run goes on from the first), with the CPU time the run got in the file time.
#
# Options:
#   --merge      afterwards, copy into fuzz/corpus/TARGET the run's entries that add coverage
#   --no-seeds   start from an empty corpus (in the folder TARGET-empty): to measure the seeds
#   --no-dict    run without the target's dictionary: to measure what it adds
#   --fresh      forget what earlier runs found (empties the run's corpus folder first)
#   --runs DIR   keep the run's folder under DIR instead of build/fuzz/runs (runs of one target at once)
#
# Exits 0 when the time ran out without a finding, 1 with a finding (its input is in the run folder's
# artifacts/), 2 on a usage error.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: fuzz/run.sh [--merge] [--no-seeds] [--no-dict] [--fresh] [--runs DIR] TARGET SECONDS" >&2
  echo "targets: $(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//' | tr '\n' ' ')" >&2
  exit 2
}
merge=no seeds=yes dict=yes fresh=no runs=build/fuzz/runs
while [ $# -gt 0 ]; do
  case "$1" in
    --merge) merge=yes ;;
    --no-seeds) seeds=no ;;
    --no-dict) dict=no ;;
    --fresh) fresh=yes ;;
    --runs)
      [ $# -ge 2 ] || { echo "fuzz/run.sh: --runs needs a folder" >&2; usage; }
      runs=$2
      shift
      ;;
    -h | --help) usage ;;
    -*) echo "fuzz/run.sh: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
  shift
done
[ $# -eq 2 ] || usage
target=$1 seconds=$2
[ -f "fuzz/$target.cpp" ] || { echo "fuzz/run.sh: no fuzz target $target" >&2; usage; }
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz/run.sh: SECONDS must be a positive whole number" >&2; usage; }
if [ "$merge" = yes ] && [ "$seeds" = no ]; then
  echo "fuzz/run.sh: --merge keeps what a run from the seeds adds; it cannot go with --no-seeds" >&2
  usage
fi

build=build/fuzz
if [ ! -f "$build/build.ninja" ]; then
  CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache CC=clang CXX=clang++ \
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARVEX_FUZZ=ON -DMARVEX_TESTS=OFF \
    -DMARVEX_BENCH=OFF >/dev/null
fi
cmake --build "$build" -- "$target" >/dev/null

run=$runs/$target
[ "$seeds" = yes ] || run=$run-empty
[ "$dict" = yes ] || run=$run-nodict
[ "$fresh" = no ] || rm -rf "$run/corpus"
mkdir -p "$run/corpus" "$run/artifacts"
corpora=("$run/corpus")
[ "$seeds" = no ] || corpora+=("fuzz/corpus/$target")
options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
  -artifact_prefix="$run/artifacts/")
[ "$dict" = no ] || [ ! -f "fuzz/dict/$target.dict" ] || options+=(-dict="fuzz/dict/$target.dict")

# Undefined behaviour stops the run like a memory error does; leaks count as findings too.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
echo "fuzz/run.sh: $target for $seconds s; log $run/log" >&2
status=0
TIMEFORMAT='%R %U %S'
{ time nice -n 19 "$build/fuzz/$target" "${options[@]}" "${corpora[@]}" >"$run/log" 2>&1 || status=$?; } 2>"$run/time"
grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::' "$run/log" >&2 || true
# The fuzzer runs niced: what share of a core it got tells how far its runs per second can be compared.
read -r wall user sys <"$run/time"
awk -v w="$wall" -v u="$user" -v s="$sys" \
  'BEGIN { printf "fuzz/run.sh: %.0f s of CPU in %.0f s (%.0f%% of one core)\n", u + s, w, (w > 0 ? 100 * (u + s) / w : 0) }' >&2
if [ $status -ne 0 ]; then
  tail -n 40 "$run/log" >&2
  echo "fuzz/run.sh: $target stopped with a finding (exit $status); inputs in $run/artifacts/" >&2
  exit 1
fi
if [ "$merge" = yes ]; then
  before=$(ls "fuzz/corpus/$target" | wc -l)
  nice -n 19 "$build/fuzz/$target" -merge=1 "fuzz/corpus/$target" "$run/corpus" >>"$run/log" 2>&1
  echo "fuzz/run.sh: merged $(($(ls "fuzz/corpus/$target" | wc -l) - before)) entries into fuzz/corpus/$target" >&2
fi
