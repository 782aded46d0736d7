#pragma once

#include "platform/Clock.h"
#include "ui/models/MaintenanceChoice.h"

#include <optional>
#include <string>
#include <vector>

namespace tally {

struct AlertState;
struct QuietCycle;
struct Settings;

// What the device tip says of a device that raises no alert, and what its
// menu offers: acknowledging a failure that alerts, and one-off maintenance
// windows for any device. The texts are English source texts; the windows
// translate them.
class QuietTip {
public:
    static constexpr const char* kAcknowledge = "Acknowledge";

    // Where the device stands now.
    struct Facts {
        std::string unreachableThrough = {}; // the failed device it is behind; empty when none
        std::optional<LocalTime> maintenanceUntil = {};
        std::string acknowledgedAt = {}; // "YYYY-MM-DD HH:MM"; empty when not acknowledged
        bool failing = false;
    };

    // A menu entry: acknowledge, or a maintenance window of a period.
    struct Command {
        enum class Kind { Acknowledge, Maintenance };
        Kind kind = Kind::Acknowledge;
        MaintenanceChoice::Period period = MaintenanceChoice::Period::OneHour;
        friend bool operator==(const Command&, const Command&) = default;
    };

    QuietTip() = default;
    explicit QuietTip(const Facts& facts);

    // The facts of the device named: quiet as the last alert pass sorted the
    // devices, its acknowledgement and failure as the alert state keeps them
    // (so a fresh acknowledgement counts before the next pass), maintenance
    // from the settings' windows in force at now.
    static Facts factsOf(const std::string& name, const QuietCycle& quiet, const AlertState& state,
                         const Settings& settings, const LocalTime& now);

    // "unreachable through PARENT", "maintenance until YYYY-MM-DD HH:MM",
    // "acknowledged at YYYY-MM-DD HH:MM", as they apply.
    const std::vector<std::string>& lines() const { return lines_; }
    // "Acknowledge" for a failing device not yet acknowledged, then the
    // maintenance periods.
    const std::vector<Command>& commands() const { return commands_; }
    static const char* caption(const Command& command);

private:
    std::vector<std::string> lines_;
    std::vector<Command> commands_;
};

} // namespace tally
