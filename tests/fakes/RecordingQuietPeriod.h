/*
 * Counts quiet-period restart requests in restarts and does nothing else.
 */
#pragma once

#include "reboot/QuietPeriod.h"

namespace tally::test {

class RecordingQuietPeriod : public QuietPeriod {
public:
    int restarts = 0;
    void restartQuietPeriod() override { ++restarts; }
};

} // namespace tally::test
