#!/usr/bin/env bash
# Installs the dependencies, builds the plug-ins in Release and installs them for the current user
# (~/.vst3, ~/.vst) together with the installation data folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
source "$root/tools/build-env.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_BUILD_TESTS=OFF
cmake --build "$root/build-release"
cmake --install "$root/build-release"
