#!/bin/sh
# Writes tools/reference/reference-figures.txt from a Skinthunder.vst3 bundle: the stored
# figures that the reference-render test compares every later build with. Run it only with
# the build the figures are meant to describe (they were made from the release before the
# render loop was reworked), never with the code under test.
#
#   scripts/reference-figures.sh <path to Skinthunder.vst3>
set -eu
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: $0 <path to Skinthunder.vst3>" >&2; exit 2; }
cmake -S . -B build > /dev/null
cmake --build build --parallel 4 --target skinthunder-reference
build/tools/reference/skinthunder-reference write tools/reference/reference-figures.txt --bundle "$1"
