#pragma once

#include "ui/models/DeviceGrid.h"

#include <array>
#include <cstdint>
#include <string>

namespace tally {

// The state of the device dialog's controls. It is never reset between uses,
// so adding a device starts from what the previous use left.
struct DeviceFields {
    enum class DiskCheck { Unchosen, None, Percent, FreeSpace };
    enum class Unit { Megabytes, Gigabytes };

    static constexpr int kPercentMax = 100;
    // The file keeps up to ten digits of megabytes; a gigabyte figure is
    // limited so that its megabyte value still fits.
    static constexpr std::int64_t kMegabytesMax = 9'999'999'999;
    static constexpr std::int64_t kGigabytesMax = kMegabytesMax / 1024;
    static constexpr int kHourMax = 23;
    static constexpr int kMinuteMax = 59;
    static constexpr std::array<char, 7> kDayLetters = {'M', 'T', 'W', 'T', 'F', 'S', 'S'};
    static constexpr std::array<const char*, 7> kDayCaptions = {"Mon", "Tue", "Wed", "Thr",
                                                                "Fri", "Sat", "Sun"};

    bool alarmed = false;
    std::string name = "localhost";
    std::string host = "127.0.0.1";
    DiskCheck diskCheck = DiskCheck::Unchosen;
    int percent = 0;
    std::int64_t freeSpace = 0; // in unit
    Unit unit = Unit::Megabytes;
    std::string path = "\\\\";
    bool rebootable = false;
    std::string hour = "0";
    std::string minute = "0";
    std::array<bool, 7> days{};

    // Loads the controls from a grid row. A space check of another kind
    // leaves the disk choice and the numbers as they were.
    void loadFrom(const DeviceGrid::Row& row);

    // Writes the controls into a grid row. Without a disk choice the row's
    // space check stays as it was.
    void writeInto(DeviceGrid::Row& row) const;

    // "mb<" followed by the threshold in megabytes.
    std::string freeSpaceText() const;

    // Limits the number to what the chosen unit allows.
    void setUnit(Unit newUnit);
    std::int64_t freeSpaceMax() const;
    // The spin step of the free-space number: 10 megabytes or 1 gigabyte.
    int freeSpaceStep() const { return unit == Unit::Megabytes ? 10 : 1; }

    // A single character gets a "0" in front.
    static std::string padded(std::string text);
};

} // namespace tally
