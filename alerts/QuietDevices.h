#pragma once

#include "core/TileMark.h"
#include "platform/Clock.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tally {

struct AlertState;
struct Settings;

// The failed devices of a cycle that raise no alert and count in no streak,
// each with why.
struct QuietCycle {
    // Behind a failed device (the one farthest up its chain that failed).
    std::map<std::string, std::string> unreachable;
    // How many devices are behind each such device.
    std::map<std::string, int> behind;
    // In a maintenance window, with when it ends.
    std::map<std::string, LocalTime> maintained;
    // Acknowledged by the user, with when.
    std::map<std::string, std::string> acknowledged;
    // Of the unreachable, those whose device has just answered again: quiet
    // once more, until they are checked at once.
    std::set<std::string> awaitingRecheck;
    bool recheckNow() const { return !awaitingRecheck.empty(); }

    bool isQuiet(const std::string& name) const {
        return unreachable.contains(name) || maintained.contains(name) ||
               acknowledged.contains(name);
    }
};

// Sorts a cycle's failed devices into those that alert and those that stay
// quiet, from the routes and maintenance windows of the settings and what the
// alert state remembers (acknowledgements, who was behind whom).
class QuietDevices {
public:
    // failed: the cycle's failed devices.
    static QuietCycle sort(const std::vector<std::string>& failed, const Settings& settings,
                           const AlertState& state, const LocalTime& now);
    // What name's tile shows over its state: unreachable and acknowledged
    // while it fails, maintenance while a window of it is in force.
    static TileMark markOf(const std::string& name, const QuietCycle& quiet,
                           const Settings& settings, const LocalTime& now);
};

} // namespace tally
