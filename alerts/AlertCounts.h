#pragma once

#include <array>
#include <cstdint>

namespace tally {

// The ways an alert reaches someone.
enum class AlertKind { Sound, Print, Program, Sms, EMail, MessageBox };

// How many alerts of each kind the alert pass has raised since the program
// started.
class AlertCounts {
public:
    static constexpr std::array<AlertKind, 6> kKinds = {AlertKind::Sound,   AlertKind::Print,
                                                        AlertKind::Program, AlertKind::Sms,
                                                        AlertKind::EMail,   AlertKind::MessageBox};

    void add(AlertKind kind) { ++counts_[static_cast<std::size_t>(kind)]; }
    std::uint64_t of(AlertKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }

    // The kind's name in machine-readable output: "sound", "print",
    // "program", "sms", "email", "message_box".
    static const char* name(AlertKind kind) {
        static constexpr std::array<const char*, 6> names = {"sound", "print", "program",
                                                             "sms",   "email", "message_box"};
        return names[static_cast<std::size_t>(kind)];
    }

private:
    std::array<std::uint64_t, 6> counts_{};
};

} // namespace tally
