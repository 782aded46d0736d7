#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace tally {

// One of the program's own modules (a shared library beside it), loaded on
// the first call of factory() rather than at start-up, so the libraries it
// needs are mapped only once the service is used. Thread-safe. A loaded
// module stays loaded: objects it made may outlive the loader.
class ModuleLoader {
public:
    // fileName, e.g. "tallylamp-sound.so", is looked for in each folder in
    // turn; factoryName is its exported "extern C" function.
    ModuleLoader(std::string fileName, std::string factoryName, std::vector<std::string> folders);

    // The factory's address, or nullptr when the module could not be loaded
    // (error() then says why).
    void* factory();
    // Valid after factory() returned nullptr.
    const std::string& error() const { return error_; }

    // Where the installed program keeps its modules, then the program's own
    // folder (a build tree or a portable folder): <dir>/../<libdir>/tallylamp
    // (libdir as installed, e.g. lib/x86_64-linux-gnu) and <dir>, with <dir>
    // the folder of the running executable.
    static std::vector<std::string> programModuleFolders();

private:
    void load();

    std::string fileName_;
    std::string factoryName_;
    std::vector<std::string> folders_;
    std::once_flag once_;
    void* factory_ = nullptr;
    std::string error_;
};

} // namespace tally
