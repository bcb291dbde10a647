#!/bin/sh
# The main job: installs what is missing, builds everything in build/, renders the demo
# beat through the real plug-in (build/Skinthunder.vst3 in the headless host) to
# build/demo.wav and installs the plug-in for local hosts in ~/.vst3.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh build
./build/tools/demo/skinthunder-demo build/demo.wav --bundle build/Skinthunder.vst3
echo "Demo written to build/demo.wav"

# The whole bundle folder, replacing an older copy.
VST3_DIR="${HOME}/.vst3"
mkdir -p "$VST3_DIR"
rm -rf "$VST3_DIR/Skinthunder.vst3"
cp -R build/Skinthunder.vst3 "$VST3_DIR/Skinthunder.vst3"
echo "Plug-in installed to $VST3_DIR/Skinthunder.vst3"
