#pragma once

namespace tally {

// Whether a folder may hold something new, so that work which lists the
// folder runs only when it could find something.
class FolderChanges {
public:
    virtual ~FolderChanges() = default;

    // Starts watching the folder, if it is not watched yet. May wait on the
    // disk: called where the folder is listed, before listing it, so nothing
    // that happens after the listing goes unnoticed.
    virtual void watch() = 0;

    // True when an entry of the folder may have been added, written, renamed
    // or removed since the last call; also while the folder is not watched,
    // and once every few minutes anyway, since a network file system does not
    // tell of changes made on other machines. Never waits.
    virtual bool changedSinceLastAsked() = 0;
};

} // namespace tally
