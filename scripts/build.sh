#!/bin/sh
# Installs what is missing and builds in build/ (or in $1, with extra CMake options after it).
# SKINTHUNDER_TARGETS, when set, names the targets to build; otherwise everything is built.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR="${1:-build}"
[ $# -gt 0 ] && shift
cmake -S . -B "$BUILD_DIR" "$@"
if [ -n "${SKINTHUNDER_TARGETS:-}" ]; then
    # shellcheck disable=SC2086 # a list of target names
    cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target $SKINTHUNDER_TARGETS
else
    cmake --build "$BUILD_DIR" --parallel "$(nproc)"
fi
