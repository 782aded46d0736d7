/*
 * The device name is prefixed with two backslashes, so "pc1" goes to the helper as "\\pc1".
 */
#include "reboot/RemoteRestartCommand.h"

namespace tally {

std::vector<std::string> RemoteRestartCommand::arguments(const std::string& programFolder,
                                                         const std::string& deviceName) {
    return {programFolder + kHelperFileName, "-r", "-f", "-m", "\\\\" + deviceName, "-c", kComment};
}

} // namespace tally
