#pragma once

#include <functional>
#include <string>

namespace tally {

class BrowserOpener;
class MessageBoxes;
class ProgramExit;
class ReleaseWindow;
struct Settings;

// Asks the vendor's web host once which release is current and announces one
// the user has not been told about. The remembered release is
// Settings::knownRelease, which the settings file keeps.
class ReleaseCheck {
public:
    static constexpr int kDelayMs = 10'000; // after start
    static constexpr const char* kDefaultMessage = "New release now available!";
    static constexpr const char* kReleasedText = " has now been released!";
    static constexpr const char* kNoBrowserText = "Unable to detect a suitable web browser!";

    // Where to ask and where to send the user.
    struct Addresses {
        std::string queryUrl;        // the release query request
        std::string downloadPageUrl; // the download page
        std::string siteName;        // the web site as the user would type it
    };

    // What the check reaches beyond the settings. fetch returns the page text
    // with "<br>" turned into LF, or "failed".
    struct Links {
        std::function<std::string(const std::string& url)> fetch;
        std::function<void()> saveSettings;
        std::function<bool()> versionHistoryOpen;
        ReleaseWindow& window;
        BrowserOpener& browser;
        MessageBoxes& messages;
        ProgramExit& programExit;
    };

    ReleaseCheck(Settings& settings, Addresses addresses, Links links)
        : settings_(settings), addresses_(std::move(addresses)), links_(std::move(links)) {}

    // The timer's expiry; runs at most once per program run. A failed or
    // empty answer is no answer: nothing is shown and nothing remembered.
    void check();

    // "OK": hide the window and save the settings, so the release shown is
    // not announced again.
    void acknowledge();

    // "- Go to Download Page -": open the page in the browser (or say how to
    // reach it), then end the program without saving.
    void goToDownloadPage();

    // The warning when no browser opens a vendor page: it names the site so
    // the user can go there by hand.
    static std::string noSuitableBrowserText(const std::string& siteName);
    static std::string announcement(const std::string& release, const std::string& downloadPageUrl);

private:
    Settings& settings_;
    Addresses addresses_;
    Links links_;
    bool checked_ = false;
};

} // namespace tally
