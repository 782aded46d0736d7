/*
 * Splits and compares ", "-joined name lists by extracting fields by index. entry reads one field,
 * countEntries finds the list's length by the repeat rule, and entriesNotIn builds a difference
 * from both. contains walks every separator on its own, so it also sees entries that the count
 * would stop before.
 */
#include "alerts/NameList.h"

#include "support/TextFields.h"

namespace tally::NameList {

std::string entry(std::string_view list, int index) {
    return extractField(list, index, kSeparator, true);
}

int countEntries(std::string_view list) {
    // Ends: past the last separator every index yields the last entry again.
    int k = 1;
    // For "a, b", entries 0, 1 and 2 are a, b and b, so the loop stops at k = 2. For "a, a" it
    // stops at k = 1.
    while (entry(list, k) != entry(list, k - 1))
        ++k;
    return k;
}

std::string entriesNotIn(std::string_view list, std::string_view other) {
    const int listCount = countEntries(list);
    const int otherCount = countEntries(other);
    std::string result;
    for (int i = 0; i < listCount; ++i) {
        const std::string name = entry(list, i);
        bool found = false;
        // Each probe extracts the field afresh from other, and the scan stops at the first equal
        // entry.
        for (int j = 0; j < otherCount && !found; ++j)
            found = entry(other, j) == name;
        if (!found) {
            result += name;
            result += kSeparator;
        }
    }
    // The trailing separator goes; so does the separator an empty entry left.
    result.resize(result.size() >= kSeparator.size() ? result.size() - kSeparator.size() : 0);
    return result;
}

bool contains(std::string_view list, std::string_view name) {
    std::size_t start = 0;
    // The <= test still compares the piece after a final separator, so the empty list contains the
    // empty name.
    while (start <= list.size()) {
        std::size_t end = list.find(kSeparator, start);
        if (end == std::string_view::npos)
            end = list.size();
        if (list.substr(start, end - start) == name)
            return true;
        start = end + kSeparator.size();
    }
    return false;
}

} // namespace tally::NameList
