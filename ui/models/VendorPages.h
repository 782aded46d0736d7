#pragma once

#include <string>

namespace tally {

class BrowserOpener;
class DialogHost;
class EventLog;
class MessageBoxes;

// Opens the vendor's web pages and the local help page in the default browser.
class VendorPages {
public:
    static constexpr const char* kOnlineHelpQuery = "?01,help,";
    static constexpr const char* kSignupQuery = "?00,signup,";
    static constexpr const char* kMoreSkinsQuery = "?00,infoTLskins,";
    static constexpr const char* kNoBrowserText = "Unable to start web browser!";
    // The local help page, in the program folder.
    static constexpr const char* kHelpPage = "help/index.html";

    // webHost: scheme and host of the vendor's web host, such as
    // "http://www.example.com".
    VendorPages(std::string webHost, BrowserOpener& browser, MessageBoxes& messages, EventLog& log,
                DialogHost& host);

    // The address of a page under "/cgi-bin/default.pl".
    std::string pageAddress(const std::string& query) const;
    // The web host without its scheme, as the user would type it.
    std::string siteName() const;
    std::string noSuitableBrowserText() const;

    // With no browser the user is told, unless the version history shows.
    void openOnlineHelp(bool versionHistoryShowing);
    void openSignup();
    void openMoreSkins();
    // Logs, waits for the running cycle and opens the help page shipped in
    // the program folder (given with a final "/").
    void openHelpFile(const std::string& programFolder);
    // A file address for a local path, with the characters a URL cannot hold
    // percent-encoded.
    static std::string fileAddress(const std::string& path);

private:
    void openOrWarn(const std::string& address);

    std::string webHost_;
    BrowserOpener& browser_;
    MessageBoxes& messages_;
    EventLog& log_;
    DialogHost& host_;
};

} // namespace tally
