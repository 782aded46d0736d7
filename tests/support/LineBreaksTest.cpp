/*
 * Checks that each requested break appends a line feed then a carriage return, and that zero or
 * negative counts change nothing.
 */
#include "support/LineBreaks.h"

#include <gtest/gtest.h>
#include <string>

namespace tally::test {
namespace {

TEST(LineBreaksTest, AddLineBreaksAppendsLineFeedThenCarriageReturn) {
    std::string text = "Hello.";
    addLineBreaks(2, text);
    EXPECT_EQ(text, "Hello.\n\r\n\r");
    addLineBreaks(0, text);
    addLineBreaks(-1, text);
    EXPECT_EQ(text, "Hello.\n\r\n\r");
}

} // namespace
} // namespace tally::test
