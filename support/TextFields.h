#pragma once

#include <string>
#include <string_view>

namespace tally {

// Taking apart list-shaped 8-bit texts: device lines, name lists, gateway
// parameters. Positions are counted from 1 where the comments say so; letter
// case is compared for ASCII letters only.

// Drops n leading fields (each up to and including the first separator;
// nothing when the separator is absent), then, with cutOff, keeps the text
// before the next separator. So with cutOff it is field n (from 0) and a
// field number past the last separator gives the last field; without it,
// field n and everything after it. An empty separator is never found and,
// with cutOff, gives an empty text.
std::string extractField(std::string_view text, int n, std::string_view separator, bool cutOff);

// Replaces every occurrence of search, ignoring letter case, scanning from
// the end so inserted text is never scanned again.
std::string replaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement);

// Number of positions at which search occurs, ignoring letter case;
// overlapping occurrences count. An empty search counts every position.
int countOf(std::string_view text, std::string_view search);

} // namespace tally
