#pragma once

#include "monitor/HostChecker.h"
#include "monitor/LatencyHistory.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tally {

class CheckTimer;
class CompletionHandOver;
class CycleHost;
class CycleListener;
class DeviceList;
class DiskCheck;
class EchoPoller;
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

    // Every ping of a batch goes out through the poller.
    CheckCycle(Parts parts, std::shared_ptr<EchoPoller> poller,
               std::shared_ptr<CompletionHandOver> handOver, ServiceProbes probes = {});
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

    // A batch is being started, its checks are out, or the cycle's end (disk
    // check, alert pass) is under way: the device list must not change now.
    bool batchUnderWay() const {
        return startingBatch_ || phase_ == Phase::Checking || phase_ == Phase::Ending;
    }
    // Listeners are told in the order added; each must outlive the cycle or
    // be removed first.
    void addListener(CycleListener& listener) { listeners_.push_back(&listener); }
    void removeListener(CycleListener& listener);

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
    void noteReason(const Slot& result, bool link, const std::string& reason);
    void endCycle();
    void forgetRemovedHosts();
    void tellPingingNotAllowed(const std::string& message);
    void notePingNotAttempted(const std::string& why);
    void tellPingsNotAttempted();

    Parts parts_;
    std::shared_ptr<EchoPoller> poller_;
    std::shared_ptr<CompletionHandOver> handOver_;
    LatencyHistory history_;
    std::array<std::unique_ptr<HostChecker>, kCheckers> checkers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    template <typename Call> void tellListeners(Call call) const {
        for (CycleListener* listener : listeners_)
            call(*listener);
    }

    Phase phase_ = Phase::Idle;
    bool startingBatch_ = false;
    std::vector<CycleListener*> listeners_;
    int batchPosition_ = 0;
    int batchOutstanding_ = 0;
    std::vector<Slot> batch_;
    bool toldPingingNotAllowed_ = false;
    int notAttempted_ = 0; // pings of this cycle not sent for want of resources
    std::string notAttemptedWhy_;
    // Why each failed device failed, by name and host, so a reason is told
    // once per change.
    std::map<std::string, std::string> failureReasons_;
};

} // namespace tally
