#pragma once

#include "platform/linux/ModuleLoader.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tally {

// The one object a module's factory makes, made on the first call of get()
// from whichever thread asks first. The factory is an "extern C" function
// without arguments returning a new Interface.
template <class Interface> class LazyModuleObject {
public:
    LazyModuleObject(std::string fileName, std::string factoryName,
                     std::vector<std::string> folders)
        : loader_(std::move(fileName), std::move(factoryName), std::move(folders)) {}

    // nullptr when the module could not be loaded; error() says why.
    Interface* get() {
        std::call_once(made_, [this] {
            using Factory = Interface* (*)();
            if (void* factory = loader_.factory())
                object_.reset(reinterpret_cast<Factory>(factory)());
        });
        return object_.get();
    }

    // Valid after get() returned nullptr.
    std::string error() const {
        return loader_.error().empty() ? "the module made no object" : loader_.error();
    }

private:
    ModuleLoader loader_;
    std::once_flag made_;
    std::unique_ptr<Interface> object_;
};

} // namespace tally
