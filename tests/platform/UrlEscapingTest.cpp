/*
 * Checks escapeUrlForWire on a table of URLs. Bars, spaces, quotes, angle brackets, braces, caret,
 * backtick, backslash, tab and bytes above 0x7F become %XX. Commas, semicolons, parentheses and an
 * existing valid %XX pass through unchanged.
 */
#include "platform/linux/UrlEscaping.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(UrlEscapingTest, EscapesWhatAUrlCannotCarryAndKeepsTheRest) {
    struct Case {
        std::string url;
        std::string wire;
    };
    const Case cases[] = {
        {"http://h/p?10,a@b.example;c@d.example|Router|1.2.3.4|OK|",
         "http://h/p?10,a@b.example;c@d.example%7CRouter%7C1.2.3.4%7COK%7C"},
        {"http://h/p?11,u,p,1,PC (Failed)%0A", "http://h/p?11,u,p,1,PC%20(Failed)%0A"},
        {"http://h/p?x=50% full", "http://h/p?x=50%25%20full"},
        {"http://h/p?x=%zz%4", "http://h/p?x=%25zz%254"},
        {std::string("http://h/p?caf\xE9"), "http://h/p?caf%E9"},
        {"http://h/p?q=\"<a>\"{}^`\\", "http://h/p?q=%22%3Ca%3E%22%7B%7D%5E%60%5C"},
        {"http://h/p?tab\there", "http://h/p?tab%09here"},
        {"http://h/cgi-bin/default.pl?00,infotl,", "http://h/cgi-bin/default.pl?00,infotl,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(escapeUrlForWire(c.url), c.wire);
    }
}

} // namespace
} // namespace tally
