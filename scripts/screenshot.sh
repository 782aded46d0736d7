#!/usr/bin/env bash
# Starts the program under Xvfb with a sample list (an answering device, one
# whose name does not resolve, a gap and one low on disk space), lets it run
# its first check cycle and saves a picture of the bar in each orientation,
# and of the vertical bar at a scale factor of 2: build/screenshots/
# bar-vertical.png, bar-horizontal.png and bar-vertical-2x.png. Then
# bar-quiet.png (scale 2): a device behind a failed one, one in a maintenance
# window and a failed one acknowledged through its tip's menu.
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

# The quiet marks, from a real cycle: Camera is reached through the failed
# Switch, Printer is in a maintenance window, and Server is acknowledged by a
# click on its tile, a right click on the tip and the menu's first entry.
scale=2
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cp -r build/program/tallylamp build/program/skins "$folder/"
printf '%s\r\n' "[Tally Lamp 2.20]" "Orientation=0" \
    "Device=Answers,127.0.0.1,No,,,No," \
    "Device=Switch,switch.invalid,No,,,No," \
    "Device=Camera,camera.invalid,No,,,No," \
    "Device=Printer,127.0.0.1,No,,,No," \
    "Device=Server,server.invalid,No,,,No," \
    "Via=Camera,Switch" \
    "Maintenance=Printer,until 2099-12-31 23:59" >"$folder/TallyLamp.ini"
QT_SCALE_FACTOR=$scale XDG_CONFIG_HOME="$folder/config" scripts/xvfb_display.py --screen 640x640x24 -- bash -c '
    "$1/tallylamp" & program=$!
    sleep 8
    bar=$(xdotool search --onlyvisible --name "^Tally Lamp v" | head -1)
    eval "$(xdotool getwindowgeometry --shell "$bar")"
    # The fifth tile: below the 18-pixel head, 26 pixels a tile.
    x=$((X + WIDTH / 2)); y=$((Y + $4 * (18 + 4 * 26 + 13)))
    xdotool mousemove "$x" "$y" click 1
    sleep 1
    xdotool mousemove "$((x - 10))" "$((y + 8))" click 3
    sleep 1
    xdotool key Down Return
    sleep 2
    "$2" "$3"
    kill -TERM "$program"
    wait "$program"' _ "$folder" "$grab" "$out/bar-quiet.png" "$scale"
rm -rf "$folder"
trap - EXIT
echo "saved $out/bar-quiet.png"
