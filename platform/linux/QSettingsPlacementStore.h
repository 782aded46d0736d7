#pragma once

#include "platform/PlacementStore.h"

namespace tally {

// The toolbar's place in the per-user settings store under "Grey-Heron",
// "Tally Lamp 2" (on Linux a file under $XDG_CONFIG_HOME, ~/.config by default).
class QSettingsPlacementStore : public PlacementStore {
public:
    std::optional<WindowPlacement> load() const override;
    void save(const WindowPlacement& placement) override;
};

} // namespace tally
