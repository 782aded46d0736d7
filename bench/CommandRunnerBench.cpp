#include "platform/linux/ShellProcessRunner.h"
#include "platform/linux/SystemClock.h"
#include "support/ShellCommandRunner.h"

#include <benchmark/benchmark.h>

namespace {

// A command that ends at once costs the start of a shell, not a wait step.
void RunCommandThatEndsAtOnce(benchmark::State& state) {
    tally::ShellProcessRunner processes;
    tally::SystemClock clock;
    tally::ShellCommandRunner runner(processes, clock, tally::UiWait{});
    for (auto _ : state)
        benchmark::DoNotOptimize(runner.run("echo ready"));
}
BENCHMARK(RunCommandThatEndsAtOnce)->Unit(benchmark::kMillisecond);

// Many lines of output joined with CR LF.
void RunCommandWithLongOutput(benchmark::State& state) {
    tally::ShellProcessRunner processes;
    tally::SystemClock clock;
    tally::ShellCommandRunner runner(processes, clock, tally::UiWait{});
    for (auto _ : state)
        benchmark::DoNotOptimize(runner.run("seq 1 100000"));
}
BENCHMARK(RunCommandWithLongOutput)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
