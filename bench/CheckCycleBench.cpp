// Full check cycles with real pings over loopback devices (120 and 999),
// both with the test's plain hand-over and through the Qt event loop the
// program runs; a cycle with one silent host in every batch of twelve (root
// only: the silent host lives in a network namespace the benchmark
// creates); the memory a long run of cycles keeps; and, for scale, the
// floor: one socket sending each batch's echoes and reading the replies.
#include "FloorSocket.h"
#include "fakes/CycleStandIns.h"
#include "fakes/EventLoopUntil.h"
#include "fakes/ManualHandOver.h"
#include "fakes/PingRights.h"
#include "fakes/SilentHost.h"
#include "monitor/CheckCycle.h"
#include "monitor/DiskCheck.h"
#include "platform/linux/SocketEchoPoller.h"
#include "ui/QtUiWait.h"
#include "ui/QueuedCompletion.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace {

using namespace tally;
using namespace tally::test;
using HostOf = std::function<std::string(int)>;

long peakResidentKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Processor time (user and system) of every thread of the process so far.
double processCpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1000.0 +
               static_cast<double>(time.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Voluntary and forced switches of every thread so far: each hand-over
// between threads that finds its receiver waiting costs at least one.
double contextSwitches() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw);
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE) / 1024;
}

// 127.0.0.1 onwards; every address of 127/8 answers on loopback.
std::string loopbackHost(int i) {
    const int n = i + 1;
    return "127.0." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
}

bool pingingAllowed(benchmark::State& state) {
    std::string why;
    if (test::pingingAllowed(why))
        return true;
    state.SkipWithError(why.c_str());
    return false;
}

// A check cycle with everything but the pings and the hand-over stood in;
// its pings go through the poller, as the program's do.
struct CycleRig : CycleStandIns {
    std::unique_ptr<CheckCycle> cycle;

    CycleRig(int deviceCount, const HostOf& hostOf, std::shared_ptr<CompletionHandOver> handOver) {
        for (int i = 0; i < deviceCount; ++i) {
            // Not "D" + text: GCC 12 misreads that at -O3 as overlapping copies.
            const std::string name = std::string("D").append(std::to_string(i));
            devices.append(DeviceLine::encode(name, hostOf(i), false, "None", "", false, ""));
        }
        cycle = std::make_unique<CheckCycle>(parts(), std::make_shared<SocketEchoPoller>(),
                                             std::move(handOver));
    }

    // The stand-ins record every call; a long run drops the records so that
    // only the engine's own memory is measured.
    void forgetRecords() {
        board.highlights.clear();
        timer.calls.clear();
        host.failedPerCycle.clear();
        host.lowDiskPerCycle.clear();
    }

    int failedDevices() const {
        const std::string& failed = host.failedPerCycle.back();
        return failed.empty() ? 0
                              : static_cast<int>(std::count(failed.begin(), failed.end(), ',')) + 1;
    }
};

// One cycle with the plain hand-over: the bench's thread runs the
// completions, beside the event loop the poller works from.
bool runCycle(CycleRig& rig, ManualHandOver& handOver) {
    const int done = rig.host.cycles() + 1;
    rig.cycle->startBatch();
    return runHandOverUntil(
        handOver, [&] { return rig.host.cycles() == done; }, std::chrono::seconds(60));
}

void runCycles(benchmark::State& state, const HostOf& hostOf) {
    if (!pingingAllowed(state))
        return;
    auto handOver = std::make_shared<ManualHandOver>();
    CycleRig rig(static_cast<int>(state.range(0)), hostOf, handOver);
    const double cpuBefore = processCpuMs();
    const double switchesBefore = contextSwitches();
    for (auto _ : state) {
        if (!runCycle(rig, *handOver)) {
            state.SkipWithError("a cycle did not end within 60 s");
            return;
        }
    }
    // All threads', the look-up ones included, unlike the CPU column.
    state.counters["process_cpu_ms"] =
        (processCpuMs() - cpuBefore) / static_cast<double>(state.iterations());
    state.counters["switches"] =
        (contextSwitches() - switchesBefore) / static_cast<double>(state.iterations());
    state.counters["peak_rss_kb"] = static_cast<double>(peakResidentKb());
    state.counters["failed_devices"] = rig.failedDevices();
}

void LoopbackCycle(benchmark::State& state) {
    runCycles(state, loopbackHost);
}
BENCHMARK(LoopbackCycle)->Arg(120)->Arg(999)->Unit(benchmark::kMillisecond)->UseRealTime();

// As the program runs it: completions queued to the Qt event loop, and the
// cycle's pass over pending window events between batches.
void LoopbackCycleThroughTheEventLoop(benchmark::State& state) {
    if (!pingingAllowed(state))
        return;
    CycleRig rig(static_cast<int>(state.range(0)), loopbackHost,
                 std::make_shared<QueuedCompletion>());
    rig.host.duringEvents = &QtUiWait::processPendingEvents;
    QTimer wakeUp; // so the wait below notices a deadline
    wakeUp.start(100);
    for (auto _ : state) {
        const int done = rig.host.cycles() + 1;
        const QDeadlineTimer deadline(60'000);
        rig.cycle->startBatch();
        while (rig.host.cycles() < done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (rig.host.cycles() < done) {
            state.SkipWithError("a cycle did not end within 60 s");
            return;
        }
    }
    state.counters["failed_devices"] = rig.failedDevices();
}
BENCHMARK(LoopbackCycleThroughTheEventLoop)
    ->Arg(120)
    ->Arg(999)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void SilentHostInEveryBatch(benchmark::State& state) {
    SilentHost silent;
    if (!silent.ready()) {
        state.SkipWithError(SilentHost::skipReason());
        return;
    }
    runCycles(state, [&](int i) { return i % 12 == 5 ? silent.address() : loopbackHost(i); });
    state.counters["per_batch"] = benchmark::Counter(static_cast<double>(state.range(0) / 12),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(SilentHostInEveryBatch)
    ->Arg(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// What a long run keeps: the resident set once every host's latency history
// is full (a bounded store that grows over its first sixty cycles), and its
// growth over 1,000 further cycles of 999 devices.
void ResidentGrowthOverLongRun(benchmark::State& state) {
    if (!pingingAllowed(state))
        return;
    auto handOver = std::make_shared<ManualHandOver>();
    CycleRig rig(999, loopbackHost, handOver);
    const auto cycles = [&](long count) {
        for (long cycle = 0; cycle < count; ++cycle) {
            if (!runCycle(rig, *handOver))
                return false;
            rig.forgetRecords();
        }
        return true;
    };
    cycles(static_cast<long>(LatencyHistory::kChecksKept) + 20);
    const long before = residentKb();
    long halfway = 0;
    for (auto _ : state) {
        const bool ran = cycles(state.range(0) / 2) && (halfway = residentKb()) > 0 &&
                         cycles(state.range(0) - state.range(0) / 2);
        if (!ran) {
            state.SkipWithError("a cycle did not end within 60 s");
            return;
        }
    }
    const long after = residentKb();
    state.counters["rss_before_kb"] = static_cast<double>(before);
    state.counters["rss_growth_kb"] = static_cast<double>(after - before);
    // Growth that goes on in the second half is a leak; growth that stops
    // is the allocator settling.
    state.counters["rss_growth_2nd_half_kb"] = static_cast<double>(after - halfway);
}
BENCHMARK(ResidentGrowthOverLongRun)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void PlainSocketFloor(benchmark::State& state) {
    const bench::FloorSocket socket;
    if (!socket.open()) {
        state.SkipWithError("no ICMP socket may be opened");
        return;
    }
    for (auto _ : state) {
        if (!bench::floorBatches(socket, static_cast<int>(state.range(0)), loopbackHost)) {
            state.SkipWithError("a reply did not come within 2 s");
            return;
        }
    }
}
BENCHMARK(PlainSocketFloor)->Arg(120)->Arg(999)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
