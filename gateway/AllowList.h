#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QHostAddress>
#include <QList>
#include <QPair>

namespace tally::gateway {

// The client addresses the gateway answers: single addresses and CIDR
// blocks, IPv4 and IPv6 (an IPv4-mapped IPv6 peer counts as its IPv4).
class AllowList {
public:
    // Empty, with the offending entry in error, when an entry is no address.
    static std::optional<AllowList> from(const std::vector<std::string>& entries,
                                         std::string& error);

    bool allows(const QHostAddress& peer) const;

private:
    QList<QPair<QHostAddress, int>> blocks_;
};

} // namespace tally::gateway
