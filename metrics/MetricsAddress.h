#pragma once

#include <optional>
#include <string>

namespace tally {

class Environment;

// Where the metrics endpoint listens: "127.0.0.1:9330", "[::1]:9330",
// "localhost:9330", ":9330" (every address) or "[::]:9330" (every IPv6
// address). Port 0 takes any free port.
struct MetricsAddress {
    static constexpr const char* kVariable = "TALLYLAMP_METRICS";
    // In the user's configuration folder, beside the installed program's
    // settings: one line with the address; "#" starts a comment.
    static constexpr const char* kUserFile = "tallylamp/metrics.conf";

    std::string host; // without brackets; empty for every address
    int port = 0;

    // The address, or nothing with error set to what is wrong with text.
    static std::optional<MetricsAddress> parse(const std::string& text, std::string& error);

    // What the user asked for: the variable when it is set, else the first
    // line of the user file (at filePath; fileText empty when there is none)
    // that is not blank or a comment. Nothing without either, or with error
    // set (naming where the bad value came from) when the value is malformed.
    static std::optional<MetricsAddress> chosen(const Environment& environment,
                                                const std::string& filePath,
                                                const std::string& fileText, std::string& error);

    std::string text() const;
};

} // namespace tally
