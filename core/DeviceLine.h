#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tally {

// One entry of the device list: seven fields joined by "," with no quoting
// (name, host, alarmed, space check, path, rebootable, reboot times). The
// text is kept verbatim and fields are extracted when asked for, so what was
// read is exactly what is written back.
class DeviceLine {
public:
    // What the device editor's "Add Gap" writes.
    static constexpr const char* kGapText = " , , , , ,,";
    // "hh:mm(MTWTFSS)": the only length that is a reboot schedule.
    static constexpr std::size_t kRebootTimesLength = 14;

    DeviceLine() = default;
    explicit DeviceLine(std::string text) : text_(std::move(text)) {}

    static DeviceLine encode(const std::string& name, const std::string& host, bool alarmed,
                             const std::string& spaceCheck, const std::string& path,
                             bool rebootable, const std::string& rebootTimes);
    static DeviceLine gap() { return DeviceLine(kGapText); }

    const std::string& text() const { return text_; }

    // Field k (from 0); past the last "," the last field.
    std::string field(int k) const;

    std::string name() const { return field(0); }
    std::string host() const { return field(1); }
    bool alarmed() const { return field(2) == "Yes"; }
    std::string spaceCheck() const { return field(3); }
    std::string path() const { return field(4); }
    bool rebootable() const { return field(5) == "Yes"; }
    std::string rebootTimes() const { return field(6); }

    // A spacer tile: the line begins with " , , ".
    bool isGap() const;
    // Pinged only when the host is longer than two characters.
    bool isCheckable() const;

    // "%>N": low-disk threshold as a percentage, read from up to five
    // characters after the prefix. Nothing for other kinds or a number that
    // does not read as a whole number.
    std::optional<int> percentThreshold() const;
    // "mb<N": low-disk threshold in megabytes, from up to ten characters.
    std::optional<std::int64_t> megabyteThreshold() const;

    // Rebootable, a 14-character schedule whose "hh:mm" equals now and whose
    // letter for today's weekday is set.
    bool rebootDue(const LocalTime& now) const;

    friend bool operator==(const DeviceLine&, const DeviceLine&) = default;

private:
    std::string text_;
};

} // namespace tally
