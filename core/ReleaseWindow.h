#pragma once

#include <string>

namespace tally {

// The "New Release" window as the release check drives it.
class ReleaseWindow {
public:
    virtual ~ReleaseWindow() = default;
    virtual void showRelease(const std::string& message) = 0;
    virtual void hideRelease() = 0;
};

} // namespace tally
