#!/usr/bin/env bash
# Starts the program under Xvfb with a sample list (an answering device, one
# whose name does not resolve, a gap and one low on disk space), lets it run
# its first check cycle and saves a picture of the bar in each orientation,
# and of the vertical bar at a scale factor of 2: build/screenshots/
# bar-vertical.png, bar-horizontal.png and bar-vertical-2x.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel --target tallylamp screen_grab
mkdir -p build/screenshots
out="$(pwd)/build/screenshots"
grab="$(pwd)/build/app/screen_grab"

for shot in vertical horizontal vertical-2x; do
    orientation=${shot%-2x}
    scale=1
    if [[ $shot == *-2x ]]; then scale=2; fi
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
    QT_SCALE_FACTOR=$scale XDG_CONFIG_HOME="$folder/config" scripts/xvfb_display.py --screen 640x640x24 -- bash -c '
        "$1/tallylamp" & program=$!
        sleep 8
        "$2" "$3"
        kill -TERM "$program"
        wait "$program"' _ "$folder" "$grab" "$out/bar-$shot.png"
    rm -rf "$folder"
    trap - EXIT
    echo "saved $out/bar-$shot.png"
done
