#!/bin/sh
# Installs the Debian packages the build needs, only those that are missing.
# Runs non-interactively (CI runs it as root with no standard input).
set -eu

PACKAGES="cmake g++ make pkg-config libsndfile1-dev libpugixml-dev libcairo2-dev \
libx11-dev libpango1.0-dev fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra locales \
libxtst-dev libxkbcommon-dev xvfb xauth openbox \
libgtest-dev libgmock-dev libbenchmark-dev juce-modules-source-data"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" != "0" ]; then
    SUDO="sudo"
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q </dev/null
$SUDO apt-get install -y -q --no-install-recommends $missing </dev/null
