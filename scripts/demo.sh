#!/bin/sh
# The main job: installs what is missing, builds the three deliverables, the demo driver and
# the headless hosts in build/, renders the demo beat through the real plug-in
# (build/Skinthunder.vst3 in the headless host) to build/demo.wav and installs the plug-in for
# local hosts: the bundle in ~/.vst3, its VST2 entry for VST2 hosts in ~/.vst, and the native
# VST2 deliverable SkinthunderNKS beside it. The tests and benchmarks are built by
# scripts/test.sh.
set -eu
cd "$(dirname "$0")/.."
SKINTHUNDER_TARGETS="Skinthunder SkinthunderAAX SkinthunderNKS skinthunder-demo \
skinthunder-vst3host skinthunder-vst2host skinthunder-xvfb-run" ./scripts/build.sh build
./build/tools/demo/skinthunder-demo build/demo.wav --bundle build/Skinthunder.vst3
echo "Demo written to build/demo.wav"

# The whole bundle folder, replacing an older copy.
VST3_DIR="${HOME}/.vst3"
mkdir -p "$VST3_DIR"
rm -rf "$VST3_DIR/Skinthunder.vst3"
cp -R build/Skinthunder.vst3 "$VST3_DIR/Skinthunder.vst3"
echo "Plug-in installed to $VST3_DIR/Skinthunder.vst3"

# VST2 hosts scan ~/.vst for shared libraries. The bundle's binary carries the VST2 entry; a
# link to the installed copy keeps one binary, which finds its bundle's resources from there.
VST2_DIR="${HOME}/.vst"
mkdir -p "$VST2_DIR"
rm -f "$VST2_DIR/Skinthunder.so"
ln -s "$VST3_DIR/Skinthunder.vst3/Contents/$(uname -m)-linux/Skinthunder.so" "$VST2_DIR/Skinthunder.so"
echo "VST2 plug-in installed to $VST2_DIR/Skinthunder.so"

# The native VST2 deliverable is one self-contained library.
rm -f "$VST2_DIR/SkinthunderNKS.so"
cp build/SkinthunderNKS.so "$VST2_DIR/SkinthunderNKS.so"
echo "Native VST2 plug-in installed to $VST2_DIR/SkinthunderNKS.so"
