/*
 * Holds each device's single parent in a map from child to parent and refuses any link that would
 * give a child a second parent or close a loop, so walking a chain ends. Text enters through
 * parse, which checks its form, and links through add, which checks them against those already
 * held.
 */
#include "core/DeviceRoutes.h"

#include "support/ControlEscapes.h"

namespace tally {

// Earlier links win: for a child named twice only its first parent is kept.
DeviceRoutes::DeviceRoutes(const std::vector<ViaLink>& links) {
    for (const ViaLink& link : links)
        add(link);
}

std::optional<ViaLink> DeviceRoutes::parse(const std::string& value, std::string& problem) {
    if (holdsControlCharacter(value)) {
        problem = "Via holds a control character";
        return std::nullopt;
    }
    const std::size_t comma = value.find(',');
    // Exactly one comma; names are not trimmed, so "A, B" has the parent " B".
    if (comma == std::string::npos || value.find(',', comma + 1) != std::string::npos) {
        problem = "Via needs CHILD,PARENT (two device names)";
        return std::nullopt;
    }
    ViaLink link{value.substr(0, comma), value.substr(comma + 1)};
    if (link.child.empty() || link.parent.empty()) {
        problem = "Via needs CHILD,PARENT (two device names)";
        return std::nullopt;
    }
    if (link.child == link.parent) {
        problem = "Via names " + link.child + " as its own parent";
        return std::nullopt;
    }
    return link;
}

std::string DeviceRoutes::conflictWith(const ViaLink& link) const {
    if (const auto found = parents_.find(link.child); found != parents_.end())
        return link.child + " is already reached through " + found->second;
    if (link.child == link.parent)
        return link.child + " -> " + link.child;
    // The new link closes a loop when the child is up the parent's chain.
    std::string loop = link.child + " -> " + link.parent;
    // With A reached through B and B through C, adding C,A walks A's chain B, C and reports "a
    // loop: C -> A -> B -> C".
    for (const std::string& up : chainOf(link.parent)) {
        loop += " -> " + up;
        if (up == link.child)
            return "a loop: " + loop;
    }
    return {};
}

bool DeviceRoutes::add(const ViaLink& link) {
    if (!conflictWith(link).empty())
        return false;
    parents_.emplace(link.child, link.parent);
    return true;
}

// Follows parents from child; the bound stops the walk once it has taken more steps than there are
// links.
std::vector<std::string> DeviceRoutes::chainOf(const std::string& child) const {
    std::vector<std::string> chain;
    // Loops are never added, so the walk ends; the bound is a second guard.
    for (auto found = parents_.find(child);
         found != parents_.end() && chain.size() <= parents_.size();
         found = parents_.find(found->second))
        chain.push_back(found->second);
    return chain;
}

} // namespace tally
