/*
 * Checks that saving writes a complete file in a fixed key order and that reading and saving give
 * back the same text or the same state. A header-only file is written out with every default, a
 * file with every key changed comes back byte for byte, and state built in code reads back equal
 * in settings, device entries and selected skin.
 */
#include "fakes/SettingsFileHarness.h"
#include "support/PasswordScrambling.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using test::SettingsFileHarness;

// Ends each line, the last one included, with CR LF; an empty list gives an empty string.
std::string crlf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// An empty device list writes no Device lines, and the default None audio choice is written as
// AudAlert=1.
TEST(SettingsRoundTripTest, HeaderOnlyFileIsWrittenBackAsTheFullDefaultFile) {
    SettingsFileHarness h;
    ASSERT_EQ(h.load("[Tally Lamp 2.20]\r\n"), SettingsFile::LoadResult::Read);
    ASSERT_TRUE(h.file.save());

    EXPECT_EQ(h.writtenFile(),
              crlf({
                  "[Tally Lamp 2.20]",  "Interval=6",
                  "Threshold=2",        "ReleaseNotify=1,Tally Lamp v2.22",
                  "MsgDeviceFail=0",    "MsgDeviceFailTxt=Device failure: %devices%.",
                  "MsgLowDisk=0",       "MsgLowDiskTxt=Low Disk space: %devices%.",
                  "MsgDeviceOnline=0",  "MsgDeviceOnlineTxt=Device back on-line: %devices%.",
                  "RunDeviceFail=0",    "RunLowDisk=0",
                  "RunAfterReboot=0",   "RunFile=",
                  "RunFilePar=",        "AudAlert=1",
                  "AudFile=",           "AudLDFile=",
                  "PrintDeviceFail=0",  "PrintLowDisk=0",
                  "PrintAfterReboot=0", "SMSLowDisk=0",
                  "SMSFail=0",          "SMSnum=",
                  "SMSuser=",           "SMSpassword=",
                  "SMSconsec=2",        "EMailFail=0",
                  "EMailLowDisk=0",     "EMailAfterReboot=0",
                  "EMailAddr=",         "SideLock=0",
                  "Orientation=0",
              }));
}

// Every key away from its default, skins, and a full device list of gaps and
// devices, one of them holding "=".
std::string fullNonDefaultFile() {
    // The password line is produced by scramble() so the file holds the stored form, while the
    // loaded settings expect "Secret99".
    std::string text = crlf({
        "[Tally Lamp 2.20]",
        "Interval=12",
        "Threshold=5",
        "ReleaseNotify=0,Tally Lamp v2.30",
        "MsgDeviceFail=1",
        "MsgDeviceFailTxt=Down now: %devices%!",
        "MsgLowDisk=1",
        "MsgLowDiskTxt=Full: %devices%",
        "MsgDeviceOnline=1",
        "MsgDeviceOnlineTxt=Up again = %devices%",
        "RunDeviceFail=1",
        "RunLowDisk=1",
        "RunAfterReboot=1",
        "RunFile=/usr/local/bin/page-admin",
        "RunFilePar=--urgent",
        "AudAlert=3",
        "AudFile=/usr/share/sounds/alarm.wav",
        "AudLDFile=/usr/share/sounds/disk.wav",
        "PrintDeviceFail=1",
        "PrintLowDisk=1",
        "PrintAfterReboot=1",
        "SMSLowDisk=1",
        "SMSFail=1",
        "SMSnum=+44123 456789;+44987 654321",
        "SMSuser=admin",
        "SMSpassword=" + scramble("Secret99"),
        "SMSconsec=7",
        "EMailFail=1",
        "EMailLowDisk=1",
        "EMailAfterReboot=1",
        "EMailAddr=ops@example.org;boss@example.org",
        "Skin=Blue Steel",
        "SideLock=1",
        "Orientation=1",
    });
    // For i in 0..998, each i ending in 9 (9, 19, ... 989) gives a gap line, 99 in all; 500 ends
    // in 0, so the "=" name is never replaced by a gap.
    for (int i = 0; i < 999; ++i) {
        if (i % 10 == 9)
            text += "Device= , , , , ,,\r\n";
        else if (i == 500)
            text += "Device=web=front,10.0.0.5,Yes,%>90,/mnt/web,Yes,03:30(M-W-F--)\r\n";
        else
            text += "Device=pc" + std::to_string(i) + ",host" + std::to_string(i) +
                    ".lan,No,mb<500,/mnt/share" + std::to_string(i) + ",No,\r\n";
    }
    return text;
}

TEST(SettingsRoundTripTest, FullFileIsWrittenBackByteForByte) {
    SettingsFileHarness h;
    h.ui.skins = {"Blue Steel", "opus"};
    const std::string original = fullNonDefaultFile();

    ASSERT_EQ(h.load(original), SettingsFile::LoadResult::Read);
    EXPECT_EQ(h.devices.size(), 999u);
    EXPECT_EQ(h.devices.at(500).name(), "web=front");
    EXPECT_EQ(h.settings.smsPassword, "Secret99");
    EXPECT_EQ(h.settings.audAlert, AudioAlert::EveryMinute);
    // Comparing with a default Settings shows the file moved at least one value away from its
    // default.
    EXPECT_FALSE(h.settings == Settings{});

    ASSERT_TRUE(h.file.save());
    EXPECT_EQ(h.writtenFile(), original);
}

// A release text containing commas survives because everything after the first comma is taken as
// release text, and "opus" is selected again only because the reader's skin list contains it.
TEST(SettingsRoundTripTest, SavedStateReadsBackTheSame) {
    SettingsFileHarness writer;
    writer.ui.skins = {"opus"};
    writer.ui.selected = {"opus"};
    writer.settings.interval = 30;
    writer.settings.threshold = 1;
    writer.settings.emailAfterReboot = true;
    writer.settings.audAlert = AudioAlert::Constant;
    writer.settings.smsPassword = "pa55Word";
    writer.settings.knownRelease = "Tally Lamp v2.40, with commas, in it";
    writer.devices.append(
        DeviceLine::encode("NAS", "nas.lan", true, "%>15", "/mnt/nas", true, "01:05(-----SS)"));
    writer.devices.append(DeviceLine::gap());
    writer.devices.append(DeviceLine::encode("printer", "10.1.1.9", false, "None", "", false, ""));
    ASSERT_TRUE(writer.file.save());

    SettingsFileHarness reader;
    reader.ui.skins = {"opus"};
    ASSERT_EQ(reader.load(writer.writtenFile()), SettingsFile::LoadResult::Read);
    EXPECT_EQ(reader.settings, writer.settings);
    EXPECT_EQ(reader.devices.entries(), writer.devices.entries());
    EXPECT_EQ(reader.ui.selected, writer.ui.selected);
}

} // namespace
} // namespace tally
