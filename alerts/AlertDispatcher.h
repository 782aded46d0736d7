#pragma once

#include "alerts/AlertCounts.h"
#include "alerts/QuietDevices.h"
#include "core/DeviceMarks.h"
#include "core/MessageBoxes.h"

#include <string>

namespace tally {

class CheckTimer;
class Clock;
class EventLog;
class ProgramStarter;
class RebootSchedule;
class SoundPlayer;
class StatusNotifier;
class StatusPrinter;
class TileBoard;
struct AlertState;
struct Settings;

// What a finished check cycle means to the user: sets aside the failed
// devices that are to stay quiet (behind a failed device, in maintenance,
// acknowledged), compares the cycle's failed and low-disk lists with the
// remembered ones, logs the changes, counts the failure streak against the
// threshold and raises the enabled alerts, then runs the reboot schedule and
// remembers the lists.
//
// The streak grows only while some device has failed in every cycle of it:
// single lost checks of different devices never add up to an alert.
class AlertDispatcher {
public:
    // Line feed, carriage return, twice: between joined message-box texts.
    static constexpr const char* kTextSeparator = "\n\r\n\r";
    static constexpr const char* kPlaceholder = "%devices%";

    struct Links {
        TileBoard& tiles;
        CheckTimer& checkTimer;
        EventLog& log;
        SoundPlayer& sound;
        ProgramStarter& programs;
        StatusPrinter& printer;
        StatusNotifier& notifier;
        MessageBoxes& boxes;
        RebootSchedule& reboots;
        const Clock& clock;
    };

    AlertDispatcher(AlertState& state, const Settings& settings, Links links)
        : state_(state), settings_(settings), links_(links) {}

    // Called when the last result of a cycle has arrived; runs once per cycle.
    void handleChecksComplete();

    // The "Suspend Alarms" switch of the menu.
    void setAlarmsSuspended(bool suspended) { suspended_ = suspended; }
    bool alarmsSuspended() const { return suspended_; }

    // The failed list a status report should show: the cycle being handled
    // while the alert pass runs, otherwise the last completed cycle's (the
    // live list is emptied at the end of each pass). Quiet devices are left
    // out; devices that have not yet failed long enough to alert are in.
    const std::string& failedListForReports() const;
    // The entries behind that list, for the same callers.
    const DeviceMarks& failedDevicesForReports() const;

    // One line per failed device others are behind, "N device(s) behind
    // NAME unreachable.", for the devices of failedListForReports().
    std::string behindLinesForReports() const;

    // The quiet devices of the cycle being handled, else of the last one.
    const QuietCycle& quietDevices() const { return quiet_; }

    // The user acknowledges a failed device: it raises no alert until it
    // answers again. False when it is not failing.
    bool acknowledge(const std::string& name);

    // The alerts raised so far, by kind.
    const AlertCounts& raisedAlerts() const { return raised_; }

    // Fills the first "%devices%" of text with devices and drops anything
    // after a second one; a text without it, or with nothing around it, is
    // returned unchanged.
    static std::string deviceText(const std::string& text, const std::string& devices);

private:
    struct CycleChanges {
        std::string newlyFailed;
        std::string backOnline;
        bool failedChanged = false;
        bool lowDiskChanged = false;
    };

    void setQuietDevicesAside();
    void logQuietChanges(const QuietCycle& quiet, const std::vector<std::string>& failed);
    CycleChanges compareWithBefore() const;
    void logChanges(const CycleChanges& changes);
    void countStreak();
    void fire(const CycleChanges& changes);
    void playAudio(const CycleChanges& changes);
    void printReports(const CycleChanges& changes);
    void runFile(const CycleChanges& changes);
    void sendNotifications(const CycleChanges& changes);
    void showFiringMessage(const CycleChanges& changes);
    void showOtherCycleMessage(const CycleChanges& changes);
    void remember();
    std::string runCommandLine() const;
    std::string behindLines(const std::string& failedList) const;
    // Each raises one alert of its kind and counts it.
    void printReport();
    void startProgram();
    void sendSms();
    void sendEmail();
    void showBox(AlertBoxKind kind, AlertBoxLook look, const std::string& text);

    AlertState& state_;
    const Settings& settings_;
    Links links_;
    AlertCounts raised_;
    bool suspended_ = false;
    bool handling_ = false;
    std::string lastCompletedFailed_;
    DeviceMarks lastCompletedFailedDevices_;
    QuietCycle quiet_;
    std::string offLine_; // the cycle's failing devices not failing before
    // The cycle's failed devices as reports show them: quiet ones left out,
    // those that have not yet failed long enough to alert kept.
    std::string failedForReports_;
    DeviceMarks failedDevicesForReports_;
};

} // namespace tally
