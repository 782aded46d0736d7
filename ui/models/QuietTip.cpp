/*
 * Builds the lines and commands of a quiet device's tip from a set of facts. factsOf gathers those
 * facts for one device name from the cycle's unreachable map, the maintenance settings and the
 * alert state. Lines appear in a fixed order: unreachable, maintenance, acknowledged. Every tip
 * offers each maintenance period, and acknowledge appears only for a failing device not yet
 * acknowledged.
 */
#include "ui/models/QuietTip.h"

#include "alerts/QuietDevices.h"
#include "core/AlertState.h"
#include "core/MaintenanceWindow.h"
#include "core/Settings.h"

namespace tally {

QuietTip::QuietTip(const Facts& facts) {
    if (!facts.unreachableThrough.empty())
        lines_.push_back("unreachable through " + facts.unreachableThrough);
    if (facts.maintenanceUntil)
        lines_.push_back("maintenance until " +
                         MaintenanceWindow::timeText(*facts.maintenanceUntil));
    if (!facts.acknowledgedAt.empty())
        lines_.push_back("acknowledged at " + facts.acknowledgedAt);
    if (facts.failing && facts.acknowledgedAt.empty())
        commands_.push_back({Command::Kind::Acknowledge});
    for (const MaintenanceChoice::Period period : MaintenanceChoice::kPeriods)
        commands_.push_back({Command::Kind::Maintenance, period});
}

QuietTip::Facts QuietTip::factsOf(const std::string& name, const QuietCycle& quiet,
                                  const AlertState& state, const Settings& settings,
                                  const LocalTime& now) {
    Facts facts;
    if (const auto behind = quiet.unreachable.find(name); behind != quiet.unreachable.end())
        facts.unreachableThrough = behind->second;
    // When this returns nothing, the tip gets no maintenance line.
    facts.maintenanceUntil = MaintenanceWindow::activeUntil(settings.maintenance, name, now);
    if (const auto acknowledged = state.acknowledged.find(name);
        acknowledged != state.acknowledged.end())
        facts.acknowledgedAt = acknowledged->second;
    // failing only decides whether the acknowledge command is offered; it adds no line of its own.
    facts.failing = state.failing.contains(name);
    return facts;
}

const char* QuietTip::caption(const Command& command) {
    // A maintenance command shows the same caption as the matching choice in the device dialog.
    return command.kind == Command::Kind::Acknowledge ? kAcknowledge
                                                      : MaintenanceChoice::caption(command.period);
}

} // namespace tally
