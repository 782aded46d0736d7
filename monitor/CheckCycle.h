#pragma once

#include "monitor/HostChecker.h"
#include "monitor/LatencyHistory.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tally {

class CheckTimer;
class CompletionHandOver;
class CycleHost;
class DeviceList;
class DiskCheck;
class EchoPoller;
class IcmpEchoFactory;
class PingWorkerPool;
class TileBoard;
struct AlertState;
struct Settings;

// The check cycle: walks the checkable devices in batches of twelve, one
// host checker per device of a batch, records each result on its tile and in
// failedNow, and at the end of the last batch runs the disk check and, once
// its figures are applied, hands over to the alert pass.
class CheckCycle {
public:
    static constexpr int kCheckers = 12;

    struct Parts {
        DeviceList& devices;
        const Settings& settings;
        AlertState& alerts;
        TileBoard& board;
        CheckTimer& checkTimer;
        CycleHost& host;
        DiskCheck& diskCheck;
    };

    // With a poller, every ping of a batch goes out through it; without one
    // each ping takes a worker of the pool, which the cycle makes when it is
    // given none.
    CheckCycle(Parts parts, std::shared_ptr<const IcmpEchoFactory> echoFactory,
               std::shared_ptr<CompletionHandOver> handOver, ServiceProbes probes = {},
               std::shared_ptr<PingWorkerPool> workers = nullptr,
               std::shared_ptr<EchoPoller> poller = nullptr);
    ~CheckCycle();
    CheckCycle(const CheckCycle&) = delete;
    CheckCycle& operator=(const CheckCycle&) = delete;

    // The check timer's expiry, "Check Now", the start-up sequence and a
    // saved device edit. While checks of a batch are out, or the cycle is
    // ending, nothing starts and false is returned; a cycle whose next batch
    // was postponed by an open window goes on with that batch.
    bool startBatch();

    int batchPosition() const { return batchPosition_; }
    int batchOutstanding() const { return batchOutstanding_; }
    HostChecker& checker(int index) { return *checkers_.at(static_cast<std::size_t>(index)); }

    // The round trips and losses of each host's last checks.
    const LatencyHistory& history() const { return history_; }
    // For the checks of an earlier run, restored at start.
    LatencyHistory& history() { return history_; }

    // Program end: results still on their way are dropped.
    void shutDown();

private:
    enum class Phase { Idle, Checking, BetweenBatches, Ending };
    // A device of the running batch, as it was when the batch started.
    struct Slot {
        int device;
        std::string name;
        std::string host;
    };

    void runBatch();
    void startChecks(const std::vector<int>& checkable, int batchSize);
    void onResult(HostChecker& checker, bool link);
    void recordResult(int slot, bool link, bool attempted,
                      const HostChecker::Echoes* echoes = nullptr);
    void endCycle();
    void forgetRemovedHosts();
    void tellPingingNotAllowed(const std::string& message);
    void notePingNotAttempted(const std::string& why);
    void tellPingsNotAttempted();

    Parts parts_;
    std::shared_ptr<CompletionHandOver> handOver_;
    std::shared_ptr<PingWorkerPool> workers_;
    LatencyHistory history_;
    std::array<std::unique_ptr<HostChecker>, kCheckers> checkers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    Phase phase_ = Phase::Idle;
    int batchPosition_ = 0;
    int batchOutstanding_ = 0;
    std::vector<Slot> batch_;
    bool toldPingingNotAllowed_ = false;
    int notAttempted_ = 0; // pings of this cycle not sent for want of resources
    std::string notAttemptedWhy_;
};

} // namespace tally
