#pragma once

#include "platform/BrowserOpener.h"

#include <string>
#include <vector>

namespace tally::test {

// A default browser that records the addresses it is given; it can be made
// to fail, as when no browser is installed.
class FakeBrowserOpener : public BrowserOpener {
public:
    std::vector<std::string> opened;
    bool available = true;

    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return available;
    }
};

} // namespace tally::test
