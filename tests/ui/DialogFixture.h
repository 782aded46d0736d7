#pragma once

#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/SettingsReadListener.h"
#include "fakes/FakeBrowserOpener.h"
#include "fakes/FakeClock.h"
#include "fakes/RecordingDialogHost.h"
#include "fakes/RecordingUi.h"
#include "fakes/TemporaryFolder.h"
#include "platform/linux/LocalFileStore.h"
#include "platform/linux/QtPercentEncoder.h"
#include "ui/DialogLinks.h"
#include "ui/QtText.h"
#include "ui/models/VendorPages.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include <QColor>
#include <QImage>

namespace tally::test {

// A program folder on disk with a real settings file, the recording stand-ins
// for message boxes, timer and main window, and the skins the test makes.
struct DialogFixture : ::testing::Test {
    // Passes every read of the settings file on to the window under test.
    struct ReadForwarder : SettingsReadListener {
        SettingsReadListener* target = nullptr;
        void settingsRead() override {
            if (target != nullptr)
                target->settingsRead();
        }
    };

    TemporaryFolder folder;
    std::string programFolder = folder.path().string() + "/";
    LocalFileStore files;
    RecordingUi ui;
    ReadForwarder forwarder;
    FakeClock clock;
    EventLog log{clock};
    Settings settings;
    DeviceList devices;
    SettingsFile settingsFile{
        programFolder, settings, devices, {files, ui, ui, ui, ui, forwarder, log}};
    RecordingDialogHost host{ui.calls};
    DialogLinks links{ui, log, host};
    FakeBrowserOpener browser;
    QtPercentEncoder percent;
    VendorPages vendorPages{VendorWebSite{"http://tally.example"}, browser, percent, ui, log, host};

    void writeSettings(const std::string& body) {
        folder.write(SettingsFile::kFileName, std::string(SettingsFile::kHeader) + "\r\n" + body);
    }
    std::string savedSettings() const { return folder.read(SettingsFile::kFileName); }

    // A skin folder with the four vertical preview bitmaps, names in the given
    // letter case, each a plain colour of the given height.
    void makeSkin(const std::string& name, bool upperCaseNames = false, bool complete = true) {
        const auto skin = folder.path() / "skins" / name;
        std::filesystem::create_directories(skin);
        ui.skins.push_back(name);
        const char* bitmaps[] = {"vPart1.bmp", "vDead.bmp", "vOK.bmp", "vPart2.bmp"};
        int height = 10;
        for (const char* bitmap : bitmaps) {
            if (!complete && std::string(bitmap) == "vOK.bmp")
                continue;
            std::string file = bitmap;
            if (upperCaseNames)
                for (char& c : file)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            QImage image(20, height, QImage::Format_RGB32);
            image.fill(QColor(10 * height, 80, 160));
            image.save(toQString((skin / file).string()), "BMP");
            height += 5;
        }
    }
    std::string skinsFolder() const { return programFolder + "skins/"; }
};

} // namespace tally::test
