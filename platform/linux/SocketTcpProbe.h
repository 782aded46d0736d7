#pragma once

#include "platform/TcpProbe.h"

namespace tally {

// Resolves the host and tries its addresses in turn with a non-blocking
// connect, all within one time-out.
class SocketTcpProbe : public TcpProbe {
public:
    ProbeOutcome connect(const std::string& host, std::uint16_t port,
                         std::uint32_t timeOutMs) const override;
};

} // namespace tally
