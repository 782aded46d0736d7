#pragma once

#include <string>
#include <vector>

namespace tally {

// The skins the program found, as the settings file sees them.
class SkinList {
public:
    virtual ~SkinList() = default;
    // Selects every skin whose name equals name exactly, letter case included.
    virtual void selectByName(const std::string& name) = 0;
    // Names of the selected skins, in list order.
    virtual std::vector<std::string> selectedNames() const = 0;
};

} // namespace tally
