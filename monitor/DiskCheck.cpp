#include "monitor/DiskCheck.h"

#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "core/TileBoard.h"
#include "monitor/CycleHost.h"
#include "platform/DiskSpace.h"

namespace tally {

namespace {

constexpr std::int64_t kMegabyte = 1'048'576;

void appendName(std::string& list, const std::string& name) {
    if (!list.empty())
        list += ", ";
    list += name;
}

} // namespace

void DiskCheck::finalChecks() {
    if (diskCheckCountdown_ >= 1 && alerts_.lowDiskNow.empty()) {
        --diskCheckCountdown_;
        return;
    }
    diskCheckCountdown_ = kSkippedCycles;
    alerts_.lowDiskNow.clear();
    for (std::size_t index = 0; index < devices_.monitoredCount(); ++index)
        measureDevice(static_cast<int>(index));
}

void DiskCheck::measureDevice(int index) {
    // A copy: the event pass below may let the list be replaced.
    const DeviceLine device = devices_.at(static_cast<std::size_t>(index));
    const std::string path = device.path();
    const std::string tipStart = device.name() + "," + device.host() + ",";
    // A blank path names no share; asking for it would measure whatever
    // folder the program happens to run in.
    DiskMeasurement measured;
    if (path.find_first_not_of(' ') != std::string::npos) {
        measured = disks_.measure(path);
        host_.processPendingEventsOnce();
    }
    if (!measured.directoryExists) {
        board_.setTipData(index, tipStart + "0,0");
        return;
    }
    board_.setTipData(index, tipStart + std::to_string(measured.totalBytes) + "," +
                                 std::to_string(measured.freeBytes));
    if (isLow(device, measured)) {
        appendName(alerts_.lowDiskNow, device.name());
        board_.setTileState(index, TileState::Low);
    }
}

bool DiskCheck::isLow(const DeviceLine& device, const DiskMeasurement& measured) {
    if (const auto megabytes = device.megabyteThreshold())
        return measured.freeBytes / kMegabyte < *megabytes;
    if (const auto percent = device.percentThreshold()) {
        if (*percent <= 0 || measured.totalBytes <= 0 || measured.freeBytes < 0)
            return false;
        const double freeShare = static_cast<double>(measured.freeBytes) * 100.0 /
                                 static_cast<double>(measured.totalBytes);
        const int usedShare = 100 - static_cast<int>(freeShare);
        return usedShare >= *percent;
    }
    return false;
}

} // namespace tally
