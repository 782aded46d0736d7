#include "reboot/RebootSchedule.h"

#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/Settings.h"
#include "core/StatusNotifier.h"
#include "core/StatusPrinter.h"
#include "platform/Clock.h"
#include "platform/ProgramStarter.h"
#include "reboot/OwnMachineCheck.h"
#include "reboot/QuietPeriodTimer.h"
#include "reboot/RemoteRestartCommand.h"

namespace tally {

void RebootSchedule::runRebootSchedule() {
    // One reading for the whole pass: every device due this minute is
    // restarted, even when the pass itself crosses into the next minute.
    const LocalTime now = links_.clock.localNow();
    for (const DeviceLine& device : links_.devices.entries()) {
        if (!device.rebootDue(now))
            continue;
        const std::string name = device.name();
        if (const auto refusal = links_.ownMachine.refusal(name)) {
            links_.log.addToLog(kLogPrefix + std::string("Refused, ") + *refusal);
            continue;
        }
        // The result is not awaited: an unreachable device is logged all the same.
        links_.programs.startProgramDetached(RemoteRestartCommand::arguments(programFolder_, name));
        links_.log.addToLog(kLogPrefix + name);
        if (links_.processEvents)
            links_.processEvents();
        restartQuietPeriod();
    }
}

void RebootSchedule::restartQuietPeriod() {
    links_.quietTimer.stop();
    links_.quietTimer.start(kQuietPeriodMs);
}

bool RebootSchedule::isQuietPeriodRunning() const {
    return links_.quietTimer.isActive();
}

void RebootSchedule::endQuietPeriod() {
    links_.quietTimer.stop();
    const Settings& settings = links_.settings;
    if (settings.printAfterReboot)
        links_.printer.printStatus();
    if (settings.runAfterReboot)
        links_.programs.startDetached(settings.runFile + " " + settings.runFilePar);
    if (settings.emailAfterReboot)
        links_.notifier.sendStatusEmail();
}

} // namespace tally
