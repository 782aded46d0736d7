#pragma once

#include <memory>

namespace tally {

class HttpProbe;
class TcpProbe;

// The checks of service addresses, shared by the checkers with their
// workers. A missing one makes every check of its kind fail with a message.
struct ServiceProbes {
    std::shared_ptr<const TcpProbe> tcp;
    std::shared_ptr<const HttpProbe> http;
};

} // namespace tally
