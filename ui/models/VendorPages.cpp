/*
 * Opens vendor pages, built from the site object and fixed query strings, and the local help page
 * as a percent-encoded file address, all through the browser opener. A failed open turns into a
 * warning box.
 */
#include "ui/models/VendorPages.h"

#include "core/EventLog.h"
#include "core/MessageBoxes.h"
#include "core/ReleaseCheck.h"
#include "platform/BrowserOpener.h"
#include "platform/PercentEncoder.h"
#include "ui/models/DialogHost.h"

namespace tally {

VendorPages::VendorPages(VendorWebSite site, BrowserOpener& browser, const PercentEncoder& percent,
                         MessageBoxes& messages, EventLog& log, DialogHost& host)
    : site_(std::move(site)), browser_(browser), percent_(percent), messages_(messages), log_(log),
      host_(host) {}

void VendorPages::openOnlineHelp(bool versionHistoryShowing) {
    // Online help alone uses the release check's site-named text and stays silent while the
    // version history shows. The other pages warn with the fixed kNoBrowserText.
    if (!browser_.openUrl(site_.pageUrl(kOnlineHelpQuery)) && !versionHistoryShowing)
        messages_.warning(ReleaseCheck::noSuitableBrowserText(site_.siteName()));
}

void VendorPages::openSignup() {
    openOrWarn(site_.pageUrl(kSignupQuery));
}

void VendorPages::openMoreSkins() {
    openOrWarn(site_.pageUrl(kMoreSkinsQuery));
}

void VendorPages::openHelpFile(const std::string& programFolder) {
    log_.addToLog("HELP: Window Active");
    // The log entry is written before the wait, so it is recorded even if the running cycle takes
    // a while.
    host_.waitWhileChecking();
    // The folder must end in "/": "/opt/tally/" gives the path "/opt/tally/help/index.html" before
    // encoding.
    openOrWarn(fileAddress(programFolder + kHelpPage));
}

std::string VendorPages::fileAddress(const std::string& path) const {
    return "file://" + percent_.encoded(path, "/");
}

void VendorPages::openOrWarn(const std::string& address) {
    if (!browser_.openUrl(address))
        messages_.warning(kNoBrowserText);
}

} // namespace tally
