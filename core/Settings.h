#pragma once

#include "core/DeviceRoutes.h"
#include "core/MaintenanceWindow.h"

#include <string>
#include <vector>

namespace tally {

enum class AudioAlert {
    None = 0,        // no choice in force (a settings line with another value)
    NoAudio = 1,     // "No Audio Alert"
    Once = 2,        // "Play Alert Once"
    EveryMinute = 3, // "Play Alert Every Minute"
    Constant = 4,    // "Constant Audio Alert"
};

enum class Orientation { Vertical = 0, Horizontal = 1 };

// Every option of the settings file, at its default value. The selected skin
// and the device list live elsewhere (the skin list and DeviceList); the
// lines about devices that are not device lines (routes, maintenance) are
// here.
struct Settings {
    static constexpr int kIntervalMin = 3;
    static constexpr int kIntervalMax = 55;
    static constexpr int kThresholdMin = 1;
    static constexpr int kThresholdMax = 6;
    static constexpr int kSmsConsecutiveMin = 1;
    static constexpr int kSmsConsecutiveMax = 19;
    static constexpr const char* kProgramRelease = "Tally Lamp v2.22";

    int interval = 6; // tens of seconds between check cycles
    int threshold = 2;

    bool releaseNotify = true;
    std::string knownRelease = kProgramRelease;

    bool msgDeviceFail = false;
    std::string msgDeviceFailTxt = "Device failure: %devices%.";
    bool msgLowDisk = false;
    std::string msgLowDiskTxt = "Low Disk space: %devices%.";
    bool msgDeviceOnline = false;
    std::string msgDeviceOnlineTxt = "Device back on-line: %devices%.";

    bool runDeviceFail = false;
    bool runLowDisk = false;
    bool runAfterReboot = false;
    std::string runFile;
    std::string runFilePar;

    AudioAlert audAlert = AudioAlert::NoAudio;
    std::string audFile;
    std::string audLDFile;

    bool printDeviceFail = false;
    bool printLowDisk = false;
    bool printAfterReboot = false;

    bool smsLowDisk = false;
    bool smsFail = false;
    std::string smsNum;
    std::string smsUser;
    std::string smsPassword; // plain text; disguised only in the file
    int smsConsec = 2;

    bool emailFail = false;
    bool emailLowDisk = false;
    bool emailAfterReboot = false;
    std::string emailAddr;

    bool sideLock = false;
    Orientation orientation = Orientation::Vertical;

    std::vector<ViaLink> via;                   // "Via=" lines, loops left out
    std::vector<MaintenanceWindow> maintenance; // "Maintenance=" lines

    int checkIntervalMs() const { return interval * 10'000; }

    friend bool operator==(const Settings&, const Settings&) = default;
};

} // namespace tally
