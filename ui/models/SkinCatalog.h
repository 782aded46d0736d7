#pragma once

#include "core/Settings.h"
#include "core/SkinList.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tally {

class SkinStore;

// The skins list: the sub-folders of the skins folders, sorted by name, with
// at most one current entry. The current entry stays current across
// re-reads while its folder exists. With several skins folders (the user's
// own, then the shipped ones) a name is listed once and the first folder
// holding it wins.
class SkinCatalog : public SkinList {
public:
    static constexpr const char* kDefaultSkin = "opus";
    static constexpr const char* kNoSkinsText =
        "No Skins Found!\r\nPlease contact your administrator.";

    // Every folder ends with "/".
    SkinCatalog(const SkinStore& store, std::string skinsFolder);
    SkinCatalog(const SkinStore& store, std::vector<std::string> skinsFolders);

    void refresh();
    const std::vector<std::string>& names() const { return names_; }
    // The folder holding the named skin, ending with "/"; nothing when no
    // skins folder holds it.
    std::optional<std::string> folderOf(const std::string& name) const;

    void selectByName(const std::string& name) override;
    std::vector<std::string> selectedNames() const override;
    const std::optional<std::string>& current() const { return current_; }

    // The skin a rebuild uses: the current entry, else one named "opus" in
    // any letter case (which becomes current). Nothing means no usable skin.
    std::optional<std::string> resolveForRebuild();

    // The current skin's folder ending with "/"; nothing when none is current.
    std::optional<std::string> currentFolder() const;

    // Path of a bitmap of the current skin: orientation letter + name,
    // matched without regard to letter case. Nothing when it is missing.
    std::optional<std::string> bitmapPath(Orientation orientation, const std::string& name) const;

    // The four vertical bitmaps of the preview, top to bottom; empty when any
    // of them is missing, so the preview is blank.
    std::vector<std::string> previewBitmaps() const;

private:
    const SkinStore& store_;
    std::vector<std::string> skinsFolders_;
    std::vector<std::string> names_;
    std::map<std::string, std::string> folders_; // skin name -> its skins folder
    std::optional<std::string> current_;
};

} // namespace tally
