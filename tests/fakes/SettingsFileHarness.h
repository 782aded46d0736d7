/*
 * Wires a SettingsFile to a fake file store, a recording UI and a fake clock, so a test can hand
 * it INI text and read back what it wrote. Members are built in declaration order, so the fakes
 * must stay above log and file, which take them by reference.
 */
#pragma once

#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFileStore.h"
#include "fakes/RecordingUi.h"

#include <string>

namespace tally::test {

// A settings file in a fake program folder, wired to recording fakes.
struct SettingsFileHarness {
    static constexpr const char* kFolder = "/opt/tally/";
    static constexpr const char* kIniPath = "/opt/tally/TallyLamp.ini";
    static constexpr const char* kBackupPath = "/opt/tally/TallyLamp.220";

    FakeClock clock;
    FakeFileStore files;
    RecordingUi ui;
    EventLog log{clock};
    Settings settings;
    DeviceList devices;
    // The one RecordingUi fills five of the dependency slots, so every UI call lands in the same
    // recorder.
    SettingsFile file{kFolder, settings, devices, {files, ui, ui, ui, ui, ui, log}};

    void putFile(const std::string& content) { files.files[kIniPath] = content; }
    // Uses operator[], so it gives an empty string, and inserts one, when nothing has been
    // written.
    const std::string& writtenFile() { return files.files[kIniPath]; }

    SettingsFile::LoadResult load(const std::string& content) {
        putFile(content);
        return file.load();
    }
};

} // namespace tally::test
