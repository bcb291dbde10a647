#!/bin/sh
# One plug-in instance's start-up and a long song, this tree's bundle against another one,
# each run in a process of its own and the two bundles taking turns.
#
#   scripts/bench-song.sh <other Skinthunder.vst3> [rounds] [song seconds]
#
# Builds this tree's bundle and the measuring program (build/bench/plugin/
# skinthunder_plugin_song), then runs, per round (default 7) and per bundle: the start-up
# of one instance, and the song with direct reading and with the resampler (default 300
# seconds of audio; see bench/plugin/PluginSong.cpp). Prints each figure's median over the
# rounds for both bundles. Raw results go to build/bench-song/.
set -eu
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 <other Skinthunder.vst3> [rounds] [song seconds]" >&2; exit 2; }
OTHER=$(cd "$1" && pwd)
ROUNDS=${2:-7}
SECONDS_OF_SONG=${3:-300}

cmake -S . -B build > /dev/null
cmake --build build --parallel 3 --target skinthunder_plugin_song > /dev/null
PROGRAM=build/bench/plugin/skinthunder_plugin_song
THIS=build/Skinthunder.vst3

OUT=build/bench-song
mkdir -p "$OUT"
RESULTS="$OUT/results.txt"
: > "$RESULTS"
run() {  # run <label> <bundle> <mode...>: one measurement, its figures as "label figure value" lines
    label=$1
    bundle=$2
    shift 2
    "$PROGRAM" "$bundle" "$@" | awk -v label="$label" 'NF == 2 && $2 ~ /^[0-9.]+$/ { print label, $1, $2 }' >> "$RESULTS"
}
r=1
while [ "$r" -le "$ROUNDS" ]; do
    echo "round $r of $ROUNDS" >&2
    for side in this other; do
        bundle=$THIS
        [ "$side" = other ] && bundle=$OTHER
        run "$side startup" "$bundle" startup
        run "$side direct" "$bundle" song direct "$SECONDS_OF_SONG"
        run "$side resampler" "$bundle" song resampler "$SECONDS_OF_SONG"
    done
    r=$((r + 1))
done

# Medians per side, case and figure.
sort -k1,1 -k2,2 -k3,3 -k4,4g "$RESULTS" | awk '
    { key = $2 " " $3; side = $1; n[key, side]++; v[key, side, n[key, side]] = $4
      if (!(key in seen)) { seen[key] = 1; order[++count] = key } }
    function median(key, side,   m) { m = n[key, side]; if (m == 0) return 0
      return (m % 2) ? v[key, side, (m + 1) / 2] : (v[key, side, m / 2] + v[key, side, m / 2 + 1]) / 2 }
    END { printf "%-36s %12s %12s\n", "case and figure (median)", "this", "other"
      for (i = 1; i <= count; i++) { k = order[i]
        printf "%-36s %12.3f %12.3f\n", k, median(k, "this"), median(k, "other") } }'
