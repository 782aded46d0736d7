#!/usr/bin/env bash
# Starts the program offscreen with 20 loopback devices and reports its
# resident memory and the processor time it used while idle between cycles.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build build --parallel --target tallylamp >/dev/null
folder="$(mktemp -d)"
trap 'kill -TERM "$program" 2>/dev/null && wait "$program"; rm -rf "$folder"' EXIT
cp -r build/program/tallylamp build/program/skins "$folder/"
{
    printf '%s\r\n' "[Tally Lamp 2.20]" "Interval=55"
    for n in $(seq 1 20); do printf 'Device=Device %s,127.0.0.1,No,,,No,\r\n' "$n"; done
} >"$folder/TallyLamp.ini"
XDG_CONFIG_HOME="$folder/config" QT_QPA_PLATFORM=offscreen "$folder/tallylamp" 2>/dev/null &
program=$!
sleep 5
ticks() { awk '{print $14 + $15}' "/proc/$program/stat"; }
before=$(ticks)
sleep 20
after=$(ticks)
rss=$(awk '/VmRSS/ {print $2, $3}' "/proc/$program/status")
hz=$(getconf CLK_TCK)
echo "resident memory with 20 devices: $rss"
echo "threads while idle: $(ls "/proc/$program/task" | wc -l)"
echo "processor time in 20 s idle: $(( (after - before) * 1000 / hz )) ms"
