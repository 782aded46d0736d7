#pragma once

#include "platform/MachineAddresses.h"

namespace tally {

// Names looked up with the system resolver (hosts file, name servers) on a
// thread of the lookup's own; interface addresses from the kernel's list.
class LinuxMachineAddresses : public MachineAddresses {
public:
    std::unique_ptr<NameLookup> lookUp(const std::string& name) override;
    std::vector<std::string> interfaceAddresses() const override;
};

} // namespace tally
