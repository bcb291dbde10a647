#!/bin/sh
# Installs what is missing, builds everything in build/ and runs every test through CTest.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh build
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
