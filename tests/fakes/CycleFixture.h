#pragma once

#include "fakes/CycleStandIns.h"
#include "fakes/FakeEchoPoller.h"
#include "fakes/ManualHandOver.h"
#include "platform/EchoPoller.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

namespace tally::test {

// A check cycle wired to in-memory tiles, timer and main window, with an
// echo poller the test steers (or the real one, for the tests that ping).
class CycleFixture : public ::testing::Test, protected CycleStandIns {
protected:
    explicit CycleFixture(std::shared_ptr<EchoPoller> echoPoller = nullptr,
                          ServiceProbes probes = {})
        : poller(echoPoller ? std::move(echoPoller) : fakeEchoes),
          serviceProbes(std::move(probes)) {}

    std::shared_ptr<ManualHandOver> handOver = std::make_shared<ManualHandOver>();
    std::shared_ptr<FakeEchoPoller> fakeEchoes = std::make_shared<FakeEchoPoller>(handOver);
    std::shared_ptr<EchoPoller> poller;
    ServiceProbes serviceProbes;
    CheckCycle cycle{parts(), poller, handOver, serviceProbes};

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
