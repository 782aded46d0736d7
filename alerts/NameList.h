#pragma once

#include <string>
#include <string_view>

namespace tally {

// Device-name lists: names joined by ", " with no leading or trailing
// separator. These helpers keep the list's own counting rules: the entry
// count stops at the first entry equal to the one before it, so the empty
// list counts as one empty entry, and an index past the end repeats the last.
namespace NameList {

inline constexpr std::string_view kSeparator = ", ";

std::string entry(std::string_view list, int index);
int countEntries(std::string_view list);

// Entries of list (counted as above) that no counted entry of other equals,
// in list order, joined by ", ". An empty entry contributes nothing.
std::string entriesNotIn(std::string_view list, std::string_view other);

// True when one of the list's entries is exactly name. A device's own
// verdict comes from the alert state's marks, not from here.
bool contains(std::string_view list, std::string_view name);

} // namespace NameList

} // namespace tally
