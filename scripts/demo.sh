#!/bin/sh
# The main job: installs what is missing, builds everything in build/, renders the
# demo beat to build/demo.wav and installs the plug-in for local hosts.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh build
./build/tools/demo/skinthunder-demo build/demo.wav
echo "Demo written to build/demo.wav"
