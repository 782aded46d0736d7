#!/usr/bin/env bash
# Builds the fuzz targets with Clang 14 (AddressSanitizer, UndefinedBehavior-
# Sanitizer, leak checks) in build-fuzz/ and runs each for SECONDS (default 30)
# on a copy of its seed corpus. Fails on any crash, leak, timeout or sanitizer
# report; the input that caused it is kept in build-fuzz/runs/<target>/.
# TALLY_FUZZ_SEED fixes libFuzzer's random seed (CI does, so that a failure
# there comes back on the next run); unset, every run explores afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"

scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DTALLY_BUILD_FUZZERS=ON \
    -DTALLY_BUILD_TESTS=OFF -DTALLY_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target fuzzers --parallel

runs=build-fuzz/runs
rm -rf "$runs"
failed=()
for seeds in fuzz/corpus/*/; do
    target=$(basename "$seeds")
    run="$runs/$target"
    mkdir -p "$run/corpus"
    cp "$seeds"* "$run/corpus/"
    # A fresh corpus copy: what the run adds stays out of the committed seeds.
    if build-fuzz/fuzz/"fuzz_$target" "$run/corpus" -artifact_prefix="$run/" \
        -seed="${TALLY_FUZZ_SEED:-0}" -max_total_time="$seconds" -detect_leaks=1 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 >"$run/log" 2>&1; then
        result=ok
    else
        result=FAILED
        failed+=("$target")
    fi
    runs_done=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$run/log")
    coverage=$(grep -o 'cov: [0-9]*' "$run/log" | tail -1 || true)
    printf '%-16s %-6s %8s runs %6s/s  %s  corpus %s\n' "$target" "$result" \
        "${runs_done:-?}" "${rate:-?}" "${coverage:-cov: ?}" "$(ls "$run/corpus" | wc -l)"
    if [[ $result == FAILED ]]; then tail -n 60 "$run/log"; fi
done

if ((${#failed[@]} > 0)); then
    echo "Fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
