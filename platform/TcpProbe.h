#pragma once

#include "platform/ProbeOutcome.h"

#include <cstdint>
#include <string>

namespace tally {

// Up when a TCP connection to the host's port opens within the time-out; the
// connection is closed again at once. Blocks its caller (a worker thread)
// for at most about the time-out; may be called from several threads at once.
class TcpProbe {
public:
    virtual ~TcpProbe() = default;
    virtual ProbeOutcome connect(const std::string& host, std::uint16_t port,
                                 std::uint32_t timeOutMs) const = 0;
};

} // namespace tally
