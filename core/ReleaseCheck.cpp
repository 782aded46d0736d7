/*
 * Asks for the current release once and shows it when it differs from the remembered one. The new
 * release is kept only in memory and reaches the settings file through acknowledge's saveSettings.
 */
#include "core/ReleaseCheck.h"

#include "core/MessageBoxes.h"
#include "core/ProgramExit.h"
#include "core/ReleaseWindow.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "platform/BrowserOpener.h"
#include "support/LineBreaks.h"
#include "support/WebPageFetcher.h"

namespace tally {

void ReleaseCheck::check() {
    if (checked_)
        return;
    // The flag is set before notification is tested, so a check with notification switched off
    // still uses up the run's one try.
    checked_ = true;
    if (!settings_.releaseNotify)
        return;

    const std::string answer = links_.fetch(addresses_.queryUrl);
    if (answer == WebPageFetcher::kFailedText || answer.empty())
        return;
    // The settings file keeps line breaks as spaces: a release of several
    // lines read back from it is the same release.
    if (SettingsFile::storedText(answer) != SettingsFile::storedText(settings_.knownRelease))
        links_.window.showRelease(announcement(answer, addresses_.downloadPageUrl));
    // The release is recorded even when unchanged, and nothing is saved here.
    settings_.knownRelease = answer;
}

void ReleaseCheck::acknowledge() {
    links_.window.hideRelease();
    links_.saveSettings();
}

void ReleaseCheck::goToDownloadPage() {
    if (!links_.browser.openUrl(addresses_.downloadPageUrl) &&
        !(links_.versionHistoryOpen && links_.versionHistoryOpen())) {
        links_.messages.warning(noSuitableBrowserText(addresses_.siteName));
    }
    links_.programExit.endProgram(0);
}

std::string ReleaseCheck::noSuitableBrowserText(const std::string& siteName) {
    std::string text = kNoBrowserText;
    addLineBreaks(2, text);
    return text + "Please visit " + siteName + " from your default web browser.";
}

std::string ReleaseCheck::announcement(const std::string& release,
                                       const std::string& downloadPageUrl) {
    std::string text = release + kReleasedText;
    addLineBreaks(2, text);
    return text + downloadPageUrl;
}

} // namespace tally
