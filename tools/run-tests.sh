#!/usr/bin/env bash
# Installs the dependencies, builds everything with the tests and runs them all; then runs every
# test again in an AddressSanitizer + UndefinedBehaviorSanitizer build, and the threaded layers'
# tests in a ThreadSanitizer build. Each stage has a build tree of its own.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# configure <tree> [cmake options...]
configure() {
    local tree="$1"
    shift
    cmake -S "$root" -B "$root/$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_BUILD_TESTS=ON "$@"
}

run_all_tests() {
    configure build-tests
    cmake --build "$root/build-tests"
    ctest --test-dir "$root/build-tests" --output-on-failure -j "$(nproc)"
}

# Unit tests and the host tests, which load the plug-ins built in the same tree.
run_address_sanitizer_tests() {
    configure build-asan -DVANTOR_SANITIZER=address
    cmake --build "$root/build-asan"
    UBSAN_OPTIONS="print_stacktrace=1" ctest --test-dir "$root/build-asan" --output-on-failure -j "$(nproc)"
}

run_thread_sanitizer_tests() {
    local threaded="vj_core_base_tests vj_core_tests vj_gui_box_tests dsp_effect_tests vj_presets_tests vantor_model_tests"
    configure build-tsan -DVANTOR_BUILD_PLUGINS=OFF -DVANTOR_SANITIZER=thread
    cmake --build "$root/build-tsan" --target $threaded
    TSAN_OPTIONS="halt_on_error=1" ctest --test-dir "$root/build-tsan" --output-on-failure -j "$(nproc)" \
        -L "^($(echo $threaded | tr ' ' '|'))\$"
}

bash "$root/tools/install-deps.sh"
source "$root/tools/build-env.sh"
run_all_tests
run_address_sanitizer_tests
run_thread_sanitizer_tests
