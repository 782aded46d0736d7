#include "reboot/RemoteRestartCommand.h"

#include "support/ShellQuote.h"

namespace tally {

std::string RemoteRestartCommand::commandLine(const std::string& programFolder,
                                              const std::string& deviceName) {
    return shellQuote(programFolder + kHelperFileName) + " -r -f -m " +
           shellQuote("\\\\" + deviceName) + " -c " + shellQuote(kComment);
}

} // namespace tally
