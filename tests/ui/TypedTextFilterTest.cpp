/*
 * Checks TypedTextFilter::filtered against a table of typed strings, each paired with an input
 * kind and the exact text the filter must leave.
 */
#include "ui/models/TypedTextFilter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tally {
namespace {

using Kind = TypedTextFilter::Kind;

// One table row: what names the row in a failure report, typed is the raw input and kept is the
// exact string filtered must return for kind.
struct FilterCase {
    const char* what;
    Kind kind;
    std::string typed;
    std::string kept;
};

// The rows set out each kind's rule: Message drops commas, colons, asterisks, bars and quotes but
// keeps spaces, Name also drops colons, and Host drops spaces and commas but keeps colons,
// brackets and URL punctuation such as ?, &, % and #.
TEST(TypedTextFilterTest, DropsWhatTheDeviceLineAndRequestsCannotCarry) {
    // One row per line.
    // clang-format off
    const std::vector<FilterCase> cases = {
        {"message keeps spaces",           Kind::Message, "a b,c:d*e|f\"g", "a bcdefg"},
        {"name keeps spaces, not colons",  Kind::Name,    "PC 1:a,b",       "PC 1ab"},
        {"name drops a URL's colon",       Kind::Name,    "http://x",       "http//x"},
        {"host keeps an IPv6 address",     Kind::Host,    "fd00::7a11:2",   "fd00::7a11:2"},
        {"host drops the rest",            Kind::Host,    " ::1, *|\"",     "::1"},
        {"host keeps names and IPv4",      Kind::Host,    "srv-1.lan 10.0.0.1", "srv-1.lan10.0.0.1"},
        {"host keeps a TCP service",       Kind::Host,    "tcp://[fd00::5]:22", "tcp://[fd00::5]:22"},
        {"host keeps a web address",       Kind::Host,    "https://web.lan:8443/a/b?c=1&d=%41#e",
                                                          "https://web.lan:8443/a/b?c=1&d=%41#e"},
        {"a URL still loses what splits",  Kind::Host,    "http://a/b,c d", "http://a/bcd"},
    };
    // clang-format on
    for (const FilterCase& c : cases) {
        // Labels any failed expectation with the row's description, since every row runs inside
        // the same test.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TypedTextFilter::filtered(c.typed, c.kind), c.kept);
    }
}

} // namespace
} // namespace tally
