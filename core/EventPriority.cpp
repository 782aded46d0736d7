#include "core/EventPriority.h"

#include <array>

namespace tally {

namespace {

struct PriorityRule {
    std::string_view start; // the message begins with this
    int priority;
};

constexpr std::array kRules = {
    PriorityRule{"DEVICE(S) OFF-LINE:", EventPriority::kFailure},
    PriorityRule{"DEVICE FAILED:", EventPriority::kFailure},
    PriorityRule{"NOTIFICATION: Failed", EventPriority::kFailure},
    PriorityRule{"PRINTING: Failed", EventPriority::kFailure},
    PriorityRule{"SETTINGS: Not saved", EventPriority::kFailure},
    PriorityRule{"SETTINGS: Not read again", EventPriority::kFailure},
    PriorityRule{"ERROR:", EventPriority::kFailure},
    PriorityRule{"LOW DISK:", EventPriority::kWarning},
    PriorityRule{"WARNING:", EventPriority::kWarning},
};

constexpr std::string_view kReboot = "REQUESTED REBOOT:";
constexpr std::string_view kRebootDone = "RESULT:OK";

} // namespace

int EventPriority::of(std::string_view message) {
    for (const PriorityRule& rule : kRules)
        if (message.starts_with(rule.start))
            return rule.priority;
    // The helper prints nothing on success, which the line shows as "OK".
    if (message.starts_with(kReboot)) {
        std::string_view result = message;
        if (result.ends_with('.'))
            result.remove_suffix(1); // the log's own full stop
        return result.ends_with(kRebootDone) ? kInformation : kFailure;
    }
    return kInformation;
}

std::string EventPriority::prefixed(std::string_view message) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
    // about "<" + std::string&&.
    std::string line("<");
    line += std::to_string(of(message));
    line += '>';
    line += message;
    return line;
}

} // namespace tally
