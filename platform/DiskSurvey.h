#pragma once

#include "platform/DiskSpace.h"

#include <functional>
#include <string>
#include <vector>

namespace tally {

// Measures the shares of many paths at once, away from the user-interface
// thread, so that a share that is slow to answer holds up nothing there.
class DiskSurvey {
public:
    using Done = std::function<void(std::vector<DiskMeasurement>)>;

    virtual ~DiskSurvey() = default;

    // Returns at once. Later, on the user-interface thread, done is called
    // once with one measurement per path, in the order of paths. A survey
    // that goes away first never calls it.
    virtual void measureAll(std::vector<std::string> paths, Done done) = 0;
};

} // namespace tally
