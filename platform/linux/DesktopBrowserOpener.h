#pragma once

#include "platform/BrowserOpener.h"

namespace tally {

// Opens addresses with the desktop's default handler.
class DesktopBrowserOpener : public BrowserOpener {
public:
    bool openUrl(const std::string& url) override;
};

} // namespace tally
