#!/usr/bin/env bash
# ardour_render_test.sh TYPE PLUGIN WORK PLUGIN_USER_FOLDER
#
# Renders a tone through the plug-in in headless Ardour (render.sh), once with the default settings
# and once with the power off, and checks both renders (check_render.py). TYPE is VST3 (PLUGIN the
# bundle) or LXVST (PLUGIN the shared library). WORK is emptied and holds everything, HOME and
# Ardour's settings included; the plug-in's own user data folder is removed first, so the renders
# start from its defaults whatever ran before. A render that does not finish within 60 s fails the test. Exits 77
# (skipped) when Ardour or sox is not installed.
set -uo pipefail
type=$1 plugin=$(readlink -f "$2") work=$3 pluginUserFolder=$4
here="$(cd "$(dirname "$0")" && pwd)"
for tool in ardour7-export ardour7-lua sox soxi python3; do
    command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 77; }
done

rm -rf "$work" "$pluginUserFolder"
mkdir -p "$work/home"
export HOME="$work/home"
sox -n -r 48000 -c 2 -b 32 -e float "$work/in.wav" synth 3 sine 440 sine 660 vol 0.9 || exit 1

# A render that hangs fails at once. One that stops with an error (Ardour's scan or session set-up
# failing on a loaded machine) is tried once more, with its output kept in the log.
render() {
    local name=$1 settings=$2 attempt status
    for attempt in 1 2; do
        ARDOUR_WORK="$work/$name-$attempt" timeout 60 bash "$here/render.sh" "$plugin" "$type" "Tavi Vantor" \
            "$settings" "$work/in.wav" "$work/$name.wav"
        status=$?
        if [ $status -eq 0 ]; then
            return
        elif [ $status -eq 124 ]; then
            echo "FAILED: the $name render did not finish within 60 s"
            exit 1
        fi
        echo "the $name render failed ($status) on attempt $attempt"
    done
    echo "FAILED: the $name render failed twice"
    exit 1
}

render compressed ""
render bypassed "0=0"
python3 "$here/check_render.py" "$work/in.wav" "$work/compressed.wav" "$work/bypassed.wav"
