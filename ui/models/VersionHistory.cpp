#include "ui/models/VersionHistory.h"

namespace tally {

const std::vector<std::string>& VersionHistory::lines() {
    static const std::vector<std::string> history = {
        "  V2.22 : Settings dialog refuses SMS passwords the file cannot store.",
        "        - Device Editor refuses more devices than the SideBar can show.",
        "        - Help page now opens in the default web browser.",
        "  V2.21 : Skins can be installed by dropping a zip archive in the skins folder.",
        "        - Skin preview on the Skins page.",
        "        - Fixed SideBar position after a change of screen size.",
        "  V2.20 : Added Ping Interval and Threshold.",
        "        -  New Release Notification.",
        "        - Consecutive failures before sending SMS.",
        "  V2.10 : Scheduled reboots with reboot days.",
        "        - Quiet period after a device reboot.",
        "        - Print, run file and e-mail after a device reboot.",
        "  V2.00 : Settings kept in one file beside the program.",
        "        - Gaps between devices on the SideBar.",
        "        - Horizontal SideBar.",
        "  V1.60 : SMS notification through the gateway.",
        "        - Several e-mail recipients separated by ;",
        "  V1.50 : E-mail notification through the gateway.",
        "  V1.40 : Disk space checking of network shares.",
        "        - Device tip shows total and free disk space.",
        "  V1.30 : Printed status report.",
        "        - Run a file on device failure.",
        "  V1.20 : Audio alerts: once, every minute or constant.",
        "  V1.10 : Message boxes on device failure and when devices are back on-line.",
        "        - Lock SideBar.",
        "  V1.00 : Initial build ",
    };
    return history;
}

std::string VersionHistory::text() {
    std::string joined;
    for (const std::string& line : lines())
        joined.append(line).append("\n");
    return joined;
}

} // namespace tally
