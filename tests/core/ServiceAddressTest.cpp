#include "core/ServiceAddress.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

struct ParsedCase {
    const char* field;
    ProbeKind kind;
    const char* scheme;
    const char* host;
    std::uint16_t port;
};

TEST(ServiceAddressTest, AddressesThatParse) {
    const ParsedCase cases[] = {
        {"192.168.1.20", ProbeKind::Icmp, "", "192.168.1.20", 0},
        {"  mailsrv ", ProbeKind::Icmp, "", "mailsrv", 0},
        {"fe80::1", ProbeKind::Icmp, "", "fe80::1", 0},
        // A scheme this program does not know stays a host name, as before.
        {"ftp://files", ProbeKind::Icmp, "", "ftp://files", 0},
        {"tcp:/x:1", ProbeKind::Icmp, "", "tcp:/x:1", 0},
        {"tcp://db.local:5432", ProbeKind::Tcp, "tcp", "db.local", 5432},
        {" TCP://10.0.0.7:22/ ", ProbeKind::Tcp, "tcp", "10.0.0.7", 22},
        {"tcp://[2001:db8::5]:443", ProbeKind::Tcp, "tcp", "2001:db8::5", 443},
        {"tcp://h:65535", ProbeKind::Tcp, "tcp", "h", 65535},
        {"http://intranet", ProbeKind::Http, "http", "intranet", 80},
        {"https://intranet/", ProbeKind::Http, "https", "intranet", 443},
        {"HTTPS://shop.example:8443/health?deep=1#top", ProbeKind::Http, "https", "shop.example",
         8443},
        {"http://[::1]:8080/status", ProbeKind::Http, "http", "::1", 8080},
        {"http://my_host.lan/a/b", ProbeKind::Http, "http", "my_host.lan", 80},
    };
    for (const ParsedCase& c : cases) {
        const ServiceAddress address = parseServiceAddress(c.field);
        EXPECT_TRUE(address.valid()) << c.field << ": " << address.error;
        EXPECT_EQ(address.kind, c.kind) << c.field;
        EXPECT_EQ(address.scheme, c.scheme) << c.field;
        EXPECT_EQ(address.host, c.host) << c.field;
        EXPECT_EQ(address.port, c.port) << c.field;
    }
}

TEST(ServiceAddressTest, TextIsTheFieldWithoutBlanks) {
    EXPECT_EQ(parseServiceAddress("  http://a/b?c=1  ").text, "http://a/b?c=1");
    EXPECT_EQ(parseServiceAddress(" pc7 ").text, "pc7");
}

struct RefusedCase {
    const char* field;
    ProbeKind kind;
    const char* messagePart;
};

TEST(ServiceAddressTest, ServiceAddressesThatDoNotParseSayWhy) {
    const RefusedCase cases[] = {
        {"tcp://db.local", ProbeKind::Tcp, "needs a port"},
        {"tcp://db.local:", ProbeKind::Tcp, "port is missing"},
        {"tcp://:80", ProbeKind::Tcp, "host is missing"},
        {"tcp://", ProbeKind::Tcp, "host is missing"},
        {"tcp://h:0", ProbeKind::Tcp, "1 to 65535"},
        {"tcp://h:65536", ProbeKind::Tcp, "above 65535"},
        {"tcp://h:99999999999999999999", ProbeKind::Tcp, "above 65535"},
        {"tcp://h:8o", ProbeKind::Tcp, "not a number"},
        {"tcp://h:80/path", ProbeKind::Tcp, "only a host and a port"},
        {"tcp://[::1:80", ProbeKind::Tcp, "closing"},
        {"tcp://[::1]80", ProbeKind::Tcp, "unexpected text"},
        {"tcp://[host]:80", ProbeKind::Tcp, "not an IPv6"},
        {"http://", ProbeKind::Http, "host is missing"},
        {"https:///path", ProbeKind::Http, "host is missing"},
        {"http://user:secret@intranet/", ProbeKind::Http, "user name or password"},
        {"http://intra net/", ProbeKind::Http, "printable ASCII"},
        {"http://bad!host/", ProbeKind::Http, "host name may hold only"},
        {"http://h:x/", ProbeKind::Http, "not a number"},
        {"http://h/\x7f", ProbeKind::Http, "printable ASCII"},
        {"http://h/a|b", ProbeKind::Http, "printable ASCII"},
        {"https://h/\"q\"", ProbeKind::Http, "printable ASCII"},
        {"tcp://h*:80", ProbeKind::Tcp, "printable ASCII"},
        {"http://h/\xc3\xa9t\xc3\xa9", ProbeKind::Http, "printable ASCII"},
    };
    for (const RefusedCase& c : cases) {
        const ServiceAddress address = parseServiceAddress(c.field);
        EXPECT_FALSE(address.valid()) << c.field;
        EXPECT_EQ(address.kind, c.kind) << c.field;
        EXPECT_NE(address.error.find(c.messagePart), std::string::npos)
            << c.field << ": " << address.error;
        EXPECT_EQ(address.host, "") << c.field;
        EXPECT_EQ(address.port, 0) << c.field;
    }
}

TEST(ServiceAddressTest, ProbeKindNames) {
    EXPECT_STREQ(probeKindName(ProbeKind::Icmp), "icmp");
    EXPECT_STREQ(probeKindName(ProbeKind::Tcp), "tcp");
    EXPECT_STREQ(probeKindName(ProbeKind::Http), "http");
}

} // namespace
} // namespace tally
