#!/bin/sh
# The long run of the hostile-host harness (tests/hostile): builds the harness and the plug-in
# in an address/undefined-behaviour sanitizer build and a thread sanitizer build, then runs
# the whole harness in the first and its concurrent part in the second, each with many more
# rounds than the normal test command and with fresh random sequences.
#
#   scripts/hostile-long.sh [SCALE] [RUNS]
#
# SCALE multiplies every round count (default 40); RUNS is how many random sequences each
# build goes through (default 5). Each run prints its SKINTHUNDER_HOSTILE_SEED; a failing run
# replays with the same seed and scale:
#   SKINTHUNDER_HOSTILE_SEED=<seed> SKINTHUNDER_HOSTILE_SCALE=<scale> \
#       build-asan/tests/hostile/skinthunder_hostile_test
set -eu
cd "$(dirname "$0")/.."
SCALE="${1:-40}"
RUNS="${2:-5}"
JOBS="${SKINTHUNDER_JOBS:-4}"

./scripts/install-deps.sh
cmake -S . -B build-asan -DSKINTHUNDER_SANITIZE=address -DSKINTHUNDER_BUILD_BENCH=OFF
cmake --build build-asan --parallel "$JOBS" --target skinthunder_hostile_test
cmake -S . -B build-tsan -DSKINTHUNDER_SANITIZE=thread -DSKINTHUNDER_BUILD_BENCH=OFF
cmake --build build-tsan --parallel "$JOBS" --target skinthunder_hostile_test

run=1
while [ "$run" -le "$RUNS" ]; do
    seed=$(od -An -N3 -tu4 /dev/urandom | tr -d ' ')
    echo "== run $run of $RUNS: SKINTHUNDER_HOSTILE_SEED=$seed SKINTHUNDER_HOSTILE_SCALE=$SCALE"
    SKINTHUNDER_HOSTILE_SEED="$seed" SKINTHUNDER_HOSTILE_SCALE="$SCALE" \
        build-asan/tests/hostile/skinthunder_hostile_test
    SKINTHUNDER_HOSTILE_SEED="$seed" SKINTHUNDER_HOSTILE_SCALE="$SCALE" \
        build-tsan/tests/hostile/skinthunder_hostile_test --gtest_filter='HostileCallOrder.Concurrent*'
    run=$((run + 1))
done
echo "== the hostile harness held in $RUNS runs at scale $SCALE"
