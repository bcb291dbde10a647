#!/bin/sh
# Installs what is missing and builds everything in build/ (or in $1 with extra CMake options after it).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR="${1:-build}"
[ $# -gt 0 ] && shift
cmake -S . -B "$BUILD_DIR" "$@"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
