/*
 * Checks that urlOrigin keeps only scheme, host and port, and gives a fixed text when the URL has
 * no scheme.
 */
#include "gateway/UrlOrigin.h"

#include <gtest/gtest.h>

namespace tally::gateway {
namespace {

TEST(UrlOriginTest, KeepsSchemeHostAndPortOnly) {
    // With two '@' in the user part, the host is what follows the last one. A bracketed IPv6 host
    // keeps its brackets and port.
    const std::pair<std::string, std::string> cases[] = {
        {"https://chat.example.com/hooks/T0KEN", "https://chat.example.com"},
        {"http://127.0.0.1:8080/x?key=s3cret#frag", "http://127.0.0.1:8080"},
        {"https://user:pa@ss@chat.example.com/hook", "https://chat.example.com"},
        {"https://[2001:db8::1]:8443/hook", "https://[2001:db8::1]:8443"},
        {"http://host.example?token=1", "http://host.example"},
        {"http://host.example", "http://host.example"},
        {"chat.example.com/hooks/T0KEN", "(address not shown)"},
    };
    for (const auto& [url, origin] : cases)
        EXPECT_EQ(urlOrigin(url), origin) << url;
}

} // namespace
} // namespace tally::gateway
