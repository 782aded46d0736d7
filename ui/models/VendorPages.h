#pragma once

#include "alerts/VendorWebSite.h"

#include <string>

namespace tally {

class BrowserOpener;
class DialogHost;
class EventLog;
class MessageBoxes;
class PercentEncoder;

// Opens the vendor's web pages and the local help page in the default browser.
class VendorPages {
public:
    static constexpr const char* kOnlineHelpQuery = "?01,help,";
    static constexpr const char* kSignupQuery = "?00,signup,";
    static constexpr const char* kMoreSkinsQuery = "?00,infoTLskins,";
    static constexpr const char* kNoBrowserText = "Unable to start web browser!";
    // The local help page, in the program folder.
    static constexpr const char* kHelpPage = "help/index.html";

    VendorPages(VendorWebSite site, BrowserOpener& browser, const PercentEncoder& percent,
                MessageBoxes& messages, EventLog& log, DialogHost& host);

    // With no browser the user is told, unless the version history shows.
    void openOnlineHelp(bool versionHistoryShowing);
    void openSignup();
    void openMoreSkins();
    // Logs, waits for the running cycle and opens the help page shipped in
    // the program folder (given with a final "/").
    void openHelpFile(const std::string& programFolder);

private:
    // A file address for a local path, with the characters a URL cannot hold
    // percent-encoded.
    std::string fileAddress(const std::string& path) const;
    void openOrWarn(const std::string& address);

    VendorWebSite site_;
    BrowserOpener& browser_;
    const PercentEncoder& percent_;
    MessageBoxes& messages_;
    EventLog& log_;
    DialogHost& host_;
};

} // namespace tally
