#pragma once

#include "platform/FolderChanges.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tally {

class EventLog;
class MessageBoxes;
class SkinStore;

// Unpacks the zip archives waiting in the skins folder, each into a skin
// folder named after the archive up to its first ".", and deletes them. The
// unpacking runs away from the user-interface thread; what came of it is
// told on that thread. A refused archive is kept where it is, and told once
// until the file changes. Given the folder's changes, it lists the folder
// only when something may have been dropped there since it last looked.
class SkinInstaller {
public:
    // What came of one archive; failure is empty when it was installed.
    struct Outcome {
        std::string archive;
        std::string skin;
        std::string failure;
        std::string stamp; // the archive's file stamp when it was refused
    };
    using Outcomes = std::vector<Outcome>;
    using Work = std::function<Outcomes()>;
    using Done = std::function<void(Outcomes)>;
    // Runs work on another thread, then done with its result on the
    // user-interface thread.
    using RunAway = std::function<void(Work, Done)>;
    // Called on the user-interface thread after at least one skin came in.
    using Installed = std::function<void()>;

    struct Links {
        SkinStore& store;
        MessageBoxes& messages;
        EventLog& log;
    };

    // skinsFolder ends with "/". Without changes, every start lists it.
    SkinInstaller(Links links, std::string skinsFolder, RunAway runAway, Installed installed,
                  std::unique_ptr<FolderChanges> changes = nullptr);
    ~SkinInstaller();
    SkinInstaller(const SkinInstaller&) = delete;
    SkinInstaller& operator=(const SkinInstaller&) = delete;

    // Starts installing the archives waiting; does nothing while an earlier
    // start is still unpacking, or when the folder has not changed.
    void installSkins();
    bool busy() const { return busy_; }

    // "blue.new.zip" gives "blue".
    static std::string skinNameOf(const std::string& archiveName);

private:
    static Outcomes unpackWaiting(SkinStore& store, const std::string& skinsFolder,
                                  const std::set<std::string>& refused);
    static Outcome unpackOne(SkinStore& store, const std::string& skinsFolder,
                             const std::string& archiveName);
    void tell(const Outcomes& outcomes);

    Links links_;
    std::string skinsFolder_;
    RunAway runAway_;
    Installed installed_;
    std::unique_ptr<FolderChanges> changes_; // used by the work while busy_
    bool busy_ = false;
    std::set<std::string> refused_; // archive name and stamp of each refusal told
};

} // namespace tally
