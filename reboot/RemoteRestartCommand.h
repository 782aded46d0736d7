#pragma once

#include <string>
#include <vector>

namespace tally {

// The command that restarts one device: the remote-restart helper installed
// beside the program (never this machine's own shutdown) with the arguments
// -r -f -m \\NAME -c "comment". Started with these as its arguments, no
// shell between, so a device name is only ever a name.
class RemoteRestartCommand {
public:
    static constexpr const char* kHelperFileName = "remote-restart";
    static constexpr const char* kComment = "TallyLamp Restart Requested.";

    static std::vector<std::string> arguments(const std::string& programFolder,
                                              const std::string& deviceName);
};

} // namespace tally
