#!/usr/bin/env bash
# Starts the program under Xvfb with a sample list (an answering device, one
# whose name does not resolve, a gap and one low on disk space), lets it run
# its first check cycle and saves a picture of the bar in each orientation:
# build/screenshots/bar-vertical.png and bar-horizontal.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel --target tallylamp screen_grab
mkdir -p build/screenshots
out="$(pwd)/build/screenshots"
grab="$(pwd)/build/app/screen_grab"

for orientation in vertical horizontal; do
    folder="$(mktemp -d)"
    trap 'rm -rf "$folder"' EXIT
    cp -r build/program/tallylamp build/program/skins "$folder/"
    flag=0
    if [[ $orientation == horizontal ]]; then flag=1; fi
    printf '%s\r\n' "[Tally Lamp 2.20]" "Orientation=$flag" \
        "Device=Answers,127.0.0.1,No,,,No," \
        "Device=Silent,silent.invalid,No,,,No," \
        "Device= , , , , ,," \
        "Device=Low disk,127.0.0.1,No,%>1,/,No," >"$folder/TallyLamp.ini"
    XDG_CONFIG_HOME="$folder/config" scripts/xvfb_display.py --screen 320x320x24 -- bash -c '
        "$1/tallylamp" & program=$!
        sleep 8
        "$2" "$3"
        kill -TERM "$program"
        wait "$program"' _ "$folder" "$grab" "$out/bar-$orientation.png"
    rm -rf "$folder"
    trap - EXIT
    echo "saved $out/bar-$orientation.png"
done
