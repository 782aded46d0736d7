/*
 * Decides, once per cycle, which failed devices stay silent and why. sort builds a QuietCycle from
 * the routes and maintenance windows in the settings and from the acknowledgements and earlier
 * causes kept in AlertState. markOf then reads that cycle, and the clock for maintenance, to
 * choose a tile's mark.
 */
#include "alerts/QuietDevices.h"

#include "core/AlertState.h"
#include "core/DeviceRoutes.h"
#include "core/MaintenanceWindow.h"
#include "core/Settings.h"

#include <algorithm>
#include <set>

namespace tally {

namespace {

// The failed device farthest up name's chain; empty when none up it failed.
std::string failedUpChain(const DeviceRoutes& routes, const std::string& name,
                          const std::set<std::string>& failed) {
    std::string cause;
    // Each failed match overwrites cause, so the last failed device in chainOf's order is the one
    // kept.
    for (const std::string& up : routes.chainOf(name))
        if (failed.contains(up))
            cause = up;
    return cause;
}

} // namespace

QuietCycle QuietDevices::sort(const std::vector<std::string>& failed, const Settings& settings,
                              const AlertState& state, const LocalTime& now) {
    QuietCycle quiet;
    const std::set<std::string> failedSet(failed.begin(), failed.end());
    const DeviceRoutes routes(settings.via);
    for (const std::string& name : failed) {
        std::string cause = failedUpChain(routes, name, failedSet);
        // Its device has just come back: until the check made at once, the
        // device stays behind it.
        if (const auto before = state.unreachable.find(name); cause.empty() &&
                                                              before != state.unreachable.end() &&
                                                              !failedSet.contains(before->second)) {
            // This is used only when no failed device is up the chain now and the remembered cause
            // is not failing this cycle.
            cause = before->second;
            quiet.awaitingRecheck.insert(name);
        }
        if (!cause.empty()) {
            quiet.unreachable[name] = cause;
            // Every device behind the same cause adds one, so two devices behind "gw" give
            // behind["gw"] == 2.
            ++quiet.behind[cause];
        }
        // Maintenance and acknowledgement are recorded independently of the cause, so one device
        // can sit in several maps at once.
        if (const auto end = MaintenanceWindow::activeUntil(settings.maintenance, name, now))
            quiet.maintained.emplace(name, *end);
        if (const auto acknowledged = state.acknowledged.find(name);
            acknowledged != state.acknowledged.end())
            quiet.acknowledged.emplace(name, acknowledged->second);
    }
    return quiet;
}

TileMark QuietDevices::markOf(const std::string& name, const QuietCycle& quiet,
                              const Settings& settings, const LocalTime& now) {
    // The order sets precedence: unreachable beats acknowledged, which beats maintenance.
    // Maintenance is checked against the clock, not the cycle's map, so it also shows for devices
    // that did not fail.
    if (quiet.unreachable.contains(name))
        return TileMark::Unreachable;
    if (quiet.acknowledged.contains(name))
        return TileMark::Acknowledged;
    if (MaintenanceWindow::activeUntil(settings.maintenance, name, now))
        return TileMark::Maintenance;
    return TileMark::None;
}

} // namespace tally
