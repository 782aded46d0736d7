#include "support/NatTextHandler.h"

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "support/AsciiCase.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tally {

namespace {

// Scrambled codes live in 49..122, plain codes in 48..121; both ranges are
// 74 wide, so scrambling is addition modulo 74 shifted into the range.
constexpr std::int64_t kCodeRange = 74;
constexpr std::int64_t kScrambleOffset = 48;
constexpr std::int64_t kHighestScrambled = 122;
constexpr std::int64_t kLowestPlain = 48;
constexpr std::int64_t kHighestPlain = 121;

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

unsigned char codeOf(char c) {
    return static_cast<unsigned char>(c);
}

char fromCode(std::int64_t code) {
    return static_cast<char>(static_cast<unsigned char>(code));
}

// Equivalent to "subtract 74 while above 122", without looping on long texts
// where the position term grows large.
std::int64_t bringDownIntoScrambled(std::int64_t value) {
    if (value <= kHighestScrambled)
        return value;
    const std::int64_t steps = (value - kHighestScrambled + kCodeRange - 1) / kCodeRange;
    return value - steps * kCodeRange;
}

// Equivalent to "add 74 while below 48".
std::int64_t bringUpIntoPlain(std::int64_t value) {
    if (value >= kLowestPlain)
        return value;
    const std::int64_t steps = (kLowestPlain - value + kCodeRange - 1) / kCodeRange;
    return value + steps * kCodeRange;
}

// Twice the 1-based position of the character at index.
std::int64_t positionTerm(std::size_t index) {
    return 2 * (static_cast<std::int64_t>(index) + 1);
}

std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::optional<std::string> nonEmptyVariable(const Environment& environment,
                                            const std::string& name) {
    auto value = environment.variable(name);
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

struct FixedFolder {
    std::string_view name;
    std::string_view path;
};

constexpr std::array<FixedFolder, 6> kFixedFolders = {{
    {"windows", "/usr/"},
    {"system32", "/usr/bin/"},
    {"programfiles", "/opt/"},
    {"alldesktop", "/usr/share/applications/"},
    {"allprograms", "/usr/share/applications/"},
    {"allstartup", "/etc/xdg/autostart/"},
}};

} // namespace

std::string NatTextHandler::ExtractField(std::string_view text, int n, std::string_view separator,
                                         bool cutOff) {
    const std::string_view field = dropLeadingFields(text, n, separator);
    if (!cutOff)
        return std::string(field);
    if (separator.empty())
        return {};
    return std::string(field.substr(0, field.find(separator)));
}

std::string NatTextHandler::KeepBeforeSeparator(std::string_view text, int n, int m,
                                                std::string_view separator) {
    const std::string_view rest = dropLeadingFields(text, n, separator);
    // Checking the count at every position, not only at occurrences, is what
    // makes m of 0 cut at the very start unless an occurrence comes first.
    int occurrences = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest.substr(i).starts_with(separator))
            ++occurrences;
        if (occurrences == m)
            return std::string(rest.substr(0, i));
    }
    return std::string(rest);
}

std::string NatTextHandler::ReplaceAll(std::string_view text, std::string_view search,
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

int NatTextHandler::CountOf(std::string_view text, std::string_view search) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (occursAtIgnoringCase(text, i, search))
            ++count;
    }
    return count;
}

std::string NatTextHandler::Scramble(std::string_view text) {
    std::string scrambled(text);
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        const std::int64_t value = codeOf(scrambled[i]) + positionTerm(i) + kScrambleOffset;
        scrambled[i] = fromCode(bringDownIntoScrambled(value));
    }
    return scrambled;
}

std::string NatTextHandler::Unscramble(std::string_view text) {
    std::string plain(text);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const std::int64_t value = codeOf(plain[i]) - positionTerm(i) - kScrambleOffset;
        plain[i] = fromCode(bringUpIntoPlain(value));
    }
    return plain;
}

bool NatTextHandler::SurvivesScrambling(std::string_view text) {
    return std::ranges::all_of(
        text, [](char c) { return codeOf(c) >= kLowestPlain && codeOf(c) <= kHighestPlain; });
}

// Folder names on Linux. Paths are case-sensitive, so they are returned as
// found; a variable counts as missing only when it is unset or empty.
//
//   name                      | path
//   --------------------------+-----------------------------------
//   temp                      | $TMPDIR, else "/tmp/"
//   profile, favorites        | $HOME, else "/"
//   windows                   | "/usr/"
//   system32                  | "/usr/bin/"
//   programfiles              | "/opt/"
//   alldesktop, allprograms   | "/usr/share/applications/"
//   allstartup                | "/etc/xdg/autostart/"
//   any other name            | "/"
std::string NatTextHandler::ExpandFolder(std::string_view name, const Environment& environment) {
    const std::string lowered = asciiLower(name);
    if (lowered == "temp")
        return withTrailingSlash(nonEmptyVariable(environment, "TMPDIR").value_or("/tmp/"));
    if (lowered == "profile" || lowered == "favorites")
        return withTrailingSlash(nonEmptyVariable(environment, "HOME").value_or("/"));
    for (const FixedFolder& folder : kFixedFolders) {
        if (lowered == folder.name)
            return std::string(folder.path);
    }
    return "/";
}

void NatTextHandler::WaitSeconds(int seconds, const Clock& clock,
                                 const std::function<void()>& processEvents) {
    const std::uint64_t start = clock.monotonicMs();
    const std::int64_t waitMs = static_cast<std::int64_t>(seconds) * 1000;
    for (;;) {
        processEvents();
        const std::uint64_t now = clock.monotonicMs();
        if (now < start) // the clock went backwards: stop rather than wait on
            return;
        if (waitMs <= 0 || now - start >= static_cast<std::uint64_t>(waitMs))
            return;
    }
}

void NatTextHandler::AddLineBreaks(int count, std::string& text) {
    for (int added = 0; added < count; ++added)
        text += "\n\r";
}

} // namespace tally
