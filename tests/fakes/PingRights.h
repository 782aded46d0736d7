#pragma once

#include "platform/linux/IcmpSockets.h"

#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace tally::test {

// Whether this process may send pings; when not, why (the message the
// program shows). Tests that ping skip without it.
inline bool pingingAllowed(std::string& why) {
    const icmp::OpenedSocket opened = icmp::openSocket(AF_INET, 0);
    if (opened.fd < 0) {
        why = icmp::noSocketMessage(opened.error);
        return false;
    }
    ::close(opened.fd);
    return true;
}

} // namespace tally::test

#define SKIP_WITHOUT_PINGING()                                                                     \
    if (std::string why; !::tally::test::pingingAllowed(why))                                      \
    GTEST_SKIP() << "needs root or net.ipv4.ping_group_range: " << why
