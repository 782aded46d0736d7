/*
 * Holds the release history as a fixed list of display lines and joins them into one text for the
 * window. The list is built once, on the first call to lines(). Every later call returns a
 * reference to that same vector, which stays valid until the program ends, so callers need not
 * copy it.
 */
#include "ui/models/VersionHistory.h"

namespace tally {

const std::vector<std::string>& VersionHistory::lines() {
    // A function-local static is initialised once, even with concurrent first calls, and is never
    // rebuilt.
    static const std::vector<std::string> history = {
        "  V2.22 : Refuses SMS passwords that cannot be stored.",
        "        - Device Editor holds at most 999 entries.",
        "        - Help opens in the default web browser.",
        "  V2.21 : Skins install from zip archives.",
        "        - Skin preview on the Skins page.",
        "        - SideBar stays on screen after a resize.",
        "  V2.20 : Added Ping Interval and Threshold.",
        "        -  New Release Notification.",
        "        - Consecutive failures before sending SMS.",
        "  V2.10 : Scheduled reboots on chosen weekdays.",
        "        - Quiet period after a device reboot.",
        "        - Print, run file and e-mail after reboots.",
        "  V2.00 : One settings file beside the program.",
        "        - Gaps between devices on the SideBar.",
        "        - Horizontal SideBar.",
        "  V1.60 : SMS notification through the gateway.",
        "        - Several e-mail recipients, separated by ;",
        "  V1.50 : E-mail notification through the gateway.",
        "  V1.40 : Disk space checking of network shares.",
        "        - Device tip shows total and free space.",
        "  V1.30 : Printed status report.",
        "        - Run a file on device failure.",
        "  V1.20 : Audio alerts: once, every minute, constant.",
        "  V1.10 : Message boxes on failure and recovery.",
        "        - Lock SideBar.",
        "  V1.00 : Initial build ",
    };
    return history;
}

std::string VersionHistory::text() {
    std::string joined;
    // Each line, the last included, gets a trailing "\n", so the text ends with a line break: the
    // 26 lines give 26 breaks.
    for (const std::string& line : lines())
        joined.append(line).append("\n");
    return joined;
}

} // namespace tally
