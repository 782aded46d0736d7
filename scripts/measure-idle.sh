#!/usr/bin/env bash
# Starts the program offscreen with 20 loopback devices and reports, while it
# idles between cycles: its threads by name at several moments, its resident
# memory with the largest mappings behind it, and the processor time it used.
# Usage: measure-idle.sh [program folder]; without one, the build's program is
# built and measured. MAPPINGS_SHOWN=n lists n mappings instead of 15.
set -euo pipefail
cd "$(dirname "$0")/.."

source=${1:-build/program}
if [ $# -eq 0 ]; then
    cmake --build build --parallel 2 --target tallylamp >/dev/null
fi
folder="$(mktemp -d)"
trap 'kill -TERM "$program" 2>/dev/null && wait "$program"; rm -rf "$folder"' EXIT
cp -r "$source/tallylamp" "$source/skins" "$folder/"
# The modules it loads on first use, when the folder has them beside it.
cp "$source"/tallylamp-*.so "$folder/" 2>/dev/null || true
{
    printf '%s\r\n' "[Tally Lamp 2.20]" "Interval=55"
    for n in $(seq 1 20); do printf 'Device=Device %s,127.0.0.1,No,,,No,\r\n' "$n"; done
} >"$folder/TallyLamp.ini"
XDG_CONFIG_HOME="$folder/config" QT_QPA_PLATFORM=offscreen "$folder/tallylamp" 2>/dev/null &
program=$!
started=$SECONDS

waitUntil() { sleep $(($1 - (SECONDS - started))); }
ticks() { awk '{print $14 + $15}' "/proc/$program/stat"; }
threads() {
    local comms names
    comms=$(cat /proc/"$program"/task/*/comm | sort)
    names=$(uniq -c <<<"$comms" | awk '{$1 = $1 "x"; print}' | paste -sd, - | sed 's/,/, /g')
    echo "threads at $1 s: $(wc -l <<<"$comms") ($names)"
}
# Resident kB per mapped file, anonymous memory grouped as one.
residentByMapping() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anonymous]"
                                   if (name ~ /^\[(heap|stack)/) name = "[anonymous]" }
         /^Rss:/ { rss[name] += $2 }
         END { for (name in rss) if (rss[name] > 0) print rss[name], name }' \
        "/proc/$program/smaps" | sort -rn
}

waitUntil 5
before=$(ticks)
waitUntil 10
threads 10
waitUntil 25
after=$(ticks)
threads 25
rss=$(awk '/VmRSS/ {print $2, $3}' "/proc/$program/status")
mappings=$(residentByMapping)
waitUntil 50
threads 50
hz=$(getconf CLK_TCK)
echo "resident memory with 20 devices at 25 s: $rss"
echo "$mappings" | awk '$2 == "[anonymous]" { anon += $1; next } { files += $1 }
    END { printf "  mapped files %d kB, anonymous %d kB\n", files, anon }'
echo "  largest mappings (kB):"
echo "$mappings" | head -"${MAPPINGS_SHOWN:-15}" | awk '{ printf "  %7d  %s\n", $1, $2 }'
echo "processor time in 20 s idle: $(((after - before) * 1000 / hz)) ms"
echo "resident memory at 50 s: $(awk '/VmRSS/ {print $2, $3}' "/proc/$program/status")"
