#pragma once

#include <cstdint>
#include <string>

namespace tally {

// What one check of a service found: whether it is up, how long the
// connection or the answer took, who answered and, in words, what happened
// ("HTTP status 200", "Connection refused").
struct ProbeOutcome {
    bool up = false;
    std::uint32_t roundTripMicroseconds = 0;
    std::string peer; // numeric address that answered; empty when none did
    std::string detail;
    // Set when the check was not attempted (no thread this time, or the
    // checks were stopped): it says nothing about the service.
    std::string shortage;
    // When not up, why, in few words: "time-out", "connection refused",
    // "name not found", "name look-up timed out", "HTTP 404", "TLS: ...",
    // "answer too large", "redirect refused", "unreachable (...)".
    std::string reason;
};

} // namespace tally
