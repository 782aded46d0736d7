#include "core/SettingsCheck.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tally {
namespace {

const std::string kHeader = "[Tally Lamp 2.20]\r\n";

struct CheckCase {
    std::string name;
    std::string body; // the lines after the header
    std::vector<SettingsProblem> expected;
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsCheckTable : public testing::TestWithParam<CheckCase> {};

TEST_P(SettingsCheckTable, NamesEachProblemWithItsLine) {
    const CheckCase& c = GetParam();
    const auto problems = SettingsCheck::problems(kHeader + c.body);
    ASSERT_EQ(problems.size(), c.expected.size());
    for (std::size_t index = 0; index < problems.size(); ++index) {
        EXPECT_EQ(problems[index].line, c.expected[index].line);
        EXPECT_EQ(problems[index].message, c.expected[index].message);
        EXPECT_EQ(problems[index].stopsReading, c.expected[index].stopsReading);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsCheckTable,
    testing::Values(
        CheckCase{"Clean",
                  "Interval=6\r\nThreshold=2\r\nMsgDeviceFail=1\r\nAudAlert=3\r\nSMSconsec=19\r\n"
                  "ReleaseNotify=1,Tally Lamp v2.22\r\nMsgDeviceFailTxt=anything at all\r\n"
                  "Device=Router,192.168.1.1,Yes,None, ,No,\r\nDevice= , , , , ,,\r\n"
                  "Device=Mail,mail.example.lan,Yes,mb<500,/mnt/mail,Yes,03:30(M-W-F--)\r\n"
                  "Device=Lab,fd00::2,No,%>90,/,No,\r\nDevice=Web,https://[fd00::3]:8443/x,No,,,"
                  "No,\r\nDevice=Db,tcp://db.lan:5432,No,,,No,\r\n\r\n",
                  {}},
        CheckCase{"NotNumbers",
                  "Interval=6\nThreshold=two\nSMSconsec=x\n",
                  {{3,
                    "Threshold \"two\" is not a whole number; reading stops here: the lines "
                    "after it are not used",
                    true},
                   {4, "SMSconsec \"x\" is not a whole number; ignored", false}}},
        CheckCase{"Clamped",
                  "Interval=2\nThreshold=9\nSMSconsec=0\n",
                  {{2, "Interval 2 is outside 3 to 55; 3 is used", false},
                   {3, "Threshold 9 is outside 1 to 6; 6 is used", false},
                   {4, "SMSconsec 0 is outside 1 to 19; 1 is used", false}}},
        CheckCase{"KeysAndChoices",
                  "Colour=red\njust text\nSideLock=yes\nAudAlert=5\nReleaseNotify=on,x\n",
                  {{2, "unknown key \"Colour\"; ignored", false},
                   {3, "not a Key=value line; ignored", false},
                   {4, "SideLock \"yes\" is not one of 0, 1; ignored", false},
                   {5, "AudAlert \"5\" is not one of 1, 2, 3, 4; no audio alert", false},
                   {6, "ReleaseNotify \"on\" is not one of 0, 1; taken as 0", false}}},
        CheckCase{"MalformedDevices",
                  "Device=A,10.0.0.1,Yes\nDevice=B,10.0.0.2,Maybe,mb<lots,/,Yes,25:00(MTWTFSS)\n",
                  {{2,
                    "device line has 3 fields, not 7 (name,host,alarm,disk check,path,"
                    "rebootable,reboot time)",
                    false},
                   {3, "alarm flag \"Maybe\" is neither Yes nor No; taken as No", false},
                   {3,
                    "disk check \"mb<lots\" is not None, mb<N (megabytes free) or %>N (0 to "
                    "100 per cent used); no disk check is made",
                    false},
                   {3,
                    "reboot time \"25:00(MTWTFSS)\" is not hh:mm(MTWTFSS) with - for a day "
                    "off; no scheduled restart",
                    false}}},
        // Shorter than either kind's prefix: once read past its end.
        CheckCase{"ShortDiskCheck",
                  "Device=A,10.0.0.1,No,5,,No,\n",
                  {{2,
                    "disk check \"5\" is not None, mb<N (megabytes free) or %>N (0 to "
                    "100 per cent used); no disk check is made",
                    false}}},
        CheckCase{"DuplicateNames",
                  "Device=Mail,10.0.0.1,Yes,,,No,\nDevice= , , , , ,,\nDevice= , , , , ,,\n"
                  "Device=Mail,10.0.0.2,Yes,,,No,\n",
                  {{5, "device name \"Mail\" is already used on line 2", false}}},
        CheckCase{"ServiceAddresses",
                  "Device=A,tcp://host,No,,,No,\nDevice=B,tcp://host:99999,No,,,No,\n"
                  "Device=C,http://,No,,,No,\nDevice=D,ftp://host,No,,,No,\n",
                  {{2,
                    "service address \"tcp://host\": a tcp:// address needs a port, as in "
                    "tcp://HOST:PORT",
                    false},
                   {3, "service address \"tcp://host:99999\": the port is above 65535", false},
                   {4, "service address \"http://\": the host is missing", false},
                   {5,
                    "address \"ftp://host\" is neither tcp://HOST:PORT nor an http:// or "
                    "https:// address; it is pinged as a name that does not resolve",
                    false}}}),
    [](const auto& test) { return test.param.name; });

TEST(SettingsCheckTest, RefusesAFileWithoutTheHeader) {
    for (const std::string content : {"", "Interval=6\r\n", "[Other 2.20]\r\nInterval=6\r\n"}) {
        const auto problems = SettingsCheck::problems(content);
        ASSERT_EQ(problems.size(), 1u) << content;
        EXPECT_EQ(problems[0].line, 1);
        EXPECT_FALSE(SettingsCheck::readsCompletely(problems));
    }
}

TEST(SettingsCheckTest, CountsDevicesBeyondWhatTheBarShows) {
    std::string body = kHeader;
    for (int device = 0; device < 1000; ++device)
        body += "Device= , , , , ,,\r\n";
    const auto problems = SettingsCheck::problems(body);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 1001);
    EXPECT_TRUE(SettingsCheck::readsCompletely(problems));
}

TEST(SettingsCheckTest, TheShippedSampleIsClean) {
    std::ifstream sample(TALLY_SAMPLE_SETTINGS, std::ios::binary);
    ASSERT_TRUE(sample);
    std::stringstream content;
    content << sample.rdbuf();
    EXPECT_EQ(SettingsCheck::problems(content.str()), std::vector<SettingsProblem>{});
}

TEST(SettingsCheckTest, ReportsFileLineAndMessage) {
    EXPECT_EQ(SettingsCheck::report("a.ini", {3, "bad", true}), "a.ini:3: bad");
}

} // namespace
} // namespace tally
