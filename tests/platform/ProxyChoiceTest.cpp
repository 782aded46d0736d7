/*
 * Tests ProxyChoice in two parts: the static bypasses, which matches a host against a no-proxy
 * list, and proxyFor, which reads the scheme's proxy variable from a fake environment and returns
 * an empty string when the host goes direct or no proxy is set.
 */
#include "platform/linux/ProxyChoice.h"

#include "fakes/FakeEnvironment.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(ProxyChoiceTest, NoProxyNamesTheHostsReachedDirectly) {
    struct Case {
        const char* host;
        const char* noProxy;
        bool direct;
    };
    // An entry matches its domain and every subdomain, with or without a leading dot or star, but
    // badexample.org shows that a bare suffix is not enough; case, trailing dots, ports, commas or
    // spaces between entries, exact addresses, CIDR ranges (a /33 matches nothing, /0 matches all)
    // and bracketed IPv6 are all covered.
    const Case cases[] = {
        {"gateway.example.org", "", false},
        {"gateway.example.org", "*", true},
        {"gateway.example.org", "example.org", true},
        {"gateway.example.org", ".example.org", true},
        {"gateway.example.org", "*.example.org", true},
        {"example.org", ".example.org", true},
        {"badexample.org", "example.org", false},
        {"example.org.evil", "example.org", false},
        {"Gateway.Example.ORG", "example.org", true},
        {"gateway.example.org.", "example.org", true},
        {"gateway.example.org", "example.org.", true},
        {"gateway.example.org", "other.example, example.org", true},
        {"gateway.example.org", " other.example   example.org ", true},
        {"gateway.example.org", "example.org:8330", true},
        {"gateway.example.org", "gateway", false},
        {"10.1.2.3", "10.1.2.3", true},
        {"10.1.2.3", "1.2.3", false},
        {"10.1.2.3", "10.0.0.0/8", true},
        {"11.1.2.3", "10.0.0.0/8", false},
        {"192.168.7.9", "192.168.7.0/24", true},
        {"192.168.8.9", "192.168.7.0/24", false},
        {"192.168.8.9", "0.0.0.0/0", true},
        {"192.168.8.9", "192.168.7.0/33", false},
        {"gateway.example.org", "10.0.0.0/8", false},
        {"::1", "[::1]", true},
        {"fd00::5", "fd00::5", true},
        {"gateway.example.org", ",,", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProxyChoice::bypasses(c.host, c.noProxy), c.direct)
            << c.host << " / " << c.noProxy;
}

TEST(ProxyChoiceTest, TheSchemesVariableUnlessTheHostIsDirect) {
    test::FakeEnvironment environment;
    const ProxyChoice choice(environment);
    EXPECT_EQ(choice.proxyFor("http", "gateway.example.org"), "");

    environment.variables["http_proxy"] = "http://proxy.lan:3128";
    environment.variables["HTTPS_PROXY"] = "secure.lan:3129";
    environment.variables["NO_PROXY"] = "intranet.lan";
    struct Case {
        const char* scheme;
        const char* host;
        const char* proxy;
    };
    const Case cases[] = {
        {"http", "gateway.example.org", "http://proxy.lan:3128"},
        {"HTTP", "gateway.example.org", "http://proxy.lan:3128"},
        {"https", "gateway.example.org", "secure.lan:3129"},
        {"ftp", "gateway.example.org", ""},
        {"http", "mail.intranet.lan", ""},
        {"http", "127.0.0.1", ""},
        {"http", "127.4.5.6", ""},
        {"http", "localhost", ""},
        {"http", "[::1]", ""},
        {"http", "128.0.0.1", "http://proxy.lan:3128"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choice.proxyFor(c.scheme, c.host), c.proxy) << c.scheme << " " << c.host;

    // Lower case wins; HTTP_PROXY in capitals is never read.
    environment.variables["https_proxy"] = "lower.lan:1";
    // With no_proxy set, example.org goes direct for https; with http_proxy erased, http gets no
    // proxy even though HTTP_PROXY is set.
    environment.variables["no_proxy"] = "example.org";
    environment.variables.erase("http_proxy");
    environment.variables["HTTP_PROXY"] = "http://injected:1";
    EXPECT_EQ(choice.proxyFor("https", "gateway.example.net"), "lower.lan:1");
    EXPECT_EQ(choice.proxyFor("https", "gateway.example.org"), "");
    EXPECT_EQ(choice.proxyFor("http", "gateway.example.net"), "");
}

} // namespace
} // namespace tally
