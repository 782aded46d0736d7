#pragma once

#include "history/UtcOffsets.h"

namespace tally {

// The system's local time zone (TZ, /etc/localtime).
class LocalUtcOffsets : public UtcOffsets {
public:
    int offsetAt(std::int64_t utcTime) const override;
};

} // namespace tally
