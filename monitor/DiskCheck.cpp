/*
 * Runs the end-of-cycle disk check: finalChecks either skips it on a countdown or collects each
 * monitored device's path, hands the non-blank ones to the survey in one call, and applies the
 * returned figures through apply and applyOne once they arrive. Figures are paired with entries
 * purely by order, so entries and paths must be built in the same loop. A shared alive flag lets
 * shutDown drop a survey answer that arrives after the check is gone.
 */
#include "monitor/DiskCheck.h"

#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "core/TileBoard.h"
#include "platform/DiskSurvey.h"

namespace tally {

namespace {

constexpr std::int64_t kMegabyte = 1'048'576;

void appendName(std::string& list, const std::string& name) {
    if (!list.empty())
        list += ", ";
    list += name;
}

} // namespace

DiskCheck::~DiskCheck() {
    shutDown();
}

void DiskCheck::finalChecks(std::function<void()> then) {
    // A low disk forces a check every cycle; otherwise a countdown of 10 skips ten cycles and
    // checks on the eleventh.
    if (diskCheckCountdown_ >= 1 && alerts_.lowDiskNow.empty()) {
        --diskCheckCountdown_;
        then();
        return;
    }
    diskCheckCountdown_ = kSkippedCycles;
    std::vector<Entry> entries;
    std::vector<std::string> paths;
    for (std::size_t index = 0; index < devices_.monitoredCount(); ++index) {
        const DeviceLine& device = devices_.at(index);
        const std::string path = device.path();
        // A blank path names no share; asking for it would measure whatever
        // folder the program happens to run in.
        const bool named = path.find_first_not_of(' ') != std::string::npos;
        if (named)
            paths.push_back(path);
        entries.push_back({index, device, named});
    }
    // The alive flag is captured by value, so the callback can still read it after this object is
    // destroyed.
    auto finish = [this, alive = alive_, entries = std::move(entries),
                   then = std::move(then)](const std::vector<DiskMeasurement>& figures) {
        if (!*alive)
            return;
        apply(entries, figures);
        then();
    };
    // With no named share, the figures are applied at once, without calling the survey.
    if (paths.empty())
        finish({});
    else
        survey_.measureAll(std::move(paths), std::move(finish));
}

void DiskCheck::apply(const std::vector<Entry>& entries,
                      const std::vector<DiskMeasurement>& figures) {
    std::string lowNames;
    DeviceMarks lowDevices;
    std::size_t next = 0;
    for (const Entry& entry : entries) {
        DiskMeasurement measured;
        // An entry with a blank path takes no figure, and the next one stays for the following
        // measured entry; a missing figure leaves the default measurement.
        if (entry.measured && next < figures.size())
            measured = figures[next++];
        if (applyOne(entry, measured)) {
            appendName(lowNames, entry.device.name());
            lowDevices.mark(entry.index, entry.device.name());
        }
    }
    // The low list is replaced each check, not added to, so a device that recovered drops out.
    alerts_.lowDiskNow = lowNames;
    alerts_.lowDiskDevices = lowDevices;
}

bool DiskCheck::applyOne(const Entry& entry, const DiskMeasurement& measured) {
    // The list may have been replaced while the shares were measured: the
    // figures belong to the entry as it was, and only there.
    if (entry.index >= devices_.monitoredCount() || !(devices_.at(entry.index) == entry.device))
        return false;
    const int tile = static_cast<int>(entry.index);
    DiskFigures figures{entry.device.name(), entry.device.host()};
    // A share that cannot be reached shows only its name and host and is never judged low.
    if (!measured.directoryExists) {
        board_.setDiskFigures(tile, figures);
        return false;
    }
    figures.totalBytes = measured.totalBytes;
    figures.freeBytes = measured.freeBytes;
    board_.setDiskFigures(tile, figures);
    if (!isLow(entry.device, measured))
        return false;
    board_.setTileState(tile, TileState::Low);
    return true;
}

bool DiskCheck::isLow(const DeviceLine& device, const DiskMeasurement& measured) {
    if (measured.freeBytes < 0 || measured.totalBytes < 0)
        return false;
    if (const auto megabytes = device.megabyteThreshold())
        return measured.freeBytes / kMegabyte < *megabytes;
    if (const auto percent = device.percentThreshold()) {
        if (*percent <= 0 || measured.totalBytes == 0)
            return false;
        const double freeShare = static_cast<double>(measured.freeBytes) * 100.0 /
                                 static_cast<double>(measured.totalBytes);
        // For example, 1,234 of 10,000 bytes free gives 12.34, truncated to 12, so 88 used, which
        // is low for "%>85".
        const int usedShare = 100 - static_cast<int>(freeShare);
        return usedShare >= *percent;
    }
    return false;
}

} // namespace tally
