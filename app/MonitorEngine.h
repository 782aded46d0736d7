#pragma once

#include "alerts/AlertDispatcher.h"
#include "alerts/GatewayAddress.h"
#include "alerts/GatewayNotifier.h"
#include "alerts/StatusReport.h"
#include "alerts/VendorWebSite.h"
#include "core/AlertState.h"
#include "core/FileLocations.h"
#include "core/StatusNotifier.h"
#include "metrics/CycleTiming.h"
#include "monitor/CheckCycle.h"
#include "monitor/CycleHost.h"
#include "monitor/DiskCheck.h"
#include "reboot/OwnMachineCheck.h"
#include "reboot/QuietPeriodTimer.h"
#include "reboot/RebootSchedule.h"

#include <functional>
#include <memory>
#include <string>

#include <QTimer>

namespace tally {

class DeviceList;
class EngineHost;
class HistoryRecorder;
class EventLog;
class MessageBoxes;
class MetricsServer;
class NotificationSender;
class SoundPlayer;
struct PlatformServices;
struct Settings;

// The monitor without its windows: check cycles, disk checks, the alert
// pass, the gateway messages, the printed report, the reboot schedule and
// the metrics endpoint. The bar and the headless service each compose one
// and fill its links with what they have: the bar's tiles, timer and boxes,
// or the service's own small stand-ins.
class MonitorEngine : public CycleHost, public QuietPeriodTimer, public StatusNotifier {
public:
    struct Links {
        FileLocations folders;
        PlatformServices& platform;
        Settings& settings;
        DeviceList& devices;
        EventLog& log;
        AlertState& alertState;
        TileBoard& board;
        CheckTimer& checkTimer;
        MessageBoxes& messages;
        SoundPlayer& sound;
        NotificationSender& notifications;
        EngineHost& host;
    };

    explicit MonitorEngine(Links links);
    ~MonitorEngine() override;
    MonitorEngine(const MonitorEngine&) = delete;
    MonitorEngine& operator=(const MonitorEngine&) = delete;

    bool startCycle() { return cycle_.startBatch(); }
    // The program ends: no more checks, pings given up.
    void shutDown();

    CheckCycle& cycle() { return cycle_; }
    const CheckCycle& cycle() const { return cycle_; }
    AlertDispatcher& dispatcher() { return dispatcher_; }
    RebootSchedule& schedule() { return schedule_; }
    const OwnMachineCheck& ownMachine() const { return ownMachine_; }
    GatewayNotifier& notifier() { return notifier_; }
    StatusReport& report() { return report_; }
    const GatewayAddress& gateway() const { return gateway_; }
    const VendorWebSite& site() const { return site_; }
    const QTimer& quietTimer() const { return quietTimer_; }
    // The metrics endpoint; null unless switched on and listening.
    const MetricsServer* metricsServer() const { return metrics_.get(); }
    // Why the metrics endpoint that was asked for is not there (a malformed
    // address, one that cannot be listened on); empty when it is, or when
    // none was asked for.
    const std::string& metricsProblem() const { return metricsProblem_; }
    // What the metrics endpoint answers now.
    std::string metricsText() const;
    // Sets each tile's mark from the last alert pass and the clock.
    void showQuietMarks();
    // The history of every cycle; null when it could not be set up.
    HistoryRecorder* history() const { return history_.get(); }

    // CycleHost
    void installWaitingSkins() override;
    bool isBlockingDialogVisible() const override;
    void processPendingEventsOnce() override;
    void cycleStarted() override { cycleTiming_.started(); }
    void deviceFailed(const std::string& name, const std::string& reason) override;
    void checksComplete() override;
    void pingingNotAllowed(const std::string& message) override;
    void pingsNotAttempted(const std::string& message) override;
    // QuietPeriodTimer
    void start(int milliseconds) override { quietTimer_.start(milliseconds); }
    void stop() override { quietTimer_.stop(); }
    bool isActive() const override { return quietTimer_.isActive(); }
    // StatusNotifier: the gateway's messages, which read the failed devices
    // of the last finished cycle even after the alert pass has moved on (the
    // after-reboot messages come minutes later).
    void sendStatusEmail() override;
    void sendStatusSms() override;

private:
    std::string lastFreeSpace(std::size_t device) const;
    void refreshNotifierView();
    void serveMetrics();

    Links links_;
    GatewayAddress gateway_;
    VendorWebSite site_;
    OwnMachineCheck ownMachine_;
    QTimer quietTimer_;
    DiskCheck diskCheck_;
    CheckCycle cycle_;
    AlertState notifierView_; // the alert state as the gateway messages report it
    GatewayNotifier notifier_;
    StatusReport report_;
    RebootSchedule schedule_;
    AlertDispatcher dispatcher_;
    CycleTiming cycleTiming_;
    std::string metricsProblem_;
    double startTimeSeconds_ = 0; // when the engine was made, as the program's start
    std::unique_ptr<MetricsServer> metrics_;
    std::unique_ptr<HistoryRecorder> history_;
};

} // namespace tally
