#!/bin/bash
# Builds and runs every benchmark (graphics, sound, network) with the
# contenders of each case interleaved, and prints the ratio table.
#
#   scripts/bench.sh [--cpus LIST] [--runs N] [--repetitions N] [--baseline REV|none] [--filter REGEX] [--out DIR]
#
#   --cpus LIST       pin the benchmarks to these CPUs (taskset -c LIST), e.g. 2,3
#   --runs N          run everything N times (default 1); the table gives the
#                     median of the runs' median ratios, and each run's
#   --repetitions N   repetitions of every case in a run, in random order (default 9)
#   --baseline REV    a commit whose zorvgraph runs beside this tree's as the
#                     contender "base" (default: the tree before keyed copies
#                     went by runs); none to leave it out
#   --filter REGEX    graphics cases to run (Google Benchmark's filter)
#   --out DIR         where the JSON and the tables go (default build-bench/results)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cpus='' runs=1 reps=9 baseline=ff60e64 filter=. out=build-bench/results
while [ $# -gt 0 ]; do
  case $1 in
    --cpus) cpus=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --repetitions) reps=$2; shift 2 ;;
    --baseline) baseline=$2; shift 2 ;;
    --filter) filter=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
jobs=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))

./scripts/install-deps.sh
echo "== build (Release, benchmarks)"
cmake -S . -B build-bench -G Ninja -DZORV_BENCH=ON -DZORV_TESTS=OFF -DZORV_DEMO=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$jobs" --target zorvgraph_bench bench_sound bench_sound_latency zorv_net_bench

base_lib=
if [ "$baseline" != none ]; then
  echo "== build the baseline zorvgraph ($baseline)"
  src=build-bench/baseline-src
  rm -rf "$src" && mkdir -p "$src"
  git archive "$baseline" | tar -x -C "$src"
  cmake -S "$src" -B build-bench/baseline -G Ninja -DZORV_TESTS=OFF -DZORV_DEMO=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-bench/baseline -j "$jobs" --target zorvgraph
  base_lib=$root/build-bench/baseline/graphics/libzorvgraph.so
fi

mkdir -p "$out"
interleave=(--benchmark_enable_random_interleaving=true --benchmark_repetitions="$reps"
  --benchmark_min_time=0.05 --benchmark_out_format=json)

run() { # name, binary, arguments
  local name=$1 bin=$2
  shift 2
  echo "== $name, run $i of $runs"
  "${pin[@]}" "$bin" "${interleave[@]}" --benchmark_out="$out/$name-$i.json" --benchmark_display_aggregates_only=true "$@"
}

rm -f "$out"/*.json "$out"/network-*.txt "$out"/latency-*.txt
for i in $(seq "$runs"); do
  ZORV_BENCH_BASELINE=$base_lib run graphics ./build-bench/bench/graphics/zorvgraph_bench --benchmark_filter="$filter"
  run sound ./build-bench/bench/sound/bench_sound
  "${pin[@]}" ./build-bench/bench/sound/bench_sound_latency | tee "$out/latency-$i.txt"
  echo "== network, run $i of $runs"
  "${pin[@]}" ./build-bench/bench/network/zorv_net_bench | tee "$out/network-$i.txt"
done

echo "== ratios (time of the other over zorv's: above 1, zorv is faster)"
status=0
python3 bench/ratios.py --markdown "$out"/graphics-*.json "$out"/sound-*.json | tee "$out/ratios.md" || status=$?
exit $status
