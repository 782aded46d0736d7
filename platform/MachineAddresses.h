#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tally {

// One name lookup under way. A name server may take its time, so the lookup
// runs away from the caller, who polls for the answer.
class NameLookup {
public:
    virtual ~NameLookup() = default;

    // Waits at most milliseconds for the answer; true once it is there
    // (0 only looks).
    virtual bool waitForAnswer(int milliseconds) = 0;

    // The numeric addresses the name resolves to, as text ("192.0.2.7",
    // "::1"); empty when it resolves to none. Read once the answer is there.
    virtual std::vector<std::string> addresses() const = 0;
};

// Where a computer name leads, and which addresses are this machine's own.
class MachineAddresses {
public:
    virtual ~MachineAddresses() = default;

    // Starts looking the name up; null when no lookup could be started.
    virtual std::unique_ptr<NameLookup> lookUp(const std::string& name) = 0;

    // The addresses of this machine's network interfaces, as text.
    virtual std::vector<std::string> interfaceAddresses() const = 0;
};

} // namespace tally
