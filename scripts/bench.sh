#!/usr/bin/env bash
# Builds the benchmarks and prints their figures.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel --target settings_file_bench check_cycle_bench command_runner_bench history_bench \
    tallylamp-gateway
build/bench/settings_file_bench
build/bench/check_cycle_bench
build/bench/history_bench
# For scale beside the check cycle: fping over the same loopback hosts, one
# and two echoes per host, all hosts at once (-i 0; needs root) and with its
# default spacing of 10 ms between packets.
loopback_hosts() {
    for ((i = 0; i < $1; i++)); do
        n=$((i + 1))
        echo "127.0.$((n / 250)).$((n % 250 + 1))"
    done
}
fping_ms() {
    local start end
    start=$(date +%s%N)
    fping -q "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
# Processor time (user + system) of one fping run, beside the cycle's
# process_cpu_ms: the mean of 20 runs, as the clock ticks in 10 ms.
fping_cpu_ms() {
    /usr/bin/time -f '%U %S' sh -c 'for run in $(seq 20); do fping -q "$@"; done' fping "$@" \
        2>&1 >/dev/null | tail -1 | awk '{printf "%.2f", ($1 + $2) * 1000 / 20}'
}
if command -v fping >/dev/null; then
    for devices in 120 999; do
        hosts=$(loopback_hosts "$devices")
        # shellcheck disable=SC2086
        echo "fping, $devices loopback hosts:" \
            "-c1 -i0 $(fping_ms -c1 -i0 $hosts) ms," \
            "-c2 -i0 -p10 $(fping_ms -c2 -i0 -p10 $hosts) ms," \
            "-c1 (default spacing) $(fping_ms -c1 $hosts) ms," \
            "CPU of -c2 -i0 -p10 $(fping_cpu_ms -c2 -i0 -p10 $hosts) ms"
    done
fi
build/bench/command_runner_bench
# The notification gateway: requests answered per second, with delivery to a
# local SMTP server (Debian's python3, which has python3-aiosmtpd).
TALLY_PROGRAM_DIR="$PWD/build/program" /usr/bin/python3 bench/gateway_bench.py
