#include "support/TextFields.h"

#include "support/AsciiCase.h"

#include <optional>
#include <vector>

namespace tally {

namespace {

bool occursAtIgnoringCase(std::string_view text, std::size_t position, std::string_view search) {
    return text.size() - position >= search.size() &&
           equalsIgnoringCase(text.substr(position, search.size()), search);
}

// An empty separator is treated as never present, so callers that split on
// it keep their text whole.
std::optional<std::size_t> findSeparator(std::string_view text, std::string_view separator) {
    if (separator.empty())
        return std::nullopt;
    const std::size_t found = text.find(separator);
    if (found == std::string_view::npos)
        return std::nullopt;
    return found;
}

std::string_view dropLeadingFields(std::string_view text, int n, std::string_view separator) {
    for (int dropped = 0; dropped < n; ++dropped) {
        const auto found = findSeparator(text, separator);
        if (!found)
            break; // later rounds would find nothing either
        text.remove_prefix(*found + separator.size());
    }
    return text;
}

} // namespace

std::string extractField(std::string_view text, int n, std::string_view separator, bool cutOff) {
    const std::string_view field = dropLeadingFields(text, n, separator);
    if (!cutOff)
        return std::string(field);
    if (separator.empty())
        return {};
    return std::string(field.substr(0, field.find(separator)));
}

std::string replaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement) {
    // Matches are taken from the back; a match may not reach into the part
    // already replaced, so inserted text never takes part in a later match.
    std::vector<std::size_t> matchStarts;
    std::size_t unreplacedEnd = text.size();
    for (std::size_t i = text.size(); i-- > 0;) {
        if (i + search.size() <= unreplacedEnd && occursAtIgnoringCase(text, i, search)) {
            matchStarts.push_back(i);
            unreplacedEnd = i;
        }
    }
    std::string result;
    std::size_t copied = 0;
    for (auto start = matchStarts.rbegin(); start != matchStarts.rend(); ++start) {
        result.append(text.substr(copied, *start - copied));
        result.append(replacement);
        copied = *start + search.size();
    }
    result.append(text.substr(copied));
    return result;
}

int countOf(std::string_view text, std::string_view search) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (occursAtIgnoringCase(text, i, search))
            ++count;
    }
    return count;
}

} // namespace tally
