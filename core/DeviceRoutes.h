#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tally {

// One "Via=CHILD,PARENT" line: child is reached through parent.
struct ViaLink {
    std::string child;
    std::string parent;

    friend bool operator==(const ViaLink&, const ViaLink&) = default;
};

// Which device each device is reached through. Kept free of loops: a link
// that would close one is not added.
class DeviceRoutes {
public:
    DeviceRoutes() = default;
    // Takes the links in order, skipping any a link before it contradicts.
    explicit DeviceRoutes(const std::vector<ViaLink>& links);

    // "CHILD,PARENT" as a line holds it; nothing, and why, when malformed.
    static std::optional<ViaLink> parse(const std::string& value, std::string& problem);
    static std::string text(const ViaLink& link) { return link.child + "," + link.parent; }

    // Why link cannot be added: its child already has a parent, or it closes
    // a loop ("A -> B -> A"); empty when it can.
    std::string conflictWith(const ViaLink& link) const;
    // False, and nothing changed, when conflictWith(link) is not empty.
    bool add(const ViaLink& link);

    // The devices up child's chain, nearest first; empty for a device
    // reached directly.
    std::vector<std::string> chainOf(const std::string& child) const;
    bool empty() const { return parents_.empty(); }

private:
    std::map<std::string, std::string> parents_;
};

} // namespace tally
