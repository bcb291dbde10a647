#!/bin/sh
# Measures this tree's engine and plug-in against an older build of Skinthunder in one run.
#
#   scripts/bench-baseline.sh <baseline source tree> [<baseline build folder>] [rounds] [benchmark options...]
#
# The baseline's source tree and its build folder (default: <tree>/build, a RelWithDebInfo
# build with its libraries and Skinthunder.vst3) are only read. The engine benchmark of this
# tree is compiled a second time against the baseline's engine headers and libraries (it
# uses only the engine's public operations), and the plug-in benchmark loads each bundle in
# turn. Each round runs every program once for this tree and once for the baseline, one
# after the other, so that a busy machine slows both alike; the table at the end gives, per
# case, the median CPU time per iteration of each over the rounds (default 7) and their
# ratio. Raw results go to build/bench-baseline/.
set -eu
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 <baseline source tree> [<baseline build>] [rounds] [options]" >&2; exit 2; }
BASE_SRC=$(cd "$1" && pwd)
shift
BASE_BUILD="$BASE_SRC/build"
if [ $# -ge 1 ] && [ -d "$1" ]; then
    BASE_BUILD=$(cd "$1" && pwd)
    shift
fi
ROUNDS=7
if [ $# -ge 1 ] && [ "$1" -eq "$1" ] 2>/dev/null; then
    ROUNDS=$1
    shift
fi

cmake -S . -B build > /dev/null
cmake --build build --parallel 3 --target skinthunder_engine_bench skinthunder_plugin_bench

OUT=build/bench-baseline
mkdir -p "$OUT"
# The baseline's engine libraries, in link order.
LIBS=""
for lib in engine/libskinthunder_engine.a engine/effects/libskinthunder_effects.a \
           engine/settings/libskinthunder_settings.a platform/rspl/libskinthunder_rspl.a \
           platform/os/libskinthunder_os.a tools/kitgen/libskinthunder_kitdata.a; do
    [ -f "$BASE_BUILD/$lib" ] || { echo "missing $BASE_BUILD/$lib" >&2; exit 1; }
    LIBS="$LIBS $BASE_BUILD/$lib"
done
# Same flags as this tree's RelWithDebInfo build; the baseline's headers come first.
c++ -std=c++17 -O2 -g -DNDEBUG -Wall -Wextra -I"$BASE_SRC" -I. \
    bench/engine/EngineBench.cpp bench/support/HeapUsage.cpp platform/os/ProcessMemory.cpp \
    tools/support/ScratchDataHome.cpp tools/support/GeneratedSounds.cpp $LIBS \
    $(pkg-config --libs sndfile) -lbenchmark_main -lbenchmark -lpthread \
    -o "$OUT/engine_bench_baseline"

RESULTS="$OUT/results.csv"
: > "$RESULTS"
run() {  # run <label> <program> [environment assignment]: one round of one program
    label=$1
    program=$2
    shift 2
    # Console lines: name, real time, unit, CPU time, unit, iterations, counters.
    env "$@" "$program" --benchmark_color=false ${BENCH_OPTIONS:-} 2>/dev/null |
        awk -v label="$label" '/^BM_/ && NF >= 6 { print label "," $1 "," $4 "," $5 }' >> "$RESULTS"
}
BENCH_OPTIONS="$*"
r=1
while [ "$r" -le "$ROUNDS" ]; do
    echo "round $r of $ROUNDS" >&2
    run engine-new build/bench/engine/skinthunder_engine_bench
    run engine-baseline "$OUT/engine_bench_baseline"
    run plugin-new build/bench/plugin/skinthunder_plugin_bench
    run plugin-baseline build/bench/plugin/skinthunder_plugin_bench "SKINTHUNDER_BENCH_BUNDLE=$BASE_BUILD/Skinthunder.vst3"
    r=$((r + 1))
done

# Medians of the CPU time per iteration (in the benchmark's unit) and the ratio baseline / new.
sort -t, -k1,1 -k2,2 -k3,3g "$RESULTS" | awk -F, '
    { key = $2; side = ($1 ~ /baseline/) ? "baseline" : "new"
      n[key, side]++; v[key, side, n[key, side]] = $3; unit[key] = $4
      if (!(key in seen)) { seen[key] = 1; order[++count] = key } }
    function median(key, side,   m) { m = n[key, side]; if (m == 0) return 0
      return (m % 2) ? v[key, side, (m + 1) / 2] : (v[key, side, m / 2] + v[key, side, m / 2 + 1]) / 2 }
    END { printf "%-48s %12s %12s %8s\n", "case (median CPU time)", "baseline", "new", "ratio"
      for (i = 1; i <= count; i++) { k = order[i]; b = median(k, "baseline"); w = median(k, "new")
        printf "%-48s %9.3g %-2s %9.3g %-2s %7.1fx\n", k, b, unit[k], w, unit[k], (w > 0 ? b / w : 0) } }'
