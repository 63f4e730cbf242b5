#!/usr/bin/env bash
# Installs the dependencies, builds everything with the tests and runs them all; then runs the
# threaded layers' tests again in a ThreadSanitizer build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
source "$root/tools/build-env.sh"

cmake -S "$root" -B "$root/build-tests" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_BUILD_TESTS=ON
cmake --build "$root/build-tests"
# GUI tests paint real components: they run on a virtual X display of their own.
xvfb-run -a ctest --test-dir "$root/build-tests" --output-on-failure -j "$(nproc)"
xvfb-run -a "$root/build-tests/tools/editorsnapshot/vantor_editor_snapshot" "$root/build-tests/snapshots/editor"

threaded="vj_core_base_tests vj_core_tests vj_gui_box_tests"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_BUILD_TESTS=ON \
      -DVANTOR_BUILD_PLUGINS=OFF -DVANTOR_SANITIZER=thread
cmake --build "$root/build-tsan" --target $threaded
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir "$root/build-tsan" --output-on-failure -j "$(nproc)" \
      -L "$(echo $threaded | tr ' ' '|')"
