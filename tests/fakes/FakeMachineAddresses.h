#pragma once

#include "platform/MachineAddresses.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tally::test {

// Names that resolve to the addresses a test gives them (an unknown name to
// none), interface addresses set by the test, and names whose lookup never
// answers. Records each name looked up.
class FakeMachineAddresses : public MachineAddresses {
public:
    std::map<std::string, std::vector<std::string>> names;
    std::vector<std::string> interfaces{"127.0.0.1", "::1"};
    std::vector<std::string> unanswered; // lookups that hang
    std::vector<std::string> lookedUp;
    bool canStartLookups = true;

    std::unique_ptr<NameLookup> lookUp(const std::string& name) override {
        lookedUp.push_back(name);
        if (!canStartLookups)
            return nullptr;
        const bool hangs =
            std::find(unanswered.begin(), unanswered.end(), name) != unanswered.end();
        const auto found = names.find(name);
        return std::make_unique<Lookup>(!hangs, found == names.end() ? std::vector<std::string>{}
                                                                     : found->second);
    }

    std::vector<std::string> interfaceAddresses() const override { return interfaces; }

private:
    class Lookup : public NameLookup {
    public:
        Lookup(bool answers, std::vector<std::string> addresses)
            : answers_(answers), addresses_(std::move(addresses)) {}
        bool waitForAnswer(int /*milliseconds*/) override { return answers_; }
        std::vector<std::string> addresses() const override { return addresses_; }

    private:
        bool answers_;
        std::vector<std::string> addresses_;
    };
};

} // namespace tally::test
