#pragma once

#include <cstdint>
#include <optional>

namespace tally {

class CycleHost;
class DeviceLine;
class DeviceList;
class DiskSpace;
class TileBoard;
struct AlertState;
struct DiskMeasurement;

// The end of every check cycle: on its cadence, measures each device's
// share, writes the tip data and marks the devices that are low on disk.
class DiskCheck {
public:
    // Cycles skipped after a disk check while nothing is low.
    static constexpr int kSkippedCycles = 10;

    DiskCheck(const DeviceList& devices, TileBoard& board, AlertState& alerts, DiskSpace& disks,
              CycleHost& host)
        : devices_(devices), board_(board), alerts_(alerts), disks_(disks), host_(host) {}

    void finalChecks();

    int diskCheckCountdown() const { return diskCheckCountdown_; }

    // The verdict for one measured device; nothing when its space check
    // sets no threshold or the figures cannot be judged by it.
    //   "mb<N": low when the whole megabytes free are fewer than N.
    //   "%>N": "Notify If Disk Space Reaches N %" read as the used share of
    //   the volume: low when 100 - p reaches N, p being the whole percent
    //   free (the figure the device tip's gauge shows). N of 0 never warns;
    //   a volume of no (or unreadable) size is not judged.
    static bool isLow(const DeviceLine& device, const DiskMeasurement& measured);

private:
    void measureDevice(int index);

    const DeviceList& devices_;
    TileBoard& board_;
    AlertState& alerts_;
    DiskSpace& disks_;
    CycleHost& host_;
    int diskCheckCountdown_ = 0;
};

} // namespace tally
