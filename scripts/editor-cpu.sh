#!/bin/sh
# What Skinthunder's editor costs a host: the CPU time of the headless host's whole process
# (all its threads, as the kernel counts it) per second, through a real bundle under a private
# Xvfb, while the host processes silence on its audio thread (blocks of 256 frames at 44.1 kHz)
# and runs the processor's timer on its run loop, as a host does.
#
#   scripts/editor-cpu.sh [bundle] [seconds] [rounds]     (defaults: build/Skinthunder.vst3, 10, 3)
#
# Four scenarios, each in a fresh process, one after the other in every round so that a busy
# machine slows them alike:
#   base    the editor never opened
#   idle    the editor open, nothing playing
#   notes   the editor open, note 36 (strip 1) every 250 ms
#   hidden  the editor opened, then its window hidden (unmapped) with the view attached
# Each measures `seconds` seconds after a settling second, then counts the window's paints over
# two seconds. The table gives, per scenario, the median over the rounds of the mean CPU
# percentage of one core, its difference to the base, and the median paints and painted
# pixels; then the main thread's CPU time of opening the editor (median over the rounds).
set -eu
cd "$(dirname "$0")/.."
BUNDLE=${1:-build/Skinthunder.vst3}
SECONDS_EACH=${2:-10}
ROUNDS=${3:-3}
HOST=build/tools/vst3host/skinthunder-vst3host
XVFB=build/tools/xvfb/skinthunder-xvfb-run
for f in "$HOST" "$XVFB"; do
    [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 1; }
done
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
# A settings folder of its own, so that the user's stays untouched and every round starts alike.
export XDG_DATA_HOME="$OUT/data"
mkdir -p "$XDG_DATA_HOME"

run() {
    name=$1
    shift
    "$XVFB" "$HOST" "$BUNDLE" --block 256 "$@" >> "$OUT/$name.log" 2>&1 || {
        echo "the $name run failed:" >&2
        tail -5 "$OUT/$name.log" >&2
        exit 1
    }
}

round=1
while [ "$round" -le "$ROUNDS" ]; do
    run base --live --wait 1000 --cpu "$SECONDS_EACH,base"
    run idle --editor --wait 1000 --cpu "$SECONDS_EACH,idle" --paints 2000,idle
    run notes --editor --note-every 250,36 --wait 1000 --cpu "$SECONDS_EACH,notes" --paints 2000,notes
    run hidden --editor --wait 500 --hide --wait 500 --cpu "$SECONDS_EACH,hidden" --paints 2000,hidden
    round=$((round + 1))
done

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

cpuOf() {
    sed -n "s/^cpu $1: mean \([0-9.]*\) %.*/\1/p" "$OUT/$1.log" | median
}
paintsOf() {
    sed -n "s/^paints $1: \([0-9]*\) paints, \([0-9]*\) pixels.*/\\$2/p" "$OUT/$1.log" | median
}

BASE=$(cpuOf base)
printf '%-8s %10s %12s %8s %12s\n' scenario "cpu %" "above base" paints pixels
for name in base idle notes hidden; do
    cpu=$(cpuOf "$name")
    above=$(awk -v a="$cpu" -v b="$BASE" 'BEGIN { printf "%+.2f", a - b }')
    if [ "$name" = base ]; then
        printf '%-8s %10s %12s %8s %12s\n' "$name" "$cpu" - - -
    else
        printf '%-8s %10s %12s %8s %12s\n' "$name" "$cpu" "$above" "$(paintsOf "$name" 1)" "$(paintsOf "$name" 2)"
    fi
done
OPEN=$(cat "$OUT"/idle.log "$OUT"/notes.log "$OUT"/hidden.log | sed -n 's/^editor open: \([0-9.]*\) ms.*/\1/p' | median)
FIRST=$(cat "$OUT"/idle.log "$OUT"/notes.log "$OUT"/hidden.log |
    sed -n 's/^editor open until its first paint: \([0-9.]*\) ms.*/\1/p' | median)
echo "editor open: $OPEN ms CPU of the main thread; until its first paint: $FIRST ms (medians)"
