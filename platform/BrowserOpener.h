#pragma once

#include <string>

namespace tally {

// Opens a web address or a local page in the user's default browser.
// Returns false when no browser could be started.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    virtual bool openUrl(const std::string& url) = 0;
};

} // namespace tally
