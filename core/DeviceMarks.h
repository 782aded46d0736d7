#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace tally {

// The devices a cycle found failed (or low on disk), by their entry in the
// device list, so that each entry takes the verdict it earned itself: a
// name that is part of another, holds ", " or is shared by two entries
// cannot borrow a verdict. The name is kept with the entry so that a list
// edited since the cycle gives no verdict to whatever took its place.
class DeviceMarks {
public:
    void mark(std::size_t index, const std::string& name) { marks_[index] = name; }
    bool marked(std::size_t index, const std::string& name) const;
    bool empty() const { return marks_.empty(); }
    void clear() { marks_.clear(); }
    // Drops every entry marked under name.
    void unmarkName(const std::string& name) {
        std::erase_if(marks_, [&](const auto& mark) { return mark.second == name; });
    }

    friend bool operator==(const DeviceMarks&, const DeviceMarks&) = default;

private:
    std::map<std::size_t, std::string> marks_;
};

} // namespace tally
