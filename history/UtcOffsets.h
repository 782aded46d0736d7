#pragma once

#include <cstdint>

namespace tally {

// The local time zone: how far local time is ahead of UTC at a moment.
class UtcOffsets {
public:
    virtual ~UtcOffsets() = default;
    // Seconds to add to UTC for local time at utcTime (seconds since 1970).
    virtual int offsetAt(std::int64_t utcTime) const = 0;
};

// A zone without daylight saving: tests and UTC itself.
class FixedUtcOffset : public UtcOffsets {
public:
    explicit FixedUtcOffset(int seconds) : seconds_(seconds) {}
    int offsetAt(std::int64_t) const override { return seconds_; }

private:
    int seconds_;
};

} // namespace tally
