/*
 * Loads one shared-library module from the first listed folder that holds it and returns the
 * address of its named factory function. factory() runs load() under std::call_once, so concurrent
 * first callers wait for a single attempt. Later calls return the stored result, a failure
 * included, without trying again.
 */
#include "platform/linux/ModuleLoader.h"

#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

#include <QtGlobal>

namespace fs = std::filesystem;

namespace tally {

ModuleLoader::ModuleLoader(std::string fileName, std::string factoryName,
                           std::vector<std::string> folders)
    : fileName_(std::move(fileName)), factoryName_(std::move(factoryName)),
      folders_(std::move(folders)) {}

void* ModuleLoader::factory() {
    std::call_once(once_, [this] {
        load();
        if (!factory_)
            qWarning("%s", error_.c_str());
    });
    return factory_;
}

void ModuleLoader::load() {
    std::string searched;
    for (const std::string& folder : folders_) {
        const std::string path = (fs::path(folder) / fileName_).string();
        // Only a missing file moves the search on; a file that exists but will not load ends the
        // search with that error.
        if (::access(path.c_str(), F_OK) != 0) {
            searched += (searched.empty() ? "" : ", ") + folder;
            continue;
        }
        // Local: the module's libraries stay out of the program's symbol
        // lookups; now: a missing symbol shows here, not mid-call.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = ::dlerror();
            error_ = "cannot load " + path + ": " + (why ? why : "unknown error");
            return;
        }
        factory_ = ::dlsym(module, factoryName_.c_str());
        if (!factory_)
            error_ = path + " has no " + factoryName_;
        return;
    }
    error_ = fileName_ + " was not found in " + (searched.empty() ? "no folder" : searched);
}

std::vector<std::string> ModuleLoader::programModuleFolders() {
    std::error_code error;
    // /proc/self/exe links to the running executable, so its folder is found whatever the working
    // directory is.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const fs::path folder = program.parent_path();
    return {(folder / ".." / TALLY_MODULE_INSTALL_DIR).lexically_normal().string(),
            folder.string()};
}

} // namespace tally
