#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tally {

// Writes metrics in the plain-text exposition format that scrapers read:
// per family a "# HELP" and a "# TYPE" line, then its samples, each
// "name{label="value",...} number". Label values and help texts are escaped
// and made valid UTF-8 here, so any device name can be written.
class ExpositionText {
public:
    using Labels = std::vector<std::pair<std::string, std::string>>;

    // Starts a family; type is "gauge" or "counter" (a counter's name ends
    // with "_total", as do its samples').
    void family(std::string_view name, std::string_view type, std::string_view help);
    void sample(std::string_view name, const Labels& labels, double value);

    const std::string& text() const { return text_; }

    // Backslash, double quote and line feed as \\, \" and \n.
    static std::string labelValue(std::string_view value);
    // Backslash and line feed as \\ and \n.
    static std::string helpText(std::string_view help);
    // "NaN", "+Inf", "-Inf"; whole numbers up to 2^53 without a point or an
    // exponent; anything else in the shortest digits that read back exactly,
    // as a plain decimal from 1e-5 to 1e15 and with an exponent outside.
    static std::string number(double value);
    // Invalid UTF-8 sequences replaced by U+FFFD; valid text is unchanged.
    static std::string validUtf8(std::string_view text);

private:
    std::string text_;
};

} // namespace tally
