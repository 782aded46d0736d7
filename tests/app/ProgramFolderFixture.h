/*
 * Gives each test a fresh temporary program folder with the built default skin copied in as
 * "opus", a fake clock set to 14:05:32, and a main window wired to the real file and skin stores
 * plus fakes for placement, sound and message boxes. Tests use window() for an unstarted bar,
 * started() to write the settings file and run the start-up sequence, or checked() to also wait
 * for the first check cycle to end. The window is built on the first of these calls, so fields it
 * is built from, such as settingsPath, should be set before it.
 */
#pragma once

#include "app/MainWindow.h"
#include "fakes/FakeClock.h"
#include "fakes/FakePlacementStore.h"
#include "fakes/RecordingSoundPlayer.h"
#include "fakes/RecordingUi.h"
#include "fakes/TemporaryFolder.h"
#include "platform/PlatformServices.h"
#include "platform/linux/LibZipSkinStore.h"
#include "platform/linux/LocalFileStore.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

#include <QTest>

namespace tally::test {

// A temporary program folder holding the default skin as the build paints
// it, and a main window running on it with the real file and skin stores.
class ProgramFolderFixture : public testing::Test {
protected:
    // Four device lines, the third blank in every field, under the 2.20 section header with CRLF
    // line endings.
    static constexpr const char* kFourLines = "[Tally Lamp 2.20]\r\n"
                                              "Device=Here,127.0.0.1,Yes,,/,No,\r\n"
                                              "Device=There,127.0.0.2,Yes,,,No,\r\n"
                                              "Device= , , , , ,,\r\n"
                                              "Device=Named,localhost,No,,,No,\r\n";

    void SetUp() override {
        // skinsFolder() creates the skins directory first, so the recursive copy has a parent to
        // land in.
        std::filesystem::copy(TALLY_DEFAULT_SKIN, skinsFolder() / "opus",
                              std::filesystem::copy_options::recursive);
        clock.setTime(14, 5, 32);
    }

    std::filesystem::path skinsFolder() const {
        std::filesystem::create_directories(folder.path() / "skins");
        return folder.path() / "skins";
    }

    MainWindow& window() {
        // Built only on the first call; every later call returns the same window.
        if (!main)
            main = std::make_unique<MainWindow>(MainWindowServices{
                .folders = FileLocations::portableIn(folder.path().string() + "/"),
                .clock = clock,
                .files = files,
                .skins = skinStore,
                .placement = placement,
                .sound = sound,
                .messages = ui,
                .platform = platform,
                .settingsFile = settingsPath});
        return *main;
    }

    // The start-up sequence as the start-up timer runs it.
    MainWindow& started(const std::string& settingsText = kFourLines) {
        // An empty text writes nothing, leaving whatever settings file the folder already holds
        // (none in a fresh fixture).
        if (!settingsText.empty())
            folder.write("TallyLamp.ini", settingsText);
        window().show();
        window().commands().startupSequence();
        return window();
    }

    // Started, and the first check cycle (real pings) has ended.
    MainWindow& checked(const std::string& settingsText = kFourLines) {
        MainWindow& bar = started(settingsText);
        // Spins the event loop for up to 10 s because real pings answer asynchronously; a timeout
        // fails the expectation but still returns the window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.isChecking(); }, 10000));
        return bar;
    }

    TemporaryFolder folder;
    FakeClock clock;
    LocalFileStore files;
    LibZipSkinStore skinStore;
    FakePlacementStore placement;
    RecordingSoundPlayer sound;
    RecordingUi ui;
    // Platform modules are loaded from the build's module folder.
    PlatformServices platform = makePlatformServices({TALLY_MODULE_DIR});
    std::optional<std::string> settingsPath; // --settings FILE
    std::unique_ptr<MainWindow> main;
};

} // namespace tally::test
