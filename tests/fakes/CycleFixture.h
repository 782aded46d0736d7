#pragma once

#include "fakes/CycleStandIns.h"
#include "fakes/FakeEcho.h"
#include "fakes/ManualHandOver.h"
#include "monitor/PingWorkerPool.h"
#include "platform/EchoPoller.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <thread>

namespace tally::test {

// A check cycle wired to in-memory tiles, timer and main window, with echo
// objects the test steers (or real ones, for the tests that ping).
class CycleFixture : public ::testing::Test, protected CycleStandIns {
protected:
    // With a poller, pings go through it rather than to echo objects.
    explicit CycleFixture(std::shared_ptr<const IcmpEchoFactory> factory = nullptr,
                          ServiceProbes probes = {},
                          std::shared_ptr<EchoPoller> echoPoller = nullptr)
        : echoes(factory ? factory : fakeEchoes), serviceProbes(std::move(probes)),
          poller(std::move(echoPoller)) {}

    std::shared_ptr<FakeEchoFactory> fakeEchoes = std::make_shared<FakeEchoFactory>();
    std::shared_ptr<const IcmpEchoFactory> echoes;
    ServiceProbes serviceProbes;
    std::shared_ptr<EchoPoller> poller;
    std::shared_ptr<ManualHandOver> handOver = std::make_shared<ManualHandOver>();
    // Set, the ping pool can start no thread, as on a system out of them.
    std::shared_ptr<std::atomic<bool>> threadsFail = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<PingWorkerPool> workers =
        std::make_shared<PingWorkerPool>([fail = threadsFail](std::function<void()> body) {
            if (*fail)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            std::thread(std::move(body)).detach();
        });
    CheckCycle cycle{parts(), echoes, handOver, serviceProbes, workers, poller};

    static std::string nameOf(int index) { return "D" + std::to_string(index); }
    static std::string hostOf(int index) { return "host" + std::to_string(index); }

    // count entries named D<i> with host h<i>; gaps where listed.
    void fill(int count, const std::set<int>& gaps = {}) {
        devices.clear();
        for (int i = 0; i < count; ++i)
            devices.append(gaps.count(i) != 0 ? DeviceLine::gap()
                                              : DeviceLine::encode(nameOf(i), hostOf(i), false,
                                                                   "None", "", false, ""));
    }

    // Runs handed-over completions until the alert pass has run `cycles`
    // times in all.
    bool finishCycles(int cycles) {
        return handOver->runUntil([&] { return host.cycles() >= cycles; });
    }
};

} // namespace tally::test
