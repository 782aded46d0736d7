/*
 * Checks CSV field quoting and JSON string escaping.
 */
#include "history/CsvText.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(CsvText, FieldsAreQuotedAsRfc4180Says) {
    struct Case {
        const char* field;
        const char* written;
    };
    // A field is quoted only for a comma, double quote, CR or LF, with inner quotes doubled.
    // Spaces and single quotes alone leave it bare.
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"with space", "with space"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {"HTTP 502, Bad Gateway", "\"HTTP 502, Bad Gateway\""},
        {"'single'", "'single'"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CsvText::field(test.field), test.written) << test.field;
}

TEST(JsonText, StringsEscapeQuotesBackslashesAndControls) {
    std::string out;
    JsonText::appendString(out, std::string("a\"b\\c\nd\te\x01", 10));
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\nd\\te\\u0001\"");
}

} // namespace
} // namespace tally
