/*
 * Installs skins dropped as zip archives. installSkins hands copies of the folder and of the
 * refusals to the RunAway callback. unpackWaiting and unpackOne then do the file work off the
 * user-interface thread, and tell reports the outcomes back on it. busy_ stays set from the start
 * until tell has finished, so overlapping starts are dropped. Refusals are remembered by archive
 * name and file stamp, and the snapshot passed to the work lets it skip archives already reported.
 */
#include "ui/models/SkinInstaller.h"

#include "core/EventLog.h"
#include "core/MessageBoxes.h"
#include "platform/FolderChanges.h"
#include "platform/SkinStore.h"

namespace tally {

namespace {

std::string refusalKey(const std::string& archive, const std::string& stamp) {
    // A new stamp for the same archive gives a new key, so a replaced file is tried again.
    return archive + "\n" + stamp;
}

} // namespace

SkinInstaller::SkinInstaller(Links links, std::string skinsFolder, RunAway runAway,
                             Installed installed, std::unique_ptr<FolderChanges> changes)
    : links_(links), skinsFolder_(std::move(skinsFolder)), runAway_(std::move(runAway)),
      installed_(std::move(installed)), changes_(std::move(changes)) {}

SkinInstaller::~SkinInstaller() = default;

std::string SkinInstaller::skinNameOf(const std::string& archiveName) {
    // Without any "." find gives npos and the whole name is kept; ".zip" gives an empty name.
    return archiveName.substr(0, archiveName.find('.'));
}

void SkinInstaller::installSkins() {
    if (busy_)
        return;
    if (changes_ && !changes_->changedSinceLastAsked())
        return;
    // busy_ is set before handing off, so a second call made before the work starts is already
    // refused. The done callback holds this, so the installer has to outlive it.
    busy_ = true;
    // The work gets copies: it may run while this thread goes on. The watch
    // starts before the listing, so what is dropped after it is seen.
    runAway_(
        [&store = links_.store, folder = skinsFolder_, refused = refused_,
         changes = changes_.get()] {
            if (changes)
                changes->watch();
            return unpackWaiting(store, folder, refused);
        },
        [this](Outcomes outcomes) {
            // Still busy while its message boxes wait for OK, so a cycle
            // started meanwhile does not unpack or tell again.
            tell(outcomes);
            busy_ = false;
        });
}

SkinInstaller::Outcomes SkinInstaller::unpackWaiting(SkinStore& store,
                                                     const std::string& skinsFolder,
                                                     const std::set<std::string>& refused) {
    Outcomes outcomes;
    const auto archives = store.zipArchiveNames(skinsFolder);
    // Archives are tried from the end of the store's list back to its start.
    for (auto archive = archives.rbegin(); archive != archives.rend(); ++archive) {
        const std::string stamp = store.fileStamp(skinsFolder + *archive);
        if (refused.count(refusalKey(*archive, stamp)) == 0)
            outcomes.push_back(unpackOne(store, skinsFolder, *archive));
    }
    return outcomes;
}

SkinInstaller::Outcome SkinInstaller::unpackOne(SkinStore& store, const std::string& skinsFolder,
                                                const std::string& archiveName) {
    Outcome outcome{archiveName, skinNameOf(archiveName), {}, {}};
    const std::string archivePath = skinsFolder + archiveName;
    // A name that starts with "." would unpack into the skins folder itself.
    outcome.failure = outcome.skin.empty()
                          ? std::string("the archive has no name before its first \".\"")
                          : store.extractArchive(archivePath, skinsFolder + outcome.skin + "/");
    // Only a successful unpack deletes the archive. A failed one keeps it and records its current
    // stamp for the refusal key.
    if (outcome.failure.empty())
        store.removeFile(archivePath);
    else
        outcome.stamp = store.fileStamp(archivePath);
    return outcome;
}

void SkinInstaller::tell(const Outcomes& outcomes) {
    int installed = 0;
    for (const Outcome& outcome : outcomes) {
        if (outcome.failure.empty()) {
            ++installed;
            links_.log.addToLog("SKINS: Installed " + outcome.skin + " from " + outcome.archive);
            continue;
        }
        refused_.insert(refusalKey(outcome.archive, outcome.stamp));
        links_.log.addToLog("SKINS: " + outcome.archive + " not installed, " + outcome.failure +
                            "; the archive is left in the skins folder");
        links_.messages.error("The skin archive " + outcome.archive + " was not installed:\r\n" +
                              outcome.failure + ".");
    }
    // One archive installed gives a message naming its skin; any success among several gives one
    // general message.
    if (outcomes.size() == 1 && installed == 1)
        links_.messages.information(outcomes.front().skin + " skin has been installed!");
    if (outcomes.size() > 1 && installed > 0)
        links_.messages.information("Multiple skins have now been installed!");
    if (installed > 0 && installed_)
        installed_();
}

} // namespace tally
