// Full check cycles with real pings: 120 loopback devices, and 120 devices
// with one silent host in every batch of twelve (root only: the silent host
// lives in a network namespace the benchmark creates). Reports wall time per
// cycle, the most ping threads alive at once and the peak resident memory.
#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "core/Settings.h"
#include "fakes/FakeDiskSurvey.h"
#include "fakes/FakeTileBoard.h"
#include "fakes/ManualHandOver.h"
#include "fakes/RecordingCycleHost.h"
#include "fakes/RecordingUi.h"
#include "fakes/SilentHost.h"
#include "monitor/CheckCycle.h"
#include "monitor/DiskCheck.h"
#include "platform/linux/TICMP.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

using namespace tally;
using namespace tally::test;

constexpr int kDevices = 120;

long peakResidentKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs cycles over the devices the host function names (device i -> host).
template <typename HostOf> void runCycles(benchmark::State& state, HostOf hostOf) {
    try {
        TICMP probe;
    } catch (const TICMPException& failure) {
        state.SkipWithError(failure.what());
        return;
    }
    DeviceList devices;
    for (int i = 0; i < kDevices; ++i) {
        // Not "D" + text: GCC 12 misreads that at -O3 as overlapping copies.
        const std::string name = std::string("D").append(std::to_string(i));
        devices.append(DeviceLine::encode(name, hostOf(i), false, "None", "", false, ""));
    }
    Settings settings;
    AlertState alerts;
    FakeTileBoard board;
    RecordingUi timer;
    RecordingCycleHost host(board, alerts);
    FakeDiskSurvey disks;
    DiskCheck diskCheck(devices, board, alerts, disks);
    auto handOver = std::make_shared<ManualHandOver>();
    CheckCycle cycle({devices, settings, alerts, board, timer, host, diskCheck},
                     std::make_shared<TICMPFactory>(), handOver);
    TPingThread::resetPeak();
    for (auto _ : state) {
        const int done = host.cycles() + 1;
        cycle.startBatch();
        if (!handOver->runUntil([&] { return host.cycles() == done; }, std::chrono::seconds(60))) {
            state.SkipWithError("a cycle did not end within 60 s");
            return;
        }
    }
    state.counters["peak_ping_threads"] = TPingThread::peakRunning();
    state.counters["peak_rss_kb"] = static_cast<double>(peakResidentKb());
    state.counters["failed_devices"] = static_cast<double>(
        std::count(host.failedPerCycle.back().begin(), host.failedPerCycle.back().end(), ',') +
        (host.failedPerCycle.back().empty() ? 0 : 1));
}

void LoopbackCycle(benchmark::State& state) {
    runCycles(state, [](int i) { return "127.0.0." + std::to_string(i + 1); });
}
BENCHMARK(LoopbackCycle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void SilentHostInEveryBatch(benchmark::State& state) {
    SilentHost silent;
    if (!silent.ready()) {
        state.SkipWithError(SilentHost::skipReason());
        return;
    }
    runCycles(state, [&](int i) {
        return i % 12 == 5 ? silent.address() : "127.0.0." + std::to_string(i + 1);
    });
    state.counters["per_batch"] = benchmark::Counter(
        10.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(SilentHostInEveryBatch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
