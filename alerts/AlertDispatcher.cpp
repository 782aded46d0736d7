/*
 * Turns each finished check cycle into log entries, a failure streak and alerts.
 * handleChecksComplete runs the pass once per cycle: setQuietDevicesAside trims the shared
 * AlertState lists first, then compareWithBefore, logChanges and countStreak work on the trimmed
 * lists, fire or showOtherCycleMessage raises what the settings enable, and remember stores the
 * lists for the next cycle and restarts the check timer. The report getters read handling_ to
 * return this cycle's copies while the pass runs and the last completed cycle's otherwise. Every
 * alert goes through one of the small raising methods, which counts it in raised_ before handing
 * it to its link.
 */
#include "alerts/AlertDispatcher.h"

#include "alerts/NameList.h"
#include "core/AlertState.h"
#include "core/CheckTimer.h"
#include "core/EventLog.h"
#include "core/MaintenanceWindow.h"
#include "core/MessageBoxes.h"
#include "core/Settings.h"
#include "core/StatusNotifier.h"
#include "core/StatusPrinter.h"
#include "core/TileBoard.h"
#include "platform/Clock.h"
#include "platform/ProgramStarter.h"
#include "platform/SoundPlayer.h"
#include "reboot/RebootSchedule.h"
#include "support/TextFields.h"

#include <algorithm>
#include <vector>

namespace tally {

namespace {

// An empty list gives no entries without asking NameList; otherwise each indexed entry is taken in
// order.
std::vector<std::string> entriesOf(const std::string& list) {
    std::vector<std::string> entries;
    if (list.empty())
        return entries;
    const int count = NameList::countEntries(list);
    for (int index = 0; index < count; ++index)
        entries.push_back(NameList::entry(list, index));
    return entries;
}

// The separator goes only between names, so one name stands alone and no names give an empty
// string.
std::string joined(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : std::string(NameList::kSeparator)) + name;
    return list;
}

// The list without the devices set aside; the list itself when none is in
// it, so that its text stays exactly as the cycle built it.
template <typename SetAside> std::string without(const std::string& list, SetAside setAside) {
    std::vector<std::string> entries = entriesOf(list);
    if (std::none_of(entries.begin(), entries.end(), setAside))
        return list;
    std::erase_if(entries, setAside);
    return joined(entries);
}

} // namespace

void AlertDispatcher::handleChecksComplete() {
    // The flag lives in the shared state and is never cleared here, so a second call for the same
    // cycle does nothing.
    if (state_.cycleHandled)
        return;
    state_.cycleHandled = true;
    // From here until remember, the report getters return this cycle's lists instead of the last
    // completed ones.
    handling_ = true;

    links_.tiles.hideHighlighter();
    // The timer stays stopped for the whole pass; remember starts it again at the end.
    links_.checkTimer.stop();
    // Runs before the comparison so that quiet devices and devices still short of the threshold
    // never show up as changes; it runs even while alarms are suspended.
    setQuietDevicesAside();

    // While alarms are suspended or a reboot quiet period runs, nothing is compared, logged or
    // raised and the streak keeps its value, but the lists are still trimmed and remembered.
    if (!suspended_ && !links_.reboots.isQuietPeriodRunning()) {
        const CycleChanges changes = compareWithBefore();
        logChanges(changes);
        countStreak();
        // The failed list has just become empty, so a sound still playing for failures is stopped.
        if (changes.failedChanged && state_.failedNow.empty() &&
            settings_.audAlert != AudioAlert::NoAudio)
            links_.sound.stop();
        // With threshold 3 the streak goes 1, 2, 3 over three cycles in which some device keeps
        // failing; at 3 the alerts fire and the streak counts from 0 again.
        if (state_.failStreak == settings_.threshold) {
            state_.failStreak = 0;
            fire(changes);
        } else {
            showOtherCycleMessage(changes);
        }
        // The reboot schedule runs after the cycle's alerts, and only when they were not held
        // back.
        links_.reboots.runRebootSchedule();
    }
    remember();
}

const std::string& AlertDispatcher::failedListForReports() const {
    return handling_ ? failedForReports_ : lastCompletedFailed_;
}

const DeviceMarks& AlertDispatcher::failedDevicesForReports() const {
    return handling_ ? failedDevicesForReports_ : lastCompletedFailedDevices_;
}

std::string AlertDispatcher::deviceText(const std::string& text, const std::string& devices) {
    // Field 0 is taken as the text before the placeholder and field 1 as the text after it; when
    // both come out equal the text is returned as it stands, otherwise the devices go between
    // them.
    const std::string before = extractField(text, 0, kPlaceholder, true);
    const std::string after = extractField(text, 1, kPlaceholder, true);
    if (before == after)
        return text;
    return before + devices + after;
}

AlertDispatcher::CycleChanges AlertDispatcher::compareWithBefore() const {
    CycleChanges changes;
    // The lists are compared as text, and the device differences are worked out only when the
    // failed text changed, so both stay empty otherwise.
    changes.failedChanged = state_.failedNow != state_.failedBefore;
    changes.lowDiskChanged = state_.lowDiskNow != state_.lowDiskBefore;
    if (changes.failedChanged) {
        changes.newlyFailed = NameList::entriesNotIn(state_.failedNow, state_.failedBefore);
        changes.backOnline = NameList::entriesNotIn(state_.failedBefore, state_.failedNow);
    }
    return changes;
}

void AlertDispatcher::logChanges(const CycleChanges& changes) {
    if (!changes.backOnline.empty())
        links_.log.addToLog("DEVICE(S) BACK ON-LINE: " + changes.backOnline);
    // Every failing device not failing before, also those that have not yet
    // failed long enough to alert.
    if (!offLine_.empty())
        links_.log.addToLog("DEVICE(S) OFF-LINE: " + offLine_, EventPriority::kFailure);
    // Low disk is logged only when the list changes to a non-empty one, not on every cycle it
    // persists.
    if (changes.lowDiskChanged && !state_.lowDiskNow.empty())
        links_.log.addToLog("LOW DISK: " + state_.lowDiskNow, EventPriority::kWarning);
}

// One more cycle while a device has failed throughout the streak; otherwise
// the streak starts again from the longest-failing device.
void AlertDispatcher::countStreak() {
    // Example with threshold 3: streak 2 and a longest run of 3 give min(3, 3, 3) = 3. If that
    // device recovered and another has failed once, the longest run is 1 and the streak falls to
    // 1. With no alerting device failing, both are 0.
    int longestRun = 0;
    for (const auto& [name, run] : state_.failedRuns)
        longestRun = std::max(longestRun, run);
    state_.failStreak = std::min({state_.failStreak + 1, longestRun, settings_.threshold});
}

std::string AlertDispatcher::behindLinesForReports() const {
    return behindLines(failedListForReports());
}

std::string AlertDispatcher::behindLines(const std::string& failedList) const {
    std::string lines;
    // Appended piece by piece: GCC 12 misreads a literal prepended to a
    // temporary string as an overlapping copy (-Wrestrict) at -O3.
    for (const auto& [cause, count] : quiet_.behind) {
        // With behind holding R1 at 3 and R1 in the list, the line is "3 device(s) behind R1
        // unreachable."
        if (!NameList::contains(failedList, cause))
            continue;
        if (!lines.empty())
            lines += '\n';
        lines += std::to_string(count);
        lines += " device(s) behind ";
        lines += cause;
        lines += " unreachable.";
    }
    return lines;
}

bool AlertDispatcher::acknowledge(const std::string& name) {
    // Refused for a device not failing in the last handled cycle and for one already acknowledged,
    // so the first acknowledgement time is kept.
    if (!state_.failing.contains(name) || state_.acknowledged.contains(name))
        return false;
    state_.acknowledged[name] = MaintenanceWindow::timeText(links_.clock.localNow());
    links_.log.addToLog("DEVICE ACKNOWLEDGED: " + name);
    // A sound that goes on for failures stops once every failing device
    // that alerts is acknowledged.
    const bool othersAlerting =
        std::any_of(state_.failing.begin(), state_.failing.end(), [this](const std::string& d) {
            // The device just acknowledged is already in the map, so it counts as silenced here.
            return !state_.quietFailed.contains(d) && !state_.acknowledged.contains(d);
        });
    // A low disk keeps its own sound going, so the sound stops only when no disk is low either.
    if (!othersAlerting && settings_.audAlert != AudioAlert::NoAudio && state_.lowDiskNow.empty())
        links_.sound.stop();
    return true;
}

// Takes out of this cycle's lists, and out of the remembered one, the failed
// devices that are to stay quiet and those that have not yet failed
// Threshold cycles in a row themselves: going quiet is no recovery, each
// device's own run of failed cycles is counted only while it could alert,
// and an alert names only devices that have failed long enough.
void AlertDispatcher::setQuietDevicesAside() {
    // Every failed device of the cycle, quiet ones included, taken before any list is trimmed.
    const std::vector<std::string> failed = entriesOf(state_.failedNow);
    quiet_ = QuietDevices::sort(failed, settings_, state_, links_.clock.localNow());
    // Logged before quietFailed and unreachable are rebuilt below, because the log compares with
    // the last cycle's values.
    logQuietChanges(quiet_, failed);

    // An acknowledgement lasts only while the device keeps failing; once it answers, its next
    // failure alerts again.
    std::erase_if(state_.acknowledged, [&](const auto& entry) {
        return std::find(failed.begin(), failed.end(), entry.first) == failed.end();
    });
    // Rebuilt from scratch, so a device that answered or went quiet loses its run and starts from
    // 1 when it next fails while alerting. For example, runs {A: 2} with A failing and not quiet
    // give {A: 3}.
    std::map<std::string, int> runs;
    state_.quietFailed.clear();
    for (const std::string& name : failed) {
        if (quiet_.isQuiet(name)) {
            state_.quietFailed.insert(name);
        } else {
            runs[name] = state_.failedRuns[name] + 1;
        }
    }
    state_.failedRuns = std::move(runs);
    // With threshold 3, a device failing for its second cycle in a row (run 2) is set aside; at
    // run 3 it stays in the lists.
    const auto setAside = [this](const std::string& name) {
        const auto run = state_.failedRuns.find(name);
        return quiet_.isQuiet(name) ||
               (run != state_.failedRuns.end() && run->second < settings_.threshold);
    };
    // Trimmed the same way, so a device that goes quiet or is still short of the threshold is not
    // read as back on-line.
    state_.failedBefore = without(state_.failedBefore, setAside);
    // Off-line: failing and alerting, but not already so before.
    std::vector<std::string> offLine;
    // A device still short of the threshold is never in the trimmed remembered list, so it is
    // listed here on each of those cycles.
    for (const std::string& name : failed)
        if (!quiet_.isQuiet(name) && !NameList::contains(state_.failedBefore, name))
            offLine.push_back(name);
    offLine_ = joined(offLine);
    // A report shows every device whose check failed, quiet ones apart.
    const auto isQuiet = [this](const std::string& name) { return quiet_.isQuiet(name); };
    // The report copies are taken before failedNow and failedDevices are trimmed below, which is
    // why they keep devices still short of the threshold.
    failedForReports_ = without(state_.failedNow, isQuiet);
    failedDevicesForReports_ = state_.failedDevices;
    for (const std::string& name : failed)
        if (isQuiet(name))
            failedDevicesForReports_.unmarkName(name);
    for (const std::string& name : failed)
        if (setAside(name))
            state_.failedDevices.unmarkName(name);
    // Only devices that may alert stay in the live lists that compareWithBefore and the alert
    // conditions read.
    state_.failedNow = without(state_.failedNow, setAside);
    state_.unreachable.clear();
    // A device awaiting a recheck is not recorded as unreachable yet, so logQuietChanges logs it
    // in the cycle it is first recorded.
    for (const auto& [name, cause] : quiet_.unreachable)
        if (!quiet_.awaitingRecheck.contains(name))
            state_.unreachable.emplace(name, cause);
    // Every failed device, quiet ones too, so acknowledge accepts any of them.
    state_.failing = {failed.begin(), failed.end()};
}

void AlertDispatcher::logQuietChanges(const QuietCycle& quiet,
                                      const std::vector<std::string>& failed) {
    // quietFailed still holds last cycle's quiet devices here; those no longer failing never reach
    // compareWithBefore's lists, so they are logged as back on-line here.
    std::vector<std::string> answered;
    for (const std::string& name : state_.quietFailed)
        if (std::find(failed.begin(), failed.end(), name) == failed.end())
            answered.push_back(name);
    if (!answered.empty())
        links_.log.addToLog("DEVICE(S) BACK ON-LINE: " + joined(answered));
    // Grouped by cause, so each cause gives one log line naming all devices newly behind it.
    std::map<std::string, std::vector<std::string>> newlyBehind;
    for (const auto& [name, cause] : quiet.unreachable)
        if (!state_.unreachable.contains(name) && !quiet.awaitingRecheck.contains(name))
            newlyBehind[cause].push_back(name);
    for (const auto& [cause, names] : newlyBehind)
        links_.log.addToLog("DEVICE(S) UNREACHABLE THROUGH " + cause + ": " + joined(names),
                            EventPriority::kWarning);
    std::vector<std::string> maintained;
    // A device that was already quiet last cycle is skipped, so a device staying in maintenance is
    // not logged again each cycle.
    for (const auto& [name, end] : quiet.maintained)
        if (!state_.quietFailed.contains(name))
            maintained.push_back(name);
    if (!maintained.empty())
        links_.log.addToLog("DEVICE(S) OFF-LINE IN MAINTENANCE: " + joined(maintained));
}

void AlertDispatcher::fire(const CycleChanges& changes) {
    // Each method checks its own settings, so any of them may raise nothing.
    playAudio(changes);
    printReports(changes);
    runFile(changes);
    sendNotifications(changes);
    showFiringMessage(changes);
}

void AlertDispatcher::playAudio(const CycleChanges& changes) {
    const bool failing = !state_.failedNow.empty();
    const bool lowDisk = !state_.lowDiskNow.empty();
    const AudioAlert mode = settings_.audAlert;
    // In Constant mode a looping sound is stopped first unless a disk is low; below it starts
    // again only when the failed list changed or a disk is low.
    if (!lowDisk && mode == AudioAlert::Constant)
        links_.sound.stop();
    const auto once = [this](const std::string& file) {
        raised_.add(AlertKind::Sound);
        links_.sound.playOnce(file);
    };
    const auto looped = [this](const std::string& file) {
        raised_.add(AlertKind::Sound);
        links_.sound.playLooped(file);
    };
    switch (mode) {
    case AudioAlert::Once:
        if (changes.failedChanged && failing)
            once(settings_.audFile);
        else if (lowDisk)
            once(settings_.audLDFile);
        break;
    case AudioAlert::EveryMinute:
        if (failing)
            once(settings_.audFile);
        else if (lowDisk)
            once(settings_.audLDFile);
        break;
    case AudioAlert::Constant:
        if (changes.failedChanged && failing)
            looped(settings_.audFile);
        else if (lowDisk)
            looped(settings_.audLDFile);
        break;
    case AudioAlert::None:
    case AudioAlert::NoAudio:
        break;
    }
}

void AlertDispatcher::printReports(const CycleChanges& changes) {
    // One report for newly failed devices and another for a disk newly low, so a cycle with both
    // prints two.
    if (!changes.newlyFailed.empty() && settings_.printDeviceFail)
        printReport();
    if (!state_.lowDiskNow.empty() && changes.lowDiskChanged && settings_.printLowDisk)
        printReport();
}

void AlertDispatcher::runFile(const CycleChanges& changes) {
    if (!changes.newlyFailed.empty() && settings_.runDeviceFail)
        startProgram();
    // Also when the low-disk list has just become empty.
    if (changes.lowDiskChanged && settings_.runLowDisk)
        startProgram();
}

void AlertDispatcher::sendNotifications(const CycleChanges& changes) {
    // SMS goes out on every firing cycle with a failed device, but e-mail only when devices newly
    // failed; both also go out for a disk newly low.
    const bool newLowDisk = changes.lowDiskChanged && !state_.lowDiskNow.empty();
    if ((settings_.smsLowDisk && newLowDisk) || (settings_.smsFail && !state_.failedNow.empty()))
        sendSms();
    if ((settings_.emailLowDisk && newLowDisk) ||
        (settings_.emailFail && !changes.newlyFailed.empty()))
        sendEmail();
}

void AlertDispatcher::showFiringMessage(const CycleChanges& changes) {
    std::string failure;
    std::string lowDisk;
    std::string online;
    // Names only the newly failed devices, followed by the behind lines of those devices.
    if (!changes.newlyFailed.empty() && settings_.msgDeviceFail) {
        failure = deviceText(settings_.msgDeviceFailTxt, changes.newlyFailed);
        if (const std::string behind = behindLines(changes.newlyFailed); !behind.empty())
            failure += "\n" + behind;
    }
    if (changes.lowDiskChanged && !state_.lowDiskNow.empty() && settings_.msgLowDisk)
        lowDisk = deviceText(settings_.msgLowDiskTxt, state_.lowDiskNow);
    // The recovery text depends on the same setting as the failure text.
    if (!changes.backOnline.empty() && settings_.msgDeviceFail)
        online = deviceText(settings_.msgDeviceOnlineTxt, changes.backOnline);

    // A low disk on its own gets an information box of its own kind; any failure text makes the
    // box a warning.
    if (!lowDisk.empty() && failure.empty() && online.empty()) {
        showBox(AlertBoxKind::LowDisk, AlertBoxLook::Information, lowDisk);
        return;
    }
    // A joined text belongs to the kind of its first part.
    const AlertBoxKind kind = failure.empty() ? AlertBoxKind::LowDisk : AlertBoxKind::Failure;
    // For example, failure "A down", low disk "B low" and recovery "C up" become "A down",
    // separator, "B low", separator, "C up" in one Failure box.
    std::string text = failure;
    if (!lowDisk.empty())
        text = text.empty() ? lowDisk : text + kTextSeparator + lowDisk;
    // A recovery alone shows nothing in a firing cycle.
    if (!text.empty() && !online.empty())
        text += kTextSeparator + online;
    if (!text.empty())
        showBox(kind, AlertBoxLook::Warning, text);
}

void AlertDispatcher::showOtherCycleMessage(const CycleChanges& changes) {
    std::string message;
    AlertBoxKind kind = AlertBoxKind::LowDisk;
    if (changes.lowDiskChanged && !state_.lowDiskNow.empty() && settings_.msgDeviceOnline)
        message = deviceText(settings_.msgLowDiskTxt, state_.lowDiskNow);
    // When a recovery and a new low disk come in the same cycle, the recovery text replaces the
    // low-disk text, so only one box shows.
    if (!changes.backOnline.empty() && settings_.msgDeviceOnline) {
        message = deviceText(settings_.msgDeviceOnlineTxt, changes.backOnline);
        kind = AlertBoxKind::BackOnline;
    }
    if (!message.empty())
        showBox(kind, AlertBoxLook::Information, message);
}

void AlertDispatcher::remember() {
    // The remembered failed list moves on only at streak 0, for example right after firing or with
    // no alerting device failing; while a streak builds, the cycles keep comparing with the list
    // of the last alert.
    if (state_.failStreak == 0)
        state_.failedBefore = state_.failedNow;
    state_.lowDiskBefore = state_.lowDiskNow;
    // Stored before handling_ is cleared, so the report getters switch straight to this cycle's
    // lists.
    lastCompletedFailed_ = failedForReports_;
    lastCompletedFailedDevices_ = failedDevicesForReports_;
    // The live lists start empty for the next cycle's results.
    state_.failedNow.clear();
    state_.failedDevices.clear();
    handling_ = false;
    links_.checkTimer.start();
}

void AlertDispatcher::printReport() {
    raised_.add(AlertKind::Print);
    links_.printer.printStatus();
}

void AlertDispatcher::startProgram() {
    raised_.add(AlertKind::Program);
    links_.programs.startDetached(runCommandLine());
}

void AlertDispatcher::sendSms() {
    raised_.add(AlertKind::Sms);
    links_.notifier.sendStatusSms();
}

void AlertDispatcher::sendEmail() {
    raised_.add(AlertKind::EMail);
    links_.notifier.sendStatusEmail();
}

// The box does not wait for the user: the pass goes on to its end.
void AlertDispatcher::showBox(AlertBoxKind kind, AlertBoxLook look, const std::string& text) {
    raised_.add(AlertKind::MessageBox);
    links_.boxes.alert(kind, look, text);
}

std::string AlertDispatcher::runCommandLine() const {
    // File and parameters joined by one space; an empty parameter field leaves a trailing space.
    return settings_.runFile + " " + settings_.runFilePar;
}

} // namespace tally
