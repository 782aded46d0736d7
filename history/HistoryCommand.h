#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace tally {

class HistorySource;
class ReportPrinter;
class UtcOffsets;

// What the command line asks of the history, as given.
struct HistoryRequest {
    enum class Kind { Checks, Outages, Availability };
    Kind kind = Kind::Checks;
    std::optional<std::string> since = std::nullopt;  // YYYY-MM-DD, local, inclusive
    std::optional<std::string> until = std::nullopt;  // YYYY-MM-DD, local, inclusive
    std::optional<std::string> device = std::nullopt; // a device name
    std::optional<std::string> format = std::nullopt; // csv (the default) or json
    std::string month = {};                           // YYYY-MM, for the availability
    std::optional<std::string> pdfFile = std::nullopt;
};

// Answers --history, --outages and --availability from the store and ends:
// 0 when done, 1 for a bad argument (with the reason on the error stream),
// 74 when the store cannot be read.
class HistoryCommand {
public:
    static constexpr int kDone = 0;
    static constexpr int kBadArgument = 1;
    static constexpr int kStoreUnreadable = 74;

    struct Links {
        // Opens the store; null with the reason when it cannot be read.
        std::function<std::unique_ptr<HistorySource>(std::string& error)> openStore;
        const UtcOffsets& zone;
        std::int64_t now;
        std::ostream& out;
        std::ostream& errors;
        // The availability's page goes through it to the PDF file.
        std::function<ReportPrinter*()> printer;
        std::string siteName;
    };

    static int run(const HistoryRequest& request, const Links& links);
};

} // namespace tally
