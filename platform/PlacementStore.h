#pragma once

#include <optional>

namespace tally {

// Where the toolbar stood when the program last ended, kept per user.
struct WindowPlacement {
    int left = 0;
    int top = 0;
    bool visible = true;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

class PlacementStore {
public:
    virtual ~PlacementStore() = default;
    // Nothing when no placement has been stored yet.
    virtual std::optional<WindowPlacement> load() const = 0;
    virtual void save(const WindowPlacement& placement) = 0;
};

} // namespace tally
