/*
 * Appends families and samples to one text buffer in call order, so callers must write a family's
 * lines before its samples. Label values and help are passed through validUtf8 first and then
 * escaped, and each number passes through number.
 */
#include "metrics/ExpositionText.h"

#include "support/Utf8Sequence.h"

#include <charconv>
#include <cmath>

namespace tally {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// Above 2^53, whole doubles are spaced more than 1 apart, so such values skip the integer path
// and, being over 1e15, get an exponent.
constexpr double kExactWholeLimit = 9007199254740992.0; // 2^53

} // namespace

void ExpositionText::family(std::string_view name, std::string_view type, std::string_view help) {
    text_ += "# HELP ";
    text_ += name;
    text_ += ' ';
    text_ += helpText(help);
    text_ += "\n# TYPE ";
    text_ += name;
    text_ += ' ';
    text_ += type;
    text_ += '\n';
}

void ExpositionText::sample(std::string_view name, const Labels& labels, double value) {
    text_ += name;
    if (!labels.empty()) {
        text_ += '{';
        for (std::size_t index = 0; index < labels.size(); ++index) {
            if (index > 0)
                text_ += ',';
            text_ += labels[index].first;
            text_ += "=\"";
            text_ += labelValue(labels[index].second);
            text_ += '"';
        }
        text_ += '}';
    }
    text_ += ' ';
    text_ += number(value);
    text_ += '\n';
}

std::string ExpositionText::labelValue(std::string_view value) {
    std::string escaped;
    // Text is made valid UTF-8 before escaping, so the replacement bytes pass through unchanged.
    for (const char c : validUtf8(value)) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

std::string ExpositionText::helpText(std::string_view help) {
    std::string escaped;
    for (const char c : validUtf8(help)) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

std::string ExpositionText::number(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    // The cast is exact here because the value is whole and within 2^53: 42.0 prints "42".
    if (value == std::trunc(value) && std::fabs(value) <= kExactWholeLimit) {
        // -0 is written as 0.
        return std::to_string(static_cast<long long>(value));
    }
    // Plain decimals where they stay short, else an exponent.
    const double size = std::fabs(value);
    const auto format =
        size >= 1e-5 && size < 1e15 ? std::chars_format::fixed : std::chars_format::scientific;
    char text[64];
    // to_chars without a precision gives the shortest digits that read back to the same double.
    const auto end = std::to_chars(text, text + sizeof text, value, format).ptr;
    return std::string(text, end);
}

std::string ExpositionText::validUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    while (!text.empty()) {
        // A length of 0 marks a byte that starts no valid sequence; only that byte is replaced and
        // scanning resumes at the next one, so one bad byte costs one replacement.
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0) {
            valid += kReplacement;
            text.remove_prefix(1);
        } else {
            valid += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    return valid;
}

} // namespace tally
