#pragma once

#include "core/DeviceLine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tally {

class DeviceList;
class DiskSurvey;
class TileBoard;
struct AlertState;
struct DiskMeasurement;

// The end of every check cycle: on its cadence, measures each device's
// share, writes the disk figures and marks the devices that are low on disk.
// The shares are measured elsewhere, all at once; the figures are applied
// here, in device-list order, when the last of them is in.
class DiskCheck {
public:
    // Cycles skipped after a disk check while nothing is low.
    static constexpr int kSkippedCycles = 10;

    DiskCheck(const DeviceList& devices, TileBoard& board, AlertState& alerts, DiskSurvey& survey)
        : devices_(devices), board_(board), alerts_(alerts), survey_(survey) {}
    ~DiskCheck();
    DiskCheck(const DiskCheck&) = delete;
    DiskCheck& operator=(const DiskCheck&) = delete;

    // Runs the disk check when it is due, then calls then: at once when
    // this cycle skips it, else once the figures have been applied.
    void finalChecks(std::function<void()> then);

    // Program end: figures still on their way are dropped, and what was to
    // follow them does not run.
    void shutDown() { *alive_ = false; }

    int diskCheckCountdown() const { return diskCheckCountdown_; }

    // The verdict for one measured device; nothing when its space check
    // sets no threshold or the figures cannot be judged by it.
    //   "mb<N": low when the whole megabytes free are fewer than N.
    //   "%>N": "Notify If Disk Space Reaches N %" read as the used share of
    //   the volume: low when 100 - p reaches N, p being the whole percent
    //   free (the figure the device tip's gauge shows). N of 0 never warns;
    //   a volume of no size is not judged.
    // Figures below zero say nothing about the share and are never judged.
    static bool isLow(const DeviceLine& device, const DiskMeasurement& measured);

private:
    // An entry as it was when its share was sent to be measured.
    struct Entry {
        std::size_t index;
        DeviceLine device;
        bool measured; // false: a blank path, nothing to ask for
    };

    void apply(const std::vector<Entry>& entries, const std::vector<DiskMeasurement>& figures);
    // Shows the figures on the entry's tile; true when it is low on disk.
    bool applyOne(const Entry& entry, const DiskMeasurement& measured);

    const DeviceList& devices_;
    TileBoard& board_;
    AlertState& alerts_;
    DiskSurvey& survey_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int diskCheckCountdown_ = 0;
};

} // namespace tally
