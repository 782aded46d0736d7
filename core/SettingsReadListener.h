#pragma once

namespace tally {

// Told at the end of every read of the settings file, whether or not the read
// succeeded, so views of the settings (skin preview, slider labels) refresh.
class SettingsReadListener {
public:
    virtual ~SettingsReadListener() = default;
    virtual void settingsRead() = 0;
};

} // namespace tally
