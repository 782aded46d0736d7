#pragma once

#include "platform/DiskSpace.h"

#include <chrono>
#include <memory>

namespace tally {

// Gives every measurement of another DiskSpace a time limit. The measurement
// runs on a worker of its own; when the limit passes first, the share is
// reported missing (no answer, no figures) and the worker is left to finish
// on its own, never joined, so a hung mount can neither hold up its caller
// for longer than the limit nor hold up program end. While a path's earlier
// measurement is still hung, that path is reported missing at once instead of
// stacking up more workers. Safe to call from several threads at once.
class TimeLimitedDiskSpace : public DiskSpace {
public:
    TimeLimitedDiskSpace(std::shared_ptr<DiskSpace> measurer, std::chrono::milliseconds limit);
    ~TimeLimitedDiskSpace() override;

    DiskMeasurement measure(const std::string& path) override;

    // Paths whose measurement has not come back yet.
    int hungMeasurements() const;

private:
    struct Shared;
    std::shared_ptr<DiskSpace> measurer_;
    std::chrono::milliseconds limit_;
    std::shared_ptr<Shared> shared_;
};

} // namespace tally
