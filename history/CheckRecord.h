#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tally {

// What one check said about a device. Unreachable: it did not answer while
// a device it is reached through had failed; that is no failure of its own.
enum class Verdict { Up = 0, Failed = 1, NotAttempted = 2, Unreachable = 3 };

// "up", "failed", "not_attempted", "unreachable".
std::string_view verdictName(Verdict verdict);

// Whether the check's time counts as checked time for uptime: only what the
// device itself said, answered or failed.
bool countsAsChecked(Verdict verdict);

// Round trips of the answered echoes (or the connect or response time of a
// service check), in microseconds.
struct RoundTrips {
    std::uint32_t minUs = 0;
    std::uint32_t avgUs = 0;
    std::uint32_t maxUs = 0;

    friend bool operator==(const RoundTrips&, const RoundTrips&) = default;
};

// One check of one device, as the history keeps it.
struct CheckRecord {
    std::int64_t time = 0; // seconds since 1970 UTC
    std::string device;
    std::string host;
    Verdict verdict = Verdict::Up;
    std::string reason = {}; // why it failed; empty when it did not
    int sent = 0;
    int lost = 0;
    std::optional<RoundTrips> roundTrips = std::nullopt; // none when nothing answered
    // How long the verdict stands: the check interval when it was made.
    int intervalSeconds = 0;

    int answered() const { return sent - lost; }

    friend bool operator==(const CheckRecord&, const CheckRecord&) = default;
};

} // namespace tally
