#pragma once

#include <string>

namespace tally {

// The command line that restarts one device. It runs the remote-restart
// helper installed beside the program (never this machine's own shutdown)
// with the arguments -r -f -m \\NAME -c "comment". Every argument is quoted
// for the shell, so a device name cannot smuggle in a command of its own.
class RemoteRestartCommand {
public:
    static constexpr const char* kHelperFileName = "remote-restart";
    static constexpr const char* kComment = "TallyLamp Restart Requested.";

    static std::string commandLine(const std::string& programFolder, const std::string& deviceName);
};

} // namespace tally
