#include "app/SettingsReload.h"

#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/EventPriority.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "monitor/CheckCycle.h"

#include <string>

#include <QTimer>

namespace tally {

namespace {

std::string countChange(std::size_t before, std::size_t after) {
    if (before == after)
        return "as before";
    const std::size_t difference = after > before ? after - before : before - after;
    return std::to_string(difference) + (after > before ? " more" : " fewer") + " than before";
}

} // namespace

SettingsReload::SettingsReload(Links links) : links_(std::move(links)) {
    links_.cycle.addListener(*this);
}

SettingsReload::~SettingsReload() {
    links_.cycle.removeListener(*this);
}

void SettingsReload::request() {
    pending_ = true;
    applySoon();
}

// From the event loop, never from the caller's stack: a signal may be read
// while a batch is being started.
void SettingsReload::applySoon() {
    if (!pending_ || scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, &context_, [this] {
        scheduled_ = false;
        applyPending();
    });
}

void SettingsReload::applyPending() {
    // Under way: the batch's end or the cycle's end calls again.
    if (!pending_ || applying_ || links_.ending() || links_.cycle.batchUnderWay())
        return;
    applying_ = true;
    pending_ = false;
    apply();
    applying_ = false;
    if (!links_.ending())
        links_.restart();
    applySoon(); // asked again while this one ran
}

void SettingsReload::apply() {
    // Read once: what is judged is what is applied.
    const SettingsFile::Snapshot snapshot = links_.file.readNow(links_.base());
    if (const auto refusal = snapshot.refusal()) {
        links_.log.addToLog("SETTINGS: Not read again, " + *refusal +
                                "; the devices in use are still checked",
                            EventPriority::kFailure);
        return;
    }
    const std::size_t before = links_.devices.size();
    if (links_.beforeApply)
        links_.beforeApply();
    if (links_.file.apply(snapshot) == SettingsFile::LoadResult::VersionError)
        return; // not reached: such a file is refused above
    if (links_.applied)
        links_.applied();
    links_.log.addToLog("SETTINGS: Read again, " + std::to_string(links_.devices.size()) +
                        " devices and gaps, " + countChange(before, links_.devices.size()));
}

} // namespace tally
