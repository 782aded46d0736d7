#pragma once

#include "platform/Clock.h"
#include "ui/models/MaintenanceChoice.h"

#include <array>
#include <cstdint>
#include <string>

namespace tally {

// What the device dialog's controls hold, as one value: the dialog is shown
// one and hands one back when it closes.
struct DeviceForm {
    enum class DiskCheck { Unchosen, None, Percent, FreeSpace };
    enum class Unit { Megabytes, Gigabytes };
    // A one-off maintenance window: none, one of the periods from when the
    // dialog is confirmed, or until a moment.
    enum class Maintenance { None, Period, Until };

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
    std::string via; // the device it is reached through; empty for none
    Maintenance maintenance = Maintenance::None;
    MaintenanceChoice::Period period = MaintenanceChoice::Period::OneHour;
    LocalTime maintenanceUntil;

    static std::int64_t freeSpaceMax(Unit unit);
    // The free-space number limited to what the unit allows.
    static std::int64_t freeSpaceIn(Unit unit, std::int64_t number);
    // The spin step of the free-space number: 10 megabytes or 1 gigabyte.
    static int freeSpaceStep(Unit unit);
};

} // namespace tally
