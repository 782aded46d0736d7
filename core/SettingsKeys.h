#pragma once

#include "core/Settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace tally {

// How a key's value is read and written.
enum class SettingKind {
    Interval,       // whole number, limited to its range; not a number stops reading
    Threshold,      // the same
    ReleaseNotify,  // flag "," remembered release name
    Flag,           // "1" on, "0" off, anything else ignored
    Text,           // verbatim
    AudioAlert,     // 1..4
    Password,       // disguised with scramble()
    SmsConsecutive, // whole number 1..19
    Skin,           // one line per selected skin
    Orientation,    // "0" vertical, "1" horizontal
    Device,         // one line per device-list entry
    Via,            // one line per device reached through another
    Maintenance,    // one line per maintenance window
};

struct SettingKey {
    std::string_view name; // as written in the file
    SettingKind kind;
    bool Settings::*flag = nullptr;
    std::string Settings::*text = nullptr;
};

// The keys of the settings file, in the order the file is written.
class SettingsKeys {
public:
    static const std::vector<SettingKey>& inFileOrder();

    // The key whose name matches, ignoring letter case; null when unknown.
    static const SettingKey* find(std::string_view name);
};

} // namespace tally
