#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tally {

// The skins folder on disk: skin folders, skin archives waiting to be
// installed, and the bitmaps inside a skin.
class SkinStore {
public:
    virtual ~SkinStore() = default;

    // Names of the sub-folders of folder, sorted by name; hidden ones (a
    // name starting with ".", such as an archive being unpacked) are left out.
    virtual std::vector<std::string> folderNames(const std::string& folder) const = 0;

    // File names in folder ending in ".zip" (any letter case), sorted by name.
    virtual std::vector<std::string> zipArchiveNames(const std::string& folder) const = 0;

    // The path of the file in folder whose name equals name without regard to
    // letter case; nothing when there is none.
    virtual std::optional<std::string> findFileIgnoringCase(const std::string& folder,
                                                            const std::string& name) const = 0;

    // Size and modification time of a file, as a text that changes when the
    // file is replaced; empty when there is no such file.
    virtual std::string fileStamp(const std::string& path) const = 0;

    // Unpacks every entry of the archive into destination (created when
    // absent), keeping folder names and overwriting files. The archive is
    // checked first; an archive that is not a zip, holds no entries, has an
    // entry that would land outside destination, or unpacks to more than a
    // skin may hold is refused and nothing is written to destination. Files
    // appear in destination only once the whole archive is unpacked. May take
    // a while: never called on the user-interface thread. Returns an empty
    // text on success, else why it was refused.
    virtual std::string extractArchive(const std::string& archive,
                                       const std::string& destination) = 0;

    // Deletes a file; false when it could not be deleted.
    virtual bool removeFile(const std::string& path) = 0;
};

} // namespace tally
