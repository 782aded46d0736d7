#pragma once

#include "platform/PlacementStore.h"

namespace tally::test {

// Keeps the stored placement in memory and counts the saves.
class FakePlacementStore : public PlacementStore {
public:
    std::optional<WindowPlacement> stored;
    int saves = 0;

    std::optional<WindowPlacement> load() const override { return stored; }
    void save(const WindowPlacement& placement) override {
        stored = placement;
        ++saves;
    }
};

} // namespace tally::test
