#include "alerts/AlertDispatcher.h"

#include "alerts/NameList.h"
#include "core/AlertState.h"
#include "core/CheckTimer.h"
#include "core/EventLog.h"
#include "core/MessageBoxes.h"
#include "core/Settings.h"
#include "core/StatusNotifier.h"
#include "core/StatusPrinter.h"
#include "core/TileBoard.h"
#include "platform/ProgramStarter.h"
#include "platform/SoundPlayer.h"
#include "reboot/RebootSchedule.h"
#include "support/TextFields.h"

namespace tally {

void AlertDispatcher::handleChecksComplete() {
    if (state_.cycleHandled)
        return;
    state_.cycleHandled = true;
    handling_ = true;

    links_.tiles.hideHighlighter();
    links_.checkTimer.stop();

    if (!suspended_ && !links_.reboots.isQuietPeriodRunning()) {
        const CycleChanges changes = compareWithBefore();
        logChanges(changes);
        countStreak();
        if (changes.failedChanged && state_.failedNow.empty() &&
            settings_.audAlert != AudioAlert::NoAudio)
            links_.sound.stop();
        if (state_.failStreak == settings_.threshold) {
            state_.failStreak = 0;
            fire(changes);
        } else {
            showOtherCycleMessage(changes);
        }
        links_.reboots.runRebootSchedule();
    }
    remember();
}

const std::string& AlertDispatcher::failedListForReports() const {
    return handling_ ? state_.failedNow : lastCompletedFailed_;
}

const DeviceMarks& AlertDispatcher::failedDevicesForReports() const {
    return handling_ ? state_.failedDevices : lastCompletedFailedDevices_;
}

std::string AlertDispatcher::deviceText(const std::string& text, const std::string& devices) {
    const std::string before = extractField(text, 0, kPlaceholder, true);
    const std::string after = extractField(text, 1, kPlaceholder, true);
    if (before == after)
        return text;
    return before + devices + after;
}

AlertDispatcher::CycleChanges AlertDispatcher::compareWithBefore() const {
    CycleChanges changes;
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
    if (!changes.newlyFailed.empty())
        links_.log.addToLog("DEVICE(S) OFF-LINE: " + changes.newlyFailed, EventPriority::kFailure);
    if (changes.lowDiskChanged && !state_.lowDiskNow.empty())
        links_.log.addToLog("LOW DISK: " + state_.lowDiskNow, EventPriority::kWarning);
}

void AlertDispatcher::countStreak() {
    if (state_.failedNow.empty())
        state_.failStreak = 0;
    else
        ++state_.failStreak;
    if (state_.failStreak > settings_.threshold)
        state_.failStreak = settings_.threshold;
}

void AlertDispatcher::fire(const CycleChanges& changes) {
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
    if (!changes.newlyFailed.empty() && settings_.msgDeviceFail)
        failure = deviceText(settings_.msgDeviceFailTxt, changes.newlyFailed);
    if (changes.lowDiskChanged && !state_.lowDiskNow.empty() && settings_.msgLowDisk)
        lowDisk = deviceText(settings_.msgLowDiskTxt, state_.lowDiskNow);
    if (!changes.backOnline.empty() && settings_.msgDeviceFail)
        online = deviceText(settings_.msgDeviceOnlineTxt, changes.backOnline);

    if (!lowDisk.empty() && failure.empty() && online.empty()) {
        showBox(AlertBoxKind::LowDisk, AlertBoxLook::Information, lowDisk);
        return;
    }
    // A joined text belongs to the kind of its first part.
    const AlertBoxKind kind = failure.empty() ? AlertBoxKind::LowDisk : AlertBoxKind::Failure;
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
    if (!changes.backOnline.empty() && settings_.msgDeviceOnline) {
        message = deviceText(settings_.msgDeviceOnlineTxt, changes.backOnline);
        kind = AlertBoxKind::BackOnline;
    }
    if (!message.empty())
        showBox(kind, AlertBoxLook::Information, message);
}

void AlertDispatcher::remember() {
    if (state_.failStreak == 0)
        state_.failedBefore = state_.failedNow;
    state_.lowDiskBefore = state_.lowDiskNow;
    lastCompletedFailed_ = state_.failedNow;
    lastCompletedFailedDevices_ = state_.failedDevices;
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
    return settings_.runFile + " " + settings_.runFilePar;
}

} // namespace tally
