/*
 * Checks the pieces ExpositionText uses to write the text scrape format: escaping of label values
 * and help texts, replacement of invalid UTF-8, number formatting, and the line order of a family
 * and its samples. labelValue escapes backslash, quote and line feed and repairs invalid UTF-8,
 * while helpText leaves quotes alone.
 */
#include "metrics/ExpositionText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tally {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(ExpositionTextTest, LabelValuesEscapeBackslashQuoteAndLineFeed) {
    const std::vector<TextCase> cases = {
        {"Router", "Router"},
        {R"(C:\share)", R"(C:\\share)"},
        {R"(the "big" one)", R"(the \"big\" one)"},
        {"two\nlines", R"(two\nlines)"},
        {"\\\"\n", R"(\\\"\n)"},
        {"tab\tand\rreturn", "tab\tand\rreturn"},
        {"Ger\xC3\xA4t", "Ger\xC3\xA4t"},
        // Latin-1 bytes from an old settings file are not UTF-8.
        {"Ger\xE4t", "Ger\xEF\xBF\xBDt"},
        {"", ""},
    };
    // Tab and carriage return pass through unchanged; only the three escaped characters grow into
    // two bytes each.
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(ExpositionText::labelValue(input), expected) << input;
}

TEST(ExpositionTextTest, HelpTextEscapesBackslashAndLineFeedButNotQuotes) {
    const std::vector<TextCase> cases = {
        {R"(a "quoted" word)", R"(a "quoted" word)"},
        {R"(back\slash)", R"(back\\slash)"},
        {"line\nfeed", R"(line\nfeed)"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(ExpositionText::helpText(input), expected) << input;
}

TEST(ExpositionTextTest, InvalidUtf8IsReplacedSequenceBySequence) {
    // Each byte of an invalid sequence becomes its own three-byte replacement sequence: the
    // two-byte overlong form gives two, the three-byte surrogate gives three, the truncated pair
    // gives two, and the four bytes behind an invalid lead byte give four.
    const std::vector<TextCase> cases = {
        {"plain", "plain"},
        {"\xE2\x82\xAC euro", "\xE2\x82\xAC euro"},
        {"\xF0\x9F\x92\xA1", "\xF0\x9F\x92\xA1"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},         // truncated at the end
        {"\xF5\x80\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(ExpositionText::validUtf8(input), expected) << input;
}

TEST(ExpositionTextTest, NumbersAreWholeShortestOrSpecial) {
    // Whole values print without a point, with 2^53 still written out in full, while 2^64 falls
    // back to exponent form. Negative zero prints as 0, other values take the shortest digits that
    // read back the same, small ones use a two-digit exponent as in 1.5e-07, and infinities and
    // NaN take the format's own words.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-3.0, "-3"},
        {1e15, "1000000000000000"},
        {9007199254740992.0, "9007199254740992"},
        {1.8446744073709552e19, "1.8446744073709552e+19"},
        {0.1, "0.1"},
        {0.000412, "0.000412"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0004, "0.0004"},
        {-2.5, "-2.5"},
        {1.5e-7, "1.5e-07"},
        {123456789012345.5, "123456789012345.5"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "+Inf"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ExpositionText::number(value), expected) << expected;
}

TEST(ExpositionTextTest, FamiliesAndSamplesAreWrittenLineByLine) {
    ExpositionText out;
    out.family("tallylamp_x", "gauge", "An \"x\"\\y.");
    out.sample("tallylamp_x", {{"device", "A \"1\""}, {"host", "10.0.0.1"}}, 0.5);
    // A sample without labels is written with no braces; label values are escaped, and the help
    // text has its backslash doubled but keeps its quotes.
    out.sample("tallylamp_x", {}, 2);
    EXPECT_EQ(out.text(), "# HELP tallylamp_x An \"x\"\\\\y.\n"
                          "# TYPE tallylamp_x gauge\n"
                          "tallylamp_x{device=\"A \\\"1\\\"\",host=\"10.0.0.1\"} 0.5\n"
                          "tallylamp_x 2\n");
}

} // namespace
} // namespace tally
