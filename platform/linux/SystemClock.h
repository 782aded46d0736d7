#pragma once

#include "platform/Clock.h"

namespace tally {

// Clock reading the system's local time and its steady clock.
class SystemClock : public Clock {
public:
    LocalTime localNow() const override;
    std::uint64_t monotonicMs() const override;
};

} // namespace tally
