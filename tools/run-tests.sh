#!/usr/bin/env bash
# Installs the dependencies, builds everything with the tests and runs them all.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
source "$root/tools/build-env.sh"
cmake -S "$root" -B "$root/build-tests" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_BUILD_TESTS=ON
cmake --build "$root/build-tests"
ctest --test-dir "$root/build-tests" --output-on-failure -j "$(nproc)"
