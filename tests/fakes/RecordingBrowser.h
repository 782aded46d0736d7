/*
 * Appends each URL it is asked to open to opened and answers with available, true unless a test
 * clears it.
 */
#pragma once

#include "platform/BrowserOpener.h"

#include <string>
#include <vector>

namespace tally::test {

class RecordingBrowser : public BrowserOpener {
public:
    std::vector<std::string> opened;
    bool available = true;

    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return available;
    }
};

} // namespace tally::test
