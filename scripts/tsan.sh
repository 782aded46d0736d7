#!/usr/bin/env bash
# Builds the engine's tests (check cycle, host checker, disk check, echo,
# service checks, the hand-over of results to the interface thread, and the
# history's writer and checkpoint threads) with
# Clang 14 and ThreadSanitizer in build-tsan/ and runs them. Fails on any
# test failure or data race report.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DTALLY_SANITIZER=thread \
    -DTALLY_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-tsan --target monitor_tests queued_completion_tests platform_tests \
    history_store_tests --parallel

# Allocations and descriptor writes made inside the Qt and GLib libraries,
# which are not built for this check, are handed between threads under
# their own locks (futexes this build cannot see; Qt Network's HTTP thread
# does so for every request): only this build's own code is judged.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$PWD/scripts/tsan.supp"
build-tsan/tests/monitor/monitor_tests --gtest_brief=1
QT_QPA_PLATFORM=offscreen build-tsan/tests/ui/queued_completion_tests --gtest_brief=1
# The misbehaving servers are a forked child that starts threads, which this
# build refuses after a fork from a program with threads: those two tests run
# in the main suite only.
build-tsan/tests/platform/platform_tests --gtest_brief=1 \
    --gtest_filter='SocketEchoPollerTest.*:NameLookupsTest.*:QtServicePollerTest.*:QtServicePollerProxyTest.*:-QtServicePollerTest.AFailedCheckSaysWhy:QtServicePollerTest.MisbehavingServersNeitherHarmNeighboursNorLeaveAnythingBehind'
# The service checks' name-server test forks a child that starts threads,
# which this build refuses when the forking program has threads (Qt's name
# lookups keep some a while): it runs alone.
build-tsan/tests/platform/platform_tests --gtest_brief=1 --gtest_filter='QtServicePollerLookupTest.*'
build-tsan/tests/platform/platform_tests --gtest_brief=1 --gtest_filter='SocketEchoPollerLookupTest.*'
# The history's writer thread, its checkpoints and two writers on one file.
build-tsan/tests/history/history_store_tests --gtest_brief=1
