#!/usr/bin/env bash
# Installs the dependencies, builds everything with the tests and runs them all; then runs every
# unit test again in an AddressSanitizer + UndefinedBehaviorSanitizer build, which also holds the
# fuzz targets, runs each fuzz target for a bounded time, and runs the threaded layers' tests in a
# ThreadSanitizer build. Each stage has a build tree of its own. GUI tests paint real components
# and run on a virtual X display that each stage starts for itself.
#
# The sanitizer trees build while the stage before them runs its tests: a build runs at a lower
# priority (nice) than the tests and fuzz targets beside it, so that they keep nearly all the
# processor time they need, and its output goes to build.log in its tree, shown when it fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# configure <tree> [cmake options...]
configure() {
    local tree="$1"
    shift
    cmake -S "$root" -B "$root/$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_BUILD_TESTS=ON "$@"
}

# Every test, the host tests included, which load the plug-ins built in the same tree, and one short
# smoke run of each benchmark.
run_all_tests() {
    xvfb-run -a ctest --test-dir "$root/build-tests" --output-on-failure -j "$(nproc)"
    xvfb-run -a "$root/build-tests/tools/editorsnapshot/vantor_editor_snapshot" "$root/build-tests/snapshots/editor"
}

# The unit tests under ASan + UBSan, built with clang so that the same tree builds the libFuzzer
# targets; the plug-ins and the host tests are left out of this tree.
run_address_sanitizer_tests() {
    UBSAN_OPTIONS="print_stacktrace=1" xvfb-run -a ctest --test-dir "$root/build-asan" --output-on-failure \
        -j "$(nproc)"
}

# Runs every fuzz target of the ASan tree at once, each for a bounded time (VANTOR_FUZZ_SECONDS,
# 30 by default) from its seeds in tests/fuzz/seeds/<target>; a crash, a leak, a hang or a failed
# check of a target fails the stage and leaves the input in artifacts/.
run_fuzz_targets() {
    local build="$root/build-asan"
    local seconds="${VANTOR_FUZZ_SECONDS:-30}"
    local targets=(state_blob_fuzz clipboard_text_fuzz preset_file_fuzz database_open_fuzz asset_box_fuzz
        server_reply_fuzz properties_file_fuzz scribble_state_fuzz)
    local pids=() failed=0
    mkdir -p "$build/fuzz-artifacts"
    for target in "${targets[@]}"; do
        # Each target's data folders go below a temporary folder of its own in the tree, made anew.
        rm -rf "$build/fuzz-tmp/$target"
        mkdir -p "$build/fuzz-corpus/$target" "$build/fuzz-tmp/$target"
        TMPDIR="$build/fuzz-tmp/$target" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" "$build/tests/fuzz/$target" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$build/fuzz-artifacts/$target-" "$build/fuzz-corpus/$target" \
            "$root/tests/fuzz/seeds/$target" > "$build/fuzz-artifacts/$target.log" 2>&1 &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        local target="${targets[$i]}"
        if wait "${pids[$i]}"; then
            echo "fuzz target $target: no fault in ${seconds} s"
        else
            echo "fuzz target $target FAILED:"
            tail -n 40 "$build/fuzz-artifacts/$target.log"
            failed=1
        fi
    done
    return $failed
}

# The test executables of the threaded layers: what the TSan tree builds and runs.
threaded="vj_core_base_tests vj_core_tests vj_gui_box_tests dsp_effect_tests vj_presets_tests vantor_model_tests vj_server_tests"

# The threaded layers' tests, and beside them the model library's: there only the vocal strip's
# response loader runs a thread of its own. Each run is bound by a chain of its own (the server
# tests take turns on the display; one harness case of the strip takes minutes under TSan), so the
# two run at the same time; the models' output follows the layers'.
run_thread_sanitizer_tests() {
    local failed=0
    TSAN_OPTIONS="halt_on_error=1" ctest --test-dir "$root/build-tsan" --output-on-failure \
        -j "$(nproc)" -L '^dsp_models_tests$' -R 'SillanSpaceSection|TaviSillanProcessor' \
        > "$root/build-tsan/models-tests.log" 2>&1 &
    local models=$!
    TSAN_OPTIONS="halt_on_error=1" xvfb-run -a ctest --test-dir "$root/build-tsan" --output-on-failure \
        -j "$(nproc)" -L "^($(echo $threaded | tr ' ' '|'))\$" || failed=1
    wait "$models" || failed=1
    cat "$root/build-tsan/models-tests.log"
    return $failed
}

# build_in_background <tree> [cmake --build options...]: starts the build at a lower priority and
# sets build_pid.
build_in_background() {
    local tree="$1"
    shift
    nice -n 10 cmake --build "$root/$tree" "$@" > "$root/$tree/build.log" 2>&1 &
    build_pid=$!
}

# finish_build <tree> <pid>: waits for a build of build_in_background.
finish_build() {
    if ! wait "$2"; then
        echo "building $1 FAILED:"
        tail -n 60 "$root/$1/build.log"
        return 1
    fi
}

bash "$root/tools/install-deps.sh"
source "$root/tools/build-env.sh"
# A build left running when a stage fails stops with the script.
trap 'kill $(jobs -p) 2> /dev/null || true' EXIT

# Line tables only (-g1), as in the sanitizer trees: failures and stack traces still name file and
# line, and the tree compiles in about a quarter less time.
configure build-tests -DVANTOR_BUILD_BENCH=ON -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
CC=clang CXX=clang++ configure build-asan -DVANTOR_SANITIZER=address -DVANTOR_BUILD_PLUGINS=OFF \
    -DVANTOR_BUILD_FUZZ=ON
configure build-tsan -DVANTOR_BUILD_PLUGINS=OFF -DVANTOR_SANITIZER=thread

cmake --build "$root/build-tests"
build_in_background build-asan
asan_build=$build_pid
run_all_tests

finish_build build-asan "$asan_build"
build_in_background build-tsan --target $threaded dsp_models_tests
tsan_build=$build_pid
run_address_sanitizer_tests
run_fuzz_targets

finish_build build-tsan "$tsan_build"
run_thread_sanitizer_tests
