#!/usr/bin/env bash
# Renders a plug-in through headless Ardour again and again, optionally with every core kept busy,
# and records the threads of any render that does not finish in time.
#
#   tools/ardour-render-loop.sh PLUGIN TYPE NAME RENDERS [LOAD_PROCESSES] [SECONDS_PER_RENDER]
#
# TYPE and NAME as for tests/host/ardour/render.sh (VST3 or LXVST, "Tavi Vantor"). LOAD_PROCESSES busy
# loops run beside the renders (default 0), at the niceness LOAD_NICENESS (default 19). A render that takes longer than
# SECONDS_PER_RENDER (default 60) counts as hung: the stacks of every thread of its ardour7-export are
# written with gdb into the work folder, then it is killed. Work files go to ARDOUR_WORK (a new
# temporary folder by default), which also serves as HOME so that Ardour's settings stay there.
# FRESH_FOLDER, when set, is deleted before each render: the plug-in's user data folder, so that
# every render is the plug-in's first start on a new machine. INPUT, when set, is the WAV file to render
# instead of a 3 s sine; SETTINGS the plug-in settings as for render.sh ("idx=val,..."). An empty NAME
# renders the track without a plug-in. CALL_LOG, when set, runs every export under gdb with
# tools/ardour-call-log.py: calls-N.log in the work folder then lists what the plug-in asked of the
# host during render N, from which thread and when, beside the export's steps; a hung render is
# interrupted rather than attached to, and a crashed one stopped, so that the log ends with the
# stacks of all its threads. Renders take a few seconds longer so.
set -uo pipefail
plugin=$1 type=$2 name=$3 renders=$4 load=${5:-0} limit=${6:-60}
here="$(cd "$(dirname "$0")/.." && pwd)"
work=${ARDOUR_WORK:-$(mktemp -d)}
mkdir -p "$work/home"
export HOME="$work/home"

if [ -n "${INPUT:-}" ]; then
    cp "$INPUT" "$work/in.wav"
else
    sox -n -r 48000 -c 2 -b 32 -e float "$work/in.wav" synth 3 sine 440 vol 0.9
fi

if [ -n "${CALL_LOG:-}" ]; then
    # render.sh finds this ardour7-export first; it runs the real one under gdb.
    mkdir -p "$work/bin"
    printf '#!/bin/sh\nexec gdb -q -batch -x "%s" --args /bin/sh "%s" "$@"\n' \
        "$here/tools/ardour-call-log.py" "$(command -v ardour7-export)" > "$work/bin/ardour7-export"
    chmod +x "$work/bin/ardour7-export"
    export PATH="$work/bin:$PATH"
fi

busy=()
for ((i = 0; i < load; ++i)); do
    nice -n "${LOAD_NICENESS:-19}" bash -c 'while :; do :; done' &
    busy+=($!)
done
trap 'for p in "${busy[@]}"; do kill "$p" 2>/dev/null; done' EXIT

hung=0 failed=0
for ((n = 1; n <= renders; ++n)); do
    rm -f "$work/out.wav"
    [ -n "${FRESH_FOLDER:-}" ] && rm -rf "$FRESH_FOLDER"
    CALL_LOG_FILE="$work/calls-$n.log" ARDOUR_WORK="$work/render" setsid bash "$here/tests/host/ardour/render.sh" \
        "$plugin" "$type" "$name" "${SETTINGS:-}" "$work/in.wav" "$work/out.wav" > "$work/render-$n.log" 2>&1 &
    pid=$!
    waited=0
    while kill -0 "$pid" 2>/dev/null && ((waited < limit * 10)); do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        hung=$((hung + 1))
        if [ -n "${CALL_LOG:-}" ]; then
            # The export is gdb's already: interrupted, it gets its stacks logged by the script.
            for export in $(pgrep -s "$pid" -x ardour7-export); do kill -INT "$export"; done
            for ((waited = 0; waited < 300 && $(pgrep -c -s "$pid" -x gdb) > 0; ++waited)); do sleep 0.1; done
            where="$work/calls-$n.log"
        else
            for export in $(pgrep -s "$pid" -x ardour7-export; pgrep -s "$pid" -f "ardour-7.*export"); do
                gdb -batch -p "$export" -ex "thread apply all bt" > "$work/hang-$n-$export.txt" 2>&1
            done
            where="$work/hang-$n-*.txt"
        fi
        kill -- -"$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        echo "render $n: HUNG after ${limit} s, stacks in $where"
    elif ! wait "$pid"; then
        failed=$((failed + 1))
        echo "render $n: failed, see $work/render-$n.log"
    else
        echo "render $n: $(tail -n 1 "$work/render-$n.log")"
    fi
done
echo "$renders renders: $hung hung, $failed failed"
[ "$hung" -eq 0 ] && [ "$failed" -eq 0 ]
