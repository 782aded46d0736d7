#include "ui/models/TypedTextFilter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tally {
namespace {

using Kind = TypedTextFilter::Kind;

struct FilterCase {
    const char* what;
    Kind kind;
    std::string typed;
    std::string kept;
};

TEST(TypedTextFilterTest, DropsWhatTheDeviceLineAndRequestsCannotCarry) {
    // One row per line.
    // clang-format off
    const std::vector<FilterCase> cases = {
        {"message keeps spaces",           Kind::Message, "a b,c:d*e|f\"g", "a bcdefg"},
        {"name drops spaces and colons",   Kind::Name,    "PC 1:a,b",       "PC1ab"},
        {"host keeps an IPv6 address",     Kind::Host,    "fd00::7a11:2",   "fd00::7a11:2"},
        {"host drops the rest",            Kind::Host,    " ::1, *|\"",     "::1"},
        {"host keeps names and IPv4",      Kind::Host,    "srv-1.lan 10.0.0.1", "srv-1.lan10.0.0.1"},
    };
    // clang-format on
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TypedTextFilter::filtered(c.typed, c.kind), c.kept);
    }
}

} // namespace
} // namespace tally
