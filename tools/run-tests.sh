#!/usr/bin/env bash
# Installs the dependencies, builds everything with the tests and runs them all; then runs the
# threaded layers' tests again in a ThreadSanitizer build, and each fuzz target for a bounded time.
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

# Builds the libFuzzer targets with clang and AddressSanitizer and runs each for a bounded time
# (VANTOR_FUZZ_SECONDS, 30 by default) from its seeds in tests/fuzz/seeds/<target>; a crash, a
# leak, a hang or a failed check of a target fails the stage and leaves the input in artifacts/.
run_fuzz_targets() {
    local build="$root/build-fuzz"
    local seconds="${VANTOR_FUZZ_SECONDS:-30}"
    local targets="state_blob_fuzz clipboard_text_fuzz preset_file_fuzz database_open_fuzz asset_box_fuzz"
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DVANTOR_BUILD_TESTS=ON -DVANTOR_BUILD_FUZZ=ON -DVANTOR_SANITIZER=address -DVANTOR_BUILD_PLUGINS=OFF
    cmake --build "$build" --target vantor_fuzz_targets
    mkdir -p "$build/artifacts"
    for target in $targets; do
        mkdir -p "$build/corpus/$target"
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" "$build/tests/fuzz/$target" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$build/artifacts/$target-" "$build/corpus/$target" "$root/tests/fuzz/seeds/$target"
    done
}
run_fuzz_targets
