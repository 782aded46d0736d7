/*
 * Drives SettingsFile through SettingsFileHarness, whose fake files, clock, log and UI record
 * every effect, and checks what load and save do. A load is bracketed by "timer stop" and "timer
 * start" UI calls, with a warning or "settings read" between them; a refused header instead ends
 * in "exit 0". Reading stops at the first value that cannot be read, keeps what came before, and
 * marks the file as left unread until a save succeeds. Saving logs first, writes CR LF lines, and
 * reports a failure in a box or only in the log.
 */
#include "fakes/SettingsFileHarness.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using LoadResult = SettingsFile::LoadResult;
using test::SettingsFileHarness;

// The header every accepted test file starts with; HeaderDecidesTheVersion shows only this prefix
// at the very start of the file is checked.
const std::string kHeader = "[Tally Lamp 2.20]\r\n";
// Expected box texts are built from the class constants, so a change of wording needs no change
// here; the UI records a box as its kind, ": ", then the text.
const std::string kWarning = std::string("warning: ") + SettingsFile::kCannotReadText;
const std::string kVersionError = std::string("error: ") + SettingsFile::kVersionErrorText;

class SettingsFileTest : public ::testing::Test {
protected:
    // Each TEST_F gets its own harness; loops that need untouched state make a local `fresh` one
    // per case.
    SettingsFileHarness h;
};

// A missing file clears the device list but leaves every option as it was, here the interval of
// 20, and the warning names the path that was looked for.
TEST_F(SettingsFileTest, MissingFileWarnsAndStillFinishesTheRead) {
    h.devices.append(DeviceLine("old,host,No,,,No,"));
    h.settings.interval = 20;

    EXPECT_EQ(h.file.load(), LoadResult::ReadWithWarning);

    EXPECT_TRUE(h.devices.empty());
    EXPECT_EQ(h.settings.interval, 20);
    // The timer is stopped before the warning and restarted only after "settings read", so no
    // check runs while the box is open.
    const std::vector<std::string> expected = {"timer stop",
                                               kWarning + "\r\nLooked for /opt/tally/TallyLamp.ini",
                                               "settings read", "timer start"};
    EXPECT_EQ(h.ui.calls, expected);
}

TEST_F(SettingsFileTest, UnreadableFileWarnsLikeAMissingOne) {
    // readFailures makes the fake read of this path return the given status, partial content and
    // reason instead of the stored file.
    h.files.readFailures[SettingsFileHarness::kIniPath] = {
        FileReadResult::Status::OpenFailed, {}, "Permission denied"};
    EXPECT_EQ(h.file.load(), LoadResult::ReadWithWarning);
    // An unreadable file is not a missing one.
    EXPECT_EQ(h.ui.calls.at(1), kWarning + "\r\n/opt/tally/TallyLamp.ini: Permission denied");
}

TEST_F(SettingsFileTest, RemembersWhetherAnExistingFileWasLeftUnread) {
    struct Case {
        const char* what;
        FileReadResult::Status status;
        std::string content;
        std::string reason; // empty: the whole file was taken
    };
    const std::string couldNot = "the settings file could not be read";
    const Case cases[] = {
        {"no file", FileReadResult::Status::NotFound, "", ""},
        {"no permission", FileReadResult::Status::OpenFailed, "", couldNot},
        {"broken off", FileReadResult::Status::ReadError, kHeader, couldNot},
        {"whole file", FileReadResult::Status::Ok,
         kHeader + "Interval=4\r\nDevice=a,b,No,,,No,\r\n", ""},
        {"bad interval", FileReadResult::Status::Ok,
         kHeader + "SideLock=1\r\nInterval=abc\r\nDevice=a,b,No,,,No,\r\n",
         "reading the settings file stopped at line 3 (Interval=abc)"},
        {"bad threshold", FileReadResult::Status::Ok,
         kHeader + "threshold=\r\nDevice=a,b,No,,,No,\r\n",
         "reading the settings file stopped at line 2 (threshold=)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing stops a failure set for the previous case from overriding this case's file.
        h.files.readFailures.clear();
        if (c.status == FileReadResult::Status::Ok)
            h.putFile(c.content);
        else
            h.files.readFailures[SettingsFileHarness::kIniPath] = {c.status, c.content, "reason"};
        h.file.load();
        EXPECT_EQ(h.file.fileLeftUnread(), !c.reason.empty());
        EXPECT_EQ(h.file.unreadReason(), c.reason);
        // A dialog that saves says so before it asks.
        const std::string question = h.file.saveQuestion("Save?");
        EXPECT_EQ(
            question.starts_with(
                "The settings file holds more than this program could read: " + c.reason + ".\r\n"),
            !c.reason.empty())
            << question;
        if (c.reason.empty())
            EXPECT_EQ(question, "Save?");
        else
            EXPECT_TRUE(question.ends_with(".\r\n\r\nSave?")) << question;
    }

    // A stop at Interval=x sets the left-unread state that the following saves act on.
    h.load(kHeader + "Interval=x\r\n");
    ASSERT_TRUE(h.file.fileLeftUnread());
    h.files.writeError = "Disk full";
    // LogOnly keeps the failure out of a box; because nothing was written, the file still holds
    // lines this run never read.
    EXPECT_FALSE(h.file.save(SettingsFile::FailureReport::LogOnly));
    EXPECT_TRUE(h.file.fileLeftUnread()) << "a failed save replaced nothing";
    h.files.writeError.clear();
    // Only a successful save clears the flag.
    ASSERT_TRUE(h.file.save());
    EXPECT_FALSE(h.file.fileLeftUnread()) << "the file now holds what this run has";
}

// A file holding only the header replaces the device list with its empty one but changes no
// option, which the whole-Settings comparison with `before` proves.
TEST_F(SettingsFileTest, HeaderOnlyKeepsEveryOptionAndEmptiesTheList) {
    h.settings.msgLowDisk = true;
    h.settings.runFile = "/bin/true";
    h.devices.append(DeviceLine("old,host,No,,,No,"));
    const Settings before = h.settings;

    EXPECT_EQ(h.load(kHeader), LoadResult::Read);

    EXPECT_EQ(h.settings, before);
    EXPECT_TRUE(h.devices.empty());
    const std::vector<std::string> expected = {"timer stop", "settings read", "timer start"};
    EXPECT_EQ(h.ui.calls, expected);
}

struct HeaderCase {
    std::string content;
    bool accepted;
};

// Accepted headers include one cut off after "2." and one followed by other text; lower case, a
// byte-order mark or a line before the header are refused.
TEST_F(SettingsFileTest, HeaderDecidesTheVersion) {
    const HeaderCase cases[] = {
        {"[Tally Lamp 2.20]\r\n", true},
        {"[Tally Lamp 2.05]\r\nInterval=9\r\n", true},
        {"[Tally Lamp 2.", true},
        {"[Tally Lamp 2.99] trailing text\n", true},
        {"[Tally Lamp 1.10]\r\n", false},
        {"", false},
        {"[tally lamp 2.20]\r\n", false},
        {"\xEF\xBB\xBF[Tally Lamp 2.20]\r\n", false},
        {"Interval=9\r\n[Tally Lamp 2.20]\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        SettingsFileHarness fresh;
        const LoadResult result = fresh.load(c.content);
        if (c.accepted) {
            EXPECT_EQ(result, LoadResult::Read);
            continue;
        }
        // A refused version stops at the message and an exit with code 0; the write count of 0
        // shows nothing is saved.
        EXPECT_EQ(result, LoadResult::VersionError);
        // Message, then the end of the program; nothing more is done or saved.
        const std::vector<std::string> expected = {"timer stop", kVersionError, "exit 0"};
        EXPECT_EQ(fresh.ui.calls, expected);
        EXPECT_EQ(fresh.files.writes, 0);
    }
}

struct RangeCase {
    const char* line;
    int interval;
    int threshold;
};

// Keys are matched without regard to case. Interval is held to 3..55 (99 gives 55, 1 and -40 give
// 3) and Threshold to 1..6 (0 gives 1, 9 gives 6); the value not named keeps its default, 6 or 2.
TEST_F(SettingsFileTest, NumbersAreLimitedToTheirRanges) {
    // clang-format off
    const RangeCase cases[] = {
        {"Interval=12", 12, 2},
        {"INTERVAL=99", 55, 2},
        {"interval=1", 3, 2},
        {"Interval=-40", 3, 2},
        {"Interval=+7", 7, 2},
        {"Threshold=0", 6, 1},
        {"threshold=9", 6, 6},
        {"THRESHOLD=4", 6, 4},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SettingsFileHarness fresh;
        EXPECT_EQ(fresh.load(kHeader + c.line + "\r\n"), LoadResult::Read);
        EXPECT_EQ(fresh.settings.interval, c.interval);
        EXPECT_EQ(fresh.settings.threshold, c.threshold);
    }
}

TEST_F(SettingsFileTest, NonNumericIntervalOrThresholdStopsTheReading) {
    for (const char* bad :
         {"Interval=fast", "Interval=", "Interval= 6", "Threshold=2.5", "Threshold=99999999999"}) {
        SettingsFileHarness fresh;
        const LoadResult result =
            fresh.load(kHeader + "Device=a,host-a,No,,,No,\r\nSMSFail=1\r\n" + bad +
                       "\r\nDevice=b,host-b,No,,,No,\r\nMsgLowDisk=1\r\n");
        // Lines before the stop are applied (one device, smsFail) and lines after it are not
        // (Device=b, MsgLowDisk).
        EXPECT_EQ(result, LoadResult::ReadWithWarning) << bad;
        EXPECT_EQ(fresh.devices.size(), 1u) << bad;
        EXPECT_TRUE(fresh.settings.smsFail) << bad;
        EXPECT_FALSE(fresh.settings.msgLowDisk) << bad;
        // The box names the line where reading stopped.
        const std::string warning = kWarning + "\r\n/opt/tally/TallyLamp.ini:4: ";
        ASSERT_EQ(fresh.ui.calls.size(), 4u) << bad;
        EXPECT_EQ(fresh.ui.calls[1].substr(0, warning.size()), warning) << bad;
        EXPECT_EQ(fresh.ui.calls[3], "timer start") << bad;
        // Lines after the stop are not kept for a later save either.
        EXPECT_EQ(fresh.file.formatted().find("Device=b"), std::string::npos);
    }
}

TEST_F(SettingsFileTest, ReadErrorKeepsTheCompleteLinesReadBeforeIt) {
    h.files.readFailures[SettingsFileHarness::kIniPath] = {
        FileReadResult::Status::ReadError,
        kHeader + "Interval=9\r\nDevice=a,host-a,No,,,No,\r\nThreshold=3\r\nInterval=1",
        "I/O error"};

    EXPECT_EQ(h.file.load(), LoadResult::ReadWithWarning);

    EXPECT_EQ(h.settings.interval, 9); // the cut-off "Interval=1..." is not applied
    EXPECT_EQ(h.settings.threshold, 3);
    EXPECT_EQ(h.devices.size(), 1u);
    EXPECT_EQ(h.ui.calls.at(1), kWarning + "\r\n/opt/tally/TallyLamp.ini: I/O error");

    // Options alone are taken as well, without a device line to show for it.
    SettingsFileHarness options;
    // Here the cut-off "Thresh" is dropped and the complete Interval line before it is still
    // applied.
    options.files.readFailures[SettingsFileHarness::kIniPath] = {
        FileReadResult::Status::ReadError, kHeader + "Interval=9\r\nThresh", "I/O error"};
    EXPECT_EQ(options.file.load(), LoadResult::ReadWithWarning);
    EXPECT_EQ(options.settings.interval, 9);
}

// A header cut short by a read error gives the read warning, not the version error and exit.
TEST_F(SettingsFileTest, ReadErrorInsideTheHeaderIsNotAVersionError) {
    h.files.readFailures[SettingsFileHarness::kIniPath] = {FileReadResult::Status::ReadError,
                                                           "[Tally La", "I/O error"};
    EXPECT_EQ(h.file.load(), LoadResult::ReadWithWarning);
    EXPECT_EQ(h.ui.calls.at(1), kWarning + "\r\n/opt/tally/TallyLamp.ini: I/O error");
}

// "1" sets a flag and "0" clears it; any other value, like "yes", leaves it as it was, and with
// RunLowDisk given twice the last line decides.
TEST_F(SettingsFileTest, FlagsSwitchOnlyOnOneOrZero) {
    h.settings.smsFail = true;
    h.settings.printLowDisk = true;
    h.load(kHeader + "SMSFail=0\r\nEMailAfterReboot=1\r\nPrintLowDisk=yes\r\nsidelock=1\r\n" +
           "RunLowDisk=1\r\nRunLowDisk=0\r\n");
    EXPECT_FALSE(h.settings.smsFail);
    EXPECT_TRUE(h.settings.emailAfterReboot);
    EXPECT_TRUE(h.settings.printLowDisk);
    EXPECT_TRUE(h.settings.sideLock);
    EXPECT_FALSE(h.settings.runLowDisk); // the later line wins
}

struct AudioCase {
    std::string lines;
    AudioAlert mode;
};

// Each AudAlert line replaces the choice: "1", "2" and "3" select their modes, while any other
// text, including "03", "7" and an empty value, gives None.
TEST_F(SettingsFileTest, EveryAudioLineReplacesTheChoice) {
    // clang-format off
    const AudioCase cases[] = {
        {"AudAlert=3", AudioAlert::EveryMinute},
        {"AudAlert=4\r\nAudAlert=2", AudioAlert::Once},
        {"AudAlert=1", AudioAlert::NoAudio},
        {"AudAlert=7", AudioAlert::None},
        {"AudAlert=03", AudioAlert::None},
        {"AudAlert=2\r\nAudAlert=", AudioAlert::None},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        SettingsFileHarness fresh;
        fresh.settings.audAlert = AudioAlert::Once;
        fresh.load(kHeader + c.lines + "\r\n");
        EXPECT_EQ(fresh.settings.audAlert, c.mode);
    }
    // With no choice in force the file says "no audio alert".
    SettingsFileHarness none;
    none.settings.audAlert = AudioAlert::None;
    EXPECT_NE(none.file.formatted().find("\r\nAudAlert=1\r\n"), std::string::npos);
}

struct ReleaseCase {
    const char* value;
    bool notify;
    const char* release;
};

// The text before the first comma is the flag and everything after it, commas included, is the
// release; unlike plain flags, any flag text but "1" sets false, since each case starts from the
// opposite value.
TEST_F(SettingsFileTest, ReleaseNotifyHoldsTheFlagAndTheKnownRelease) {
    const ReleaseCase cases[] = {
        {"0,Tally Lamp v2.30", false, "Tally Lamp v2.30"},
        {"1,Tally Lamp v3.00, beta, 2", true, "Tally Lamp v3.00, beta, 2"},
        {"1,", true, ""},
        {"yes,x", false, "x"},
        {"1", true, Settings::kProgramRelease}, // no release text: the known one stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SettingsFileHarness fresh;
        fresh.settings.releaseNotify = !c.notify;
        fresh.load(kHeader + "ReleaseNotify=" + c.value + "\r\n");
        EXPECT_EQ(fresh.settings.releaseNotify, c.notify);
        EXPECT_EQ(fresh.settings.knownRelease, c.release);
    }
}

TEST_F(SettingsFileTest, OtherValueKinds) {
    h.ui.skins = {"blue", "Opus"};
    h.load(kHeader +
           "SMSpassword=ILO\r\nSMSconsec=25\r\nOrientation=1\r\nSkin=opus\r\nSkin=blue\r\n"
           "RunFilePar=a=b=c\r\n");
    EXPECT_EQ(h.settings.smsPassword, "abc");
    EXPECT_EQ(h.settings.smsConsec, 19);
    EXPECT_EQ(h.settings.orientation, Orientation::Horizontal);
    EXPECT_EQ(h.ui.selected, std::vector<std::string>{"blue"}); // "opus" is not "Opus"
    EXPECT_EQ(h.settings.runFilePar, "a=b=c");

    // Orientation=2 leaves the earlier Horizontal in place; in the next load "many" leaves
    // SMSconsec at its earlier 1.
    h.load(kHeader + "SMSconsec=0\r\nOrientation=2\r\n");
    EXPECT_EQ(h.settings.smsConsec, 1);
    EXPECT_EQ(h.settings.orientation, Orientation::Horizontal);
    h.load(kHeader + "SMSconsec=many\r\nOrientation=0\r\n");
    EXPECT_EQ(h.settings.smsConsec, 1);
    EXPECT_EQ(h.settings.orientation, Orientation::Vertical);
}

TEST_F(SettingsFileTest, OddLinesAreIgnoredOrKeptWhole) {
    // The array holds an embedded NUL; sizeof raw - 1 drops only the terminating one, so the
    // string keeps every byte.
    const char raw[] = "Device=bin\x01\x7f\xff\0x,host,No,,,No,";
    const std::string binary(raw, sizeof raw - 1);
    // A line of 1 << 20 = 1,048,576 characters, used both as an ignored line and as a device text.
    const std::string longText(1 << 20, 'x');
    const LoadResult result =
        h.load(kHeader + "no equals sign here\r\n" + longText + "\r\n=value without key\r\n" +
               "Colour=blue\r\n" + binary + "\r\nDevice=" + longText + "\r\n" +
               "Device=a=b,host,No,,,No,\n" + "MsgLowDisk=1\n");
    // Lines without "=", with an empty key or with an unknown key are skipped without a warning.
    EXPECT_EQ(result, LoadResult::Read);
    ASSERT_EQ(h.devices.size(), 3u);
    // substr(7) removes "Device=", so a device keeps the rest of its line byte for byte.
    EXPECT_EQ(h.devices.at(0).text(), binary.substr(7));
    EXPECT_EQ(h.devices.at(1).text(), longText);
    EXPECT_EQ(h.devices.at(2).name(), "a=b"); // LF-only lines read like CR LF ones
    EXPECT_TRUE(h.settings.msgLowDisk);
}

TEST_F(SettingsFileTest, SaveLogsFirstAndWritesCrLfLines) {
    // With the clock at 14:05:32 the log line starts "14:05:32:> ".
    h.clock.setTime(14, 5, 32);
    h.devices.append(DeviceLine("a,host,No,,,No,"));
    ASSERT_TRUE(h.file.save());
    EXPECT_EQ(h.log.lines(), std::vector<std::string>{"14:05:32:> SETTINGS: Saved."});
    const std::string& text = h.writtenFile();
    EXPECT_TRUE(text.starts_with("[Tally Lamp 2.20]\r\nInterval=6\r\n"));
    EXPECT_TRUE(text.ends_with("\r\nOrientation=0\r\nDevice=a,host,No,,,No,\r\n"));
    // Every LF must follow a CR; the first LF comes after the header, so at - 1 never underflows.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r');
}

// A failed write leaves the old file, logs once before trying and shows one box holding the reason
// from the fake writer.
TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFileAndSaysWhy) {
    h.putFile("old contents");
    h.files.writeError = "/opt/tally/TallyLamp.ini: No space left on device";
    EXPECT_FALSE(h.file.save());
    EXPECT_EQ(h.writtenFile(), "old contents");
    EXPECT_EQ(h.log.lines().size(), 1u); // logged before the attempt
    ASSERT_EQ(h.ui.calls.size(), 1u);
    EXPECT_NE(h.ui.calls[0].find("No space left on device"), std::string::npos);
}

// With LogOnly the failure becomes a second log line after the "Saved." one, and no box is shown.
TEST_F(SettingsFileTest, AFailedSaveNobodyCanAnswerGoesToTheLogOnly) {
    h.files.writeError = "/opt/tally/TallyLamp.ini: No space left on device";
    EXPECT_FALSE(h.file.save(SettingsFile::FailureReport::LogOnly));
    EXPECT_TRUE(h.ui.calls.empty()); // no box waits for an answer
    ASSERT_EQ(h.log.lines().size(), 2u);
    EXPECT_NE(h.log.lines()[1].find("SETTINGS: Not saved, /opt/tally/TallyLamp.ini: No space"),
              std::string::npos);
}

// CR and LF inside values become spaces, one each: "down\r\nDevice=..." reads back as "down
// Device=..." and "two\nlines" as "two lines", so the reader sees only one device.
TEST_F(SettingsFileTest, ValuesCannotInjectLines) {
    h.settings.msgDeviceFailTxt = "down\r\nDevice=evil,1.2.3.4,No,,,No,";
    h.devices.append(DeviceLine("two\nlines,host,No,,,No,"));
    ASSERT_TRUE(h.file.save());

    SettingsFileHarness reader;
    reader.load(h.writtenFile());
    ASSERT_EQ(reader.devices.size(), 1u);
    EXPECT_EQ(reader.devices.at(0).name(), "two lines");
    EXPECT_EQ(reader.settings.msgDeviceFailTxt, "down  Device=evil,1.2.3.4,No,,,No,");
}

// A backup is made only while none exists: the second call returns false and the first copy stays.
TEST_F(SettingsFileTest, BackupCopyIsMadeOnceAndNeverOverwritten) {
    h.putFile("first");
    EXPECT_TRUE(h.file.makeBackupCopy());
    h.putFile("second");
    EXPECT_FALSE(h.file.makeBackupCopy());
    EXPECT_EQ(h.files.files[SettingsFileHarness::kBackupPath], "first");
}

// 1002 devices are all kept and the warning mentions "Only the first 999"; the save writes all
// 1002 Device lines back unchanged.
TEST_F(SettingsFileTest, DevicesBeyondCapacityAreKeptAndReported) {
    std::string text = kHeader;
    for (int i = 0; i < 1002; ++i)
        text += "Device=pc" + std::to_string(i) + ",host,No,,,No,\r\n";
    EXPECT_EQ(h.load(text), LoadResult::Read);
    EXPECT_EQ(h.devices.size(), 1002u);
    ASSERT_EQ(h.ui.calls.size(), 4u);
    EXPECT_NE(h.ui.calls[1].find("Only the first 999"), std::string::npos);
    ASSERT_TRUE(h.file.save());
    EXPECT_EQ(h.writtenFile().substr(h.writtenFile().find("Device=")),
              text.substr(text.find("Device=")));
}

} // namespace
} // namespace tally
