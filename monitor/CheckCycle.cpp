#include "monitor/CheckCycle.h"

#include "core/AlertState.h"
#include "core/CheckTimer.h"
#include "core/DeviceList.h"
#include "core/Settings.h"
#include "core/TileBoard.h"
#include "monitor/CompletionHandOver.h"
#include "monitor/CycleHost.h"
#include "monitor/CycleListener.h"
#include "monitor/DiskCheck.h"

#include <algorithm>

namespace tally {

namespace {

bool isBlank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

CheckCycle::CheckCycle(Parts parts, std::shared_ptr<EchoPoller> poller,
                       std::shared_ptr<CompletionHandOver> handOver, ServiceProbes probes)
    : parts_(parts), poller_(poller), handOver_(std::move(handOver)) {
    for (int index = 0; index < kCheckers; ++index) {
        auto checker = std::make_unique<HostChecker>(index, poller, handOver_, probes);
        checker->setPingCount(2);
        checker->setPingSize(20);
        checker->setTtl(64);
        checker->setPingTimeOut(2000);
        checker->setEvents({
            .onLink = [this](HostChecker& sender) { onResult(sender, true); },
            .onNoLink = [this](HostChecker& sender) { onResult(sender, false); },
            .onEchoSetupFailure =
                [this](HostChecker&, const std::string& message) {
                    tellPingingNotAllowed(message);
                },
            .onPingNotAttempted = [this](HostChecker&,
                                         const std::string& why) { notePingNotAttempted(why); },
        });
        checkers_[static_cast<std::size_t>(index)] = std::move(checker);
    }
}

CheckCycle::~CheckCycle() {
    shutDown();
}

void CheckCycle::shutDown() {
    *alive_ = false;
    parts_.diskCheck.shutDown();
    for (auto& checker : checkers_)
        checker->shutDown();
}

bool CheckCycle::startBatch() {
    if (phase_ == Phase::Checking || phase_ == Phase::Ending)
        return false;
    // Message boxes on the way run the event loop: whatever runs in there
    // sees a batch under way, and a batch it starts is not run again here.
    const bool outermost = !startingBatch_;
    startingBatch_ = true;
    runBatch();
    if (outermost)
        startingBatch_ = false;
    return true;
}

void CheckCycle::removeListener(CycleListener& listener) {
    std::erase(listeners_, &listener);
}

void CheckCycle::runBatch() {
    parts_.host.installWaitingSkins();
    // Its message boxes run the event loop: a timer expiry in there may have
    // started a batch of its own, which this one must not run over.
    if (phase_ == Phase::Checking || phase_ == Phase::Ending)
        return;
    if (parts_.host.isBlockingDialogVisible())
        return;
    parts_.checkTimer.stop();
    parts_.checkTimer.setIntervalMs(parts_.settings.checkIntervalMs());
    if (parts_.devices.empty()) {
        // The timer stays stopped until settings are read again; a cycle
        // that was under way is closed rather than left framed for ever.
        if (phase_ != Phase::Idle)
            endCycle();
        return;
    }
    const std::vector<int> checkable = parts_.devices.checkableIndexes();
    const int entries = static_cast<int>(checkable.size());
    if (batchPosition_ >= entries) {
        // Nothing checkable, or the list shrank under an unfinished cycle:
        // the cycle ends here with what it has.
        parts_.alerts.cycleHandled = false;
        endCycle();
        return;
    }
    startChecks(checkable, std::min(entries - batchPosition_, kCheckers));
}

void CheckCycle::startChecks(const std::vector<int>& checkable, int batchSize) {
    batch_.clear();
    for (int slot = 0; slot < batchSize; ++slot) {
        const int device = checkable[static_cast<std::size_t>(batchPosition_ + slot)];
        const DeviceLine& line = parts_.devices.at(static_cast<std::size_t>(device));
        batch_.push_back({device, line.name(), line.host()});
    }
    if (batchPosition_ == 0) {
        parts_.host.cycleStarted();
        tellListeners([](CycleListener& listener) { listener.cycleStarted(); });
    }
    phase_ = Phase::Checking;
    batchOutstanding_ = batchSize;
    parts_.board.showHighlighter(batch_.front().device, batch_.back().device);
    // The batch's echoes go out together once every check is set up, so the
    // last one leaves as soon after the first as the network allows.
    poller_->holdSends();
    for (int slot = 0; slot < kCheckers; ++slot) {
        HostChecker& slotChecker = checker(slot);
        if (slot >= batchSize)
            continue;
        const std::string& host = batch_[static_cast<std::size_t>(slot)].host;
        if (isBlank(host)) {
            // A checker keeps its previous host for a blank one, which would
            // report another device's result: this device has no host to
            // answer from.
            handOver_->post([this, alive = alive_, slot] {
                if (*alive)
                    recordResult(slot, false, true);
            });
            continue;
        }
        slotChecker.setHostName(host);
        slotChecker.startCheck();
    }
    poller_->sendHeld();
    parts_.board.bringHighlighterToFront();
    parts_.checkTimer.start();
    parts_.alerts.cycleHandled = false;
    // Last, with every check out: a wait run from this pass (a menu command,
    // the report) ends when the answers come, instead of waiting for a batch
    // that cannot go out until the pass returns.
    parts_.host.processPendingEventsOnce();
}

void CheckCycle::onResult(HostChecker& sender, bool link) {
    recordResult(sender.tag(), link, !sender.lastCheckUnattempted(), &sender.lastCheckEchoes());
}

void CheckCycle::recordResult(int slot, bool link, bool attempted,
                              const HostChecker::Echoes* echoes) {
    if (phase_ != Phase::Checking || slot < 0 || slot >= static_cast<int>(batch_.size()))
        return;
    --batchOutstanding_;
    const Slot& result = batch_[static_cast<std::size_t>(slot)];
    const std::string reason =
        echoes != nullptr ? echoes->failureReason : std::string("no host to check");
    if (attempted && echoes != nullptr)
        history_.record(result.host, {echoes->sent, echoes->roundTripsMicroseconds},
                        link ? std::string() : reason);
    if (attempted)
        noteReason(result, link, reason);
    CheckedDevice checked{result.device,
                          result.name,
                          result.host,
                          !attempted ? TileState::Unknown
                          : link     ? TileState::OK
                                     : TileState::Dead,
                          0,
                          {},
                          {}};
    if (attempted && echoes != nullptr) {
        checked.echoesSent = echoes->sent;
        checked.roundTripsMicroseconds = echoes->roundTripsMicroseconds;
    }
    if (attempted && !link)
        checked.failureReason = reason;
    if (!attempted) {
        // No ping could be sent: the device's state is not known, and a
        // machine that forbids pinging must not raise failure alerts.
        parts_.board.setTileState(result.device, TileState::Unknown);
    } else if (link) {
        parts_.board.setTileState(result.device, TileState::OK);
    } else {
        parts_.board.setTileState(result.device, TileState::Dead);
        if (!parts_.alerts.failedNow.empty())
            parts_.alerts.failedNow += ", ";
        parts_.alerts.failedNow += result.name;
        parts_.alerts.failedDevices.mark(static_cast<std::size_t>(result.device), result.name);
    }
    tellListeners([&checked](CycleListener& listener) { listener.deviceChecked(checked); });
    if (batchOutstanding_ >= 1)
        return;
    batchPosition_ += kCheckers;
    phase_ = Phase::BetweenBatches;
    tellListeners([](CycleListener& listener) { listener.batchFinished(); });
    const int entries = static_cast<int>(parts_.devices.checkableIndexes().size());
    if (batchPosition_ < entries) {
        const bool outermost = !startingBatch_;
        startingBatch_ = true;
        runBatch();
        if (outermost)
            startingBatch_ = false;
    } else
        endCycle();
}

// Keyed by name and host: a device renamed or moved starts afresh.
void CheckCycle::noteReason(const Slot& result, bool link, const std::string& reason) {
    const std::string key = result.name + '\n' + result.host;
    if (link) {
        failureReasons_.erase(key);
        return;
    }
    const auto [known, added] = failureReasons_.try_emplace(key, reason);
    if (!added && known->second == reason)
        return;
    known->second = reason;
    parts_.host.deviceFailed(result.name, reason);
}

void CheckCycle::endCycle() {
    forgetRemovedHosts();
    tellPingsNotAttempted();
    phase_ = Phase::Ending;
    batchPosition_ = 0;
    batchOutstanding_ = 0;
    batch_.clear();
    // The disk check may wait for its shares while the user interface runs
    // on; the cycle stays in its ending phase until the alert pass is over.
    parts_.diskCheck.finalChecks([this, alive = alive_] {
        if (!*alive)
            return;
        parts_.host.checksComplete();
        phase_ = Phase::Idle;
        tellListeners([](CycleListener& listener) { listener.cycleFinished(); });
    });
}

void CheckCycle::forgetRemovedHosts() {
    std::vector<std::string> hosts;
    hosts.reserve(parts_.devices.size());
    for (const DeviceLine& device : parts_.devices.entries())
        hosts.push_back(device.host());
    history_.keepOnly(hosts);
    std::erase_if(failureReasons_, [&](const auto& failed) {
        const std::string host = failed.first.substr(failed.first.find('\n') + 1);
        return std::find(hosts.begin(), hosts.end(), host) == hosts.end();
    });
}

void CheckCycle::tellPingingNotAllowed(const std::string& message) {
    if (toldPingingNotAllowed_)
        return;
    toldPingingNotAllowed_ = true;
    // Told after the current result is counted, not in the middle of it.
    handOver_->post([this, alive = alive_, message] {
        if (*alive)
            parts_.host.pingingNotAllowed(message);
    });
}

void CheckCycle::notePingNotAttempted(const std::string& why) {
    if (notAttempted_++ == 0)
        notAttemptedWhy_ = why;
}

void CheckCycle::tellPingsNotAttempted() {
    if (notAttempted_ == 0)
        return;
    parts_.host.pingsNotAttempted("PING: " + std::to_string(notAttempted_) +
                                  " ping(s) of this cycle not attempted, " + notAttemptedWhy_);
    notAttempted_ = 0;
    notAttemptedWhy_.clear();
}

} // namespace tally
