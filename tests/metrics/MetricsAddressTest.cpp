/*
 * Checks how MetricsAddress reads the HOST:PORT address where metrics are served. parse accepts a
 * name, an IPv4 address or a bracketed IPv6 address followed by a port, and names each mistake it
 * refuses. chosen takes the address from the environment variable, or else from the user's file. A
 * parsed address writes itself back as the text it came from.
 */
#include "metrics/MetricsAddress.h"

#include "fakes/FakeEnvironment.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

struct AddressCase {
    std::string text;
    std::string host; // empty: refused, unless everyAddress
    int port = 0;
    // Set for the one case where an empty host is accepted, listening on every address.
    bool everyAddress = false;
};

TEST(MetricsAddressTest, ParsesHostAndPortOrSaysWhatIsWrong) {
    // A port runs from 0 to 65535 in plain digits, so a sign, leading zeros or any other character
    // refuses it; an IPv6 zone after % stays part of the host.
    const std::vector<AddressCase> cases = {
        {"127.0.0.1:9330", "127.0.0.1", 9330},
        {"[::1]:9330", "::1", 9330},
        {"[fe80::1%eth0]:80", "fe80::1%eth0", 80},
        {"localhost:0", "localhost", 0},
        {"0.0.0.0:65535", "0.0.0.0", 65535},
        {"127.0.0.1:65536", ""},
        {"127.0.0.1:", ""},
        {"127.0.0.1", ""},
        {":9330", "", 9330, true},
        {"[::]:9330", "::", 9330},
        {"::1:9330", ""}, // an IPv6 address needs its brackets
        {"[::1]9330", ""},
        {"[::1]", ""},
        {"[]:9330", ""},
        {"127.0.0.1:93x0", ""},
        {"127.0.0.1:-1", ""},
        {"127.0.0.1:+80", ""},
        {"127.0.0.1:0009330", ""},
        {"host name:80", ""},
        {"", ""},
        {"[", ""},
        {"]:", ""},
    };
    for (const AddressCase& each : cases) {
        std::string error;
        const auto address = MetricsAddress::parse(each.text, error);
        // Every refusal must quote the given text and show the expected HOST:PORT form.
        if (each.host.empty() && !each.everyAddress) {
            EXPECT_FALSE(address) << each.text;
            EXPECT_NE(error.find("\"" + each.text + "\""), std::string::npos) << error;
            EXPECT_NE(error.find("HOST:PORT"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(address) << each.text << ": " << error;
        EXPECT_EQ(address->host, each.host);
        EXPECT_EQ(address->port, each.port);
        // text() gives back every accepted form as written, brackets included.
        EXPECT_EQ(address->text(), each.text);
    }
}

TEST(MetricsAddressTest, AMistakeIsNamed) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"127.0.0.1", "has no ':' before the port"},
        {"127.0.0.1:", "has no port after ':'"},
        {"::1:9330", "has an IPv6 address without brackets"},
        {"[::1", "has no ']' after the IPv6 address"},
        {"[::1]9330", "has no ':' after ']'"},
        {"[]:9330", "has no address between '[' and ']'"},
        {"host name:80", "has a host that is neither a name nor an address"},
        {"127.0.0.1:99999", "has no port from 0 to 65535 after ':'"},
        {"", "is empty"},
    };
    for (const auto& [text, named] : cases) {
        std::string error;
        EXPECT_FALSE(MetricsAddress::parse(text, error)) << text;
        // rfind from position 0 tests that the error starts with the quoted text, the named
        // mistake and a semicolon.
        EXPECT_EQ(error.rfind("\"" + text + "\" " + named + "; ", 0), 0u) << error;
    }
}

TEST(MetricsAddressTest, TheVariableWinsOverTheUserFile) {
    const std::string path = "/home/u/.config/tallylamp/metrics.conf";
    // Only the third line holds an address; comment lines, blank lines, leading spaces and a
    // trailing comment are skipped.
    const std::string file = "# where the central monitor scrapes\n\n  [::1]:9331  # local\n";
    test::FakeEnvironment environment;
    std::string error;

    auto address = MetricsAddress::chosen(environment, path, file, error);
    ASSERT_TRUE(address) << error;
    EXPECT_EQ(address->text(), "[::1]:9331");

    // Once set, the variable's value replaces the file's.
    environment.variables[MetricsAddress::kVariable] = "127.0.0.1:9330";
    address = MetricsAddress::chosen(environment, path, file, error);
    ASSERT_TRUE(address) << error;
    EXPECT_EQ(address->text(), "127.0.0.1:9330");

    // Set but empty: switched off, whatever the file says.
    environment.variables[MetricsAddress::kVariable] = "";
    // Switched off, chosen gives no address and an empty error, unlike a malformed value.
    EXPECT_FALSE(MetricsAddress::chosen(environment, path, file, error));
    EXPECT_EQ(error, "");
}

TEST(MetricsAddressTest, OffWithoutEitherAndAMalformedValueNamesItsSource) {
    test::FakeEnvironment environment;
    const std::string path = "/home/u/.config/tallylamp/metrics.conf";
    std::string error;
    // Neither a missing variable nor a file without an address line is an error; metrics simply
    // stay off.
    EXPECT_FALSE(MetricsAddress::chosen(environment, path, "", error));
    EXPECT_FALSE(MetricsAddress::chosen(environment, path, "# nothing yet\n", error));
    EXPECT_EQ(error, "");

    EXPECT_FALSE(MetricsAddress::chosen(environment, path, "9330\n", error));
    // A bad line in the file is reported after the file's path.
    EXPECT_EQ(error.rfind(path + ": \"9330\"", 0), 0u) << error;

    environment.variables[MetricsAddress::kVariable] = "localhost";
    EXPECT_FALSE(MetricsAddress::chosen(environment, path, "", error));
    // A bad variable value is reported after the variable's name, even when the file is empty.
    EXPECT_EQ(error.rfind("TALLYLAMP_METRICS: \"localhost\"", 0), 0u) << error;
}

} // namespace
} // namespace tally
