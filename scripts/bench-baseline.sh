#!/bin/sh
# Measures this tree's engine and plug-in against an older build of Skinthunder in one run.
#
#   scripts/bench-baseline.sh <baseline source tree> [<baseline build folder>] [benchmark options...]
#
# The baseline's source tree and its build folder (default: <tree>/build, a RelWithDebInfo
# build with its libraries and Skinthunder.vst3) are only read. The engine benchmark of this
# tree is compiled a second time against the baseline's engine headers and libraries (it
# uses only the engine's public operations), and the plug-in benchmark loads each bundle in
# turn. Each program runs once for this tree and once for the baseline, alternately, with
# the same options (default: 5 repetitions, medians only). Results go to standard output and
# to build/bench-baseline/*.json.
set -eu
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 <baseline source tree> [<baseline build>] [options]" >&2; exit 2; }
BASE_SRC=$(cd "$1" && pwd)
shift
BASE_BUILD="$BASE_SRC/build"
if [ $# -ge 1 ] && [ -d "$1" ]; then
    BASE_BUILD=$(cd "$1" && pwd)
    shift
fi
[ $# -ge 1 ] || set -- --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

cmake -S . -B build > /dev/null
cmake --build build --parallel 4 --target skinthunder_engine_bench skinthunder_plugin_bench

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
    bench/engine/EngineBench.cpp bench/support/HeapUsage.cpp \
    tools/support/ScratchDataHome.cpp tools/support/GeneratedSounds.cpp $LIBS \
    $(pkg-config --libs sndfile) -lbenchmark_main -lbenchmark -lpthread \
    -o "$OUT/engine_bench_baseline"

run() {  # run <label> <program> [environment assignment]
    label=$1
    program=$2
    shift 2
    echo "=== $label"
    env "$@" "$program" --benchmark_out="$OUT/$label.json" --benchmark_out_format=json $BENCH_OPTIONS
}
BENCH_OPTIONS="$*"
run engine-new build/bench/engine/skinthunder_engine_bench
run engine-baseline "$OUT/engine_bench_baseline"
run plugin-new build/bench/plugin/skinthunder_plugin_bench
run plugin-baseline build/bench/plugin/skinthunder_plugin_bench "SKINTHUNDER_BENCH_BUNDLE=$BASE_BUILD/Skinthunder.vst3"
