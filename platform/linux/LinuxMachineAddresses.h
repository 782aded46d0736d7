#pragma once

#include "platform/MachineAddresses.h"

namespace tally {

class Environment;

// Names looked up with the system resolver (hosts file, name servers) on a
// thread of the lookup's own; interface addresses from the kernel's list. A
// name is first taken the way the restart helper's ssh takes it: an alias of
// its configuration leads to the host it names.
class LinuxMachineAddresses : public MachineAddresses {
public:
    // Names the ssh configuration file the restart helper uses, if any.
    static constexpr const char* kSshConfigVariable = "TALLY_RESTART_SSH_CONFIG";

    explicit LinuxMachineAddresses(const Environment& environment) : environment_(environment) {}

    std::unique_ptr<NameLookup> lookUp(const std::string& name) override;
    std::vector<std::string> interfaceAddresses() const override;

    // The host ssh connects to for name, with its configuration's aliases
    // applied ("ssh -G"); empty when ssh cannot say.
    static std::string sshHostName(const std::string& name, const std::string& sshConfig);

private:
    const Environment& environment_;
};

} // namespace tally
