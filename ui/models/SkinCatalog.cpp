/*
 * Lists skins as the sub-folders found under an ordered list of skins folders, and tracks which
 * one is current. refresh rebuilds a name-to-folder map; the names come out in the map's sorted
 * order, and the current entry is dropped if its folder vanished. The path lookups currentFolder,
 * bitmapPath and previewBitmaps all go through the current entry and ask the store for the files.
 */
#include "ui/models/SkinCatalog.h"

#include "platform/SkinStore.h"
#include "support/AsciiCase.h"

#include <algorithm>

namespace tally {

SkinCatalog::SkinCatalog(const SkinStore& store, std::string skinsFolder)
    : SkinCatalog(store, std::vector<std::string>{std::move(skinsFolder)}) {}

SkinCatalog::SkinCatalog(const SkinStore& store, std::vector<std::string> skinsFolders)
    : store_(store), skinsFolders_(std::move(skinsFolders)) {
    refresh();
}

void SkinCatalog::refresh() {
    folders_.clear();
    for (const std::string& folder : skinsFolders_) {
        for (const std::string& name : store_.folderNames(folder))
            folders_.emplace(name, folder); // an earlier folder keeps the name
    }
    names_.clear();
    // Map order is byte order, so "Zeta" sorts before "alpha".
    for (const auto& entry : folders_)
        names_.push_back(entry.first);
    if (current_ && std::find(names_.begin(), names_.end(), *current_) == names_.end())
        current_.reset();
}

void SkinCatalog::selectByName(const std::string& name) {
    // An unknown name is ignored and leaves the current entry unchanged.
    if (std::find(names_.begin(), names_.end(), name) != names_.end())
        current_ = name;
}

std::vector<std::string> SkinCatalog::selectedNames() const {
    if (current_)
        return {*current_};
    return {};
}

std::optional<std::string> SkinCatalog::resolveForRebuild() {
    if (current_)
        return current_;
    // The search runs in sorted order, so with both "OPUS" and "opus" listed, "OPUS" is picked.
    const auto found = std::find_if(names_.begin(), names_.end(), [](const std::string& name) {
        return asciiLower(name) == kDefaultSkin;
    });
    if (found != names_.end())
        current_ = *found;
    return current_;
}

std::optional<std::string> SkinCatalog::folderOf(const std::string& name) const {
    const auto found = folders_.find(name);
    if (found == folders_.end())
        return std::nullopt;
    // "skins/" and "blue" give "skins/blue/".
    return found->second + name + "/";
}

std::optional<std::string> SkinCatalog::currentFolder() const {
    if (!current_)
        return std::nullopt;
    return folderOf(*current_);
}

std::optional<std::string> SkinCatalog::bitmapPath(Orientation orientation,
                                                   const std::string& name) const {
    const auto folder = currentFolder();
    if (!folder)
        return std::nullopt;
    // A vertical "OK.bmp" is looked up as "vOK.bmp".
    const std::string letter = orientation == Orientation::Horizontal ? "h" : "v";
    return store_.findFileIgnoringCase(*folder, letter + name);
}

std::vector<std::string> SkinCatalog::previewBitmaps() const {
    std::vector<std::string> paths;
    for (const char* name : {"Part1.bmp", "Dead.bmp", "OK.bmp", "Part2.bmp"}) {
        const auto path = bitmapPath(Orientation::Vertical, name);
        // One missing bitmap empties the whole list.
        if (!path)
            return {};
        paths.push_back(*path);
    }
    return paths;
}

} // namespace tally
