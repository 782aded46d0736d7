#!/usr/bin/env bash
# The whole program's check cycle seen from the devices' side, against a
# plain socket loop seen the same way. A network namespace holds 120
# answering addresses and counts the echo requests it receives, stamped by
# the kernel (build/bench/echo_request_counter, an AF_PACKET socket: no
# packet capture tool is needed); the monitor side is a namespace of its
# own, joined to it by a veth pair. Three programs send there in turn:
#   floor     build/bench/echo_floor_loop: one socket, two echoes to each
#             device of a batch of twelve, every reply read before the next
#             batch (the cycle's pattern), three cycles;
#   bar       the program with its bar on the offscreen platform;
#   headless  the program as a service (--headless).
# For cycles 1-3 it prints the span from the first to the last echo request
# seen, per round, then the median and range over the rounds and the ratio
# of each program's median to the floor's.
#
# Usage: scripts/bench-program.sh [FOLDER [FOLDER2]]: the program in FOLDER
# (default build/program, built first); with FOLDER2 that program is run too
# in every round, as bar2 and headless2, for a before-and-after comparison
# under the same load. ROUNDS=n sets the rounds (default 3); each takes
# about 65 s a program run. Needs root (namespaces, AF_PACKET); exits 77
# without it. No packet capture tool is needed.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    echo "bench-program.sh needs root (network namespaces and a packet socket)" >&2
    exit 77
fi
rounds=${ROUNDS:-3}
devices=120
source=${1:-build/program}
second=${2:-}
cmake --build build --parallel 2 --target echo_request_counter echo_floor_loop >/dev/null
if [ $# -eq 0 ]; then
    cmake --build build --parallel 2 --target tallylamp >/dev/null
fi
counter="$PWD/build/bench/echo_request_counter"
floor="$PWD/build/bench/echo_floor_loop"

tag="tlbp$$"
mon="$tag-mon"
dev="$tag-dev"
net=10.213
work="$(mktemp -d)"
program=""
cleanup() {
    [ -n "$program" ] && kill -TERM "$program" 2>/dev/null && wait "$program" 2>/dev/null
    ip netns del "$mon" 2>/dev/null || true
    ip netns del "$dev" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The devices: every address on the devices' loopback, reached through one
# router address, so the monitor side resolves a single neighbour.
ip netns add "$mon"
ip netns add "$dev"
ip link add "${tag}m" type veth peer name "${tag}d"
ip link set "${tag}m" netns "$mon"
ip link set "${tag}d" netns "$dev"
ip -n "$mon" addr add "$net.0.1/24" dev "${tag}m"
ip -n "$mon" link set lo up
ip -n "$mon" link set "${tag}m" up
ip -n "$mon" route add "$net.1.0/24" via "$net.0.2"
# Ping sockets, as the README sets the machine up; the floor uses one too.
ip netns exec "$mon" sysctl -q -w net.ipv4.ping_group_range="0 2147483647"
ip -n "$dev" addr add "$net.0.2/24" dev "${tag}d"
ip -n "$dev" link set lo up
ip -n "$dev" link set "${tag}d" up
for ((n = 1; n <= devices; n++)); do
    echo "addr add $net.1.$n/32 dev lo"
done | ip -n "$dev" -batch -
# One echo first, so the neighbour is known before anything is measured.
ip netns exec "$mon" "$floor" "$net.1.1" 1 1 0

# A program's folder: a portable program with its settings beside it.
makeFolder() {
    mkdir -p "$2"
    cp -r "$1/tallylamp" "$1/skins" "$2/"
    cp "$1"/tallylamp-*.so "$2/" 2>/dev/null || true
    {
        printf '%s\r\n' "[Tally Lamp 2.20]" "Interval=3"
        for ((n = 1; n <= devices; n++)); do
            printf 'Device=Device %s,%s,No,,,No,\r\n' "$n" "$net.1.$n"
        done
    } >"$2/TallyLamp.ini"
}
makeFolder "$source" "$work/program"
runs="floor bar headless"
if [ -n "$second" ]; then
    makeFolder "$second" "$work/program2"
    runs="$runs bar2 headless2"
fi

# Starts the counter in the devices' namespace and returns once it listens.
startCounter() {
    rm -f "$work/ready"
    ip netns exec "$dev" "$counter" --interface "${tag}d" --cycles 3 --gap-ms 1000 \
        --seconds 150 --ready "$work/ready" >"$work/counted" &
    counting=$!
    while [ ! -e "$work/ready" ]; do sleep 0.05; done
}

# Prints the spans of cycles 1-3 of one run, or "-" for a cycle not seen.
spans() {
    awk -v want=$((2 * devices)) '
        { span[$2] = $6; if ($4 != want) short = short " cycle " $2 ": " $4 " requests" }
        END { printf "%s %s %s\n", span[1] ? span[1] : "-", span[2] ? span[2] : "-", span[3] ? span[3] : "-"
              if (short != "") print "  (" substr(short, 2) ")" > "/dev/stderr" }' "$work/counted"
}

runFloor() {
    startCounter
    ip netns exec "$mon" "$floor" "$net.1.1" "$devices" 3 1500
    wait "$counting" || true
}

# runProgram FOLDER [ARGUMENT...]
runProgram() {
    local folder=$1
    shift
    rm -rf "${folder:?}/home" "$folder"/history.sqlite*
    mkdir -p "$folder/home"
    startCounter
    ip netns exec "$mon" env HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config" \
        XDG_RUNTIME_DIR="$folder/home" QT_QPA_PLATFORM=offscreen \
        TALLYLAMP_WEB_HOST="http://127.0.0.1:9" "$folder/tallylamp" "$@" >/dev/null 2>&1 &
    program=$!
    wait "$counting" || true
    if kill -TERM "$program" 2>/dev/null; then
        wait "$program" 2>/dev/null || true
    fi
    program=""
}

echo "$devices answering devices in a namespace; span of each cycle's echo requests (ms)"
echo "as the devices receive them. Load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %-9s %9s %9s %9s\n' round run cycle1 cycle2 cycle3
for ((round = 1; round <= rounds; round++)); do
    for run in $runs; do
        case $run in
        floor) runFloor ;;
        bar) runProgram "$work/program" ;;
        headless) runProgram "$work/program" --headless ;;
        bar2) runProgram "$work/program2" ;;
        headless2) runProgram "$work/program2" --headless ;;
        esac
        line=$(spans)
        # shellcheck disable=SC2086
        printf '%-6s %-9s %9s %9s %9s\n' "$round" "$run" $line
        echo "$run $line" >>"$work/all"
    done
done
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "median (range) over $rounds rounds, and the median's ratio to the floor's"
awk -v runs="$runs" '
    function median(list, count,   sorted, i, j, t) {
        for (i = 1; i <= count; i++) sorted[i] = list[i]
        for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++)
            if (sorted[j] < sorted[i]) { t = sorted[i]; sorted[i] = sorted[j]; sorted[j] = t }
        low = sorted[1]; high = sorted[count]
        return count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
    }
    { for (c = 2; c <= 4; c++) if ($c != "-") { n = ++count[$1, c]; value[$1, c, n] = $c } }
    END {
        kinds = split(runs, order, " ")
        for (r = 1; r <= kinds; r++) {
            run = order[r]; line = sprintf("%-9s", run)
            for (c = 2; c <= 4; c++) {
                n = count[run, c]
                if (n == 0) { line = line "  cycle " c - 1 ": -"; continue }
                delete list
                for (i = 1; i <= n; i++) list[i] = value[run, c, i]
                m = median(list, n); med[run, c] = m
                cell = sprintf("%.2f (%.2f-%.2f)", m, low, high)
                if (run != "floor" && med["floor", c] > 0) cell = cell sprintf(" %.1fx", m / med["floor", c])
                line = line sprintf("  cycle %d: %-24s", c - 1, cell)
            }
            print line
        }
    }' "$work/all"
