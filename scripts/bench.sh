#!/usr/bin/env bash
# Builds the benchmarks and prints their figures.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel --target settings_file_bench check_cycle_bench command_runner_bench \
    tallylamp-gateway
build/bench/settings_file_bench
build/bench/check_cycle_bench
build/bench/command_runner_bench
# The notification gateway: requests answered per second, with delivery to a
# local SMTP server (Debian's python3, which has python3-aiosmtpd).
TALLY_PROGRAM_DIR="$PWD/build/program" /usr/bin/python3 bench/gateway_bench.py
