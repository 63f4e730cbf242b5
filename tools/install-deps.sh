#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (Debian 12); only a missing package
# needs root.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source juce-modules-source-data juce-tools
    fst-dev lv2-dev
    libsqlite3-dev sqlite3
    libasound2-dev libflac-dev libvorbis-dev
    libpng-dev libfreetype-dev fonts-open-sans fonts-comic-neue
    libcurl4-gnutls-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth libx11-dev
    clang libclang-rt-14-dev
    groff
    poppler-utils
    ardour sox
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages: ${missing[*]}" >&2
        echo "install them as root: sudo bash tools/install-deps.sh" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
