/*
 * Loads a plug-in library with dlopen, looks up its entry function, and keeps the handle until
 * destruction, when dlclose releases it.
 */
#include "tools/vst2host/Module.h"

#include <dlfcn.h>

namespace skinthunder::vst2host {

std::unique_ptr<Module> Module::load(const std::string& path, std::string& error, const std::string& entryName) {
    std::unique_ptr<Module> module(new Module);
    module->libraryPath = path;
    // Each plug-in keeps its symbols to itself, as hosts load them.
    module->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves every undefined symbol at load time, so a library that cannot be fully
    // linked fails here with dlerror's reason rather than on a later call.
    if (!module->handle) {
        const char* reason = dlerror();
        error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
        return nullptr;
    }
    const char* const defaults[] = {"VSTPluginMain", "main"};
    // A given name is the only one tried; otherwise the default names are tried in order and the
    // first one found wins.
    if (!entryName.empty()) {
        module->entryPoint = reinterpret_cast<PluginEntry>(module->symbol(entryName.c_str()));
        module->foundName = entryName;
    } else {
        for (const char* name : defaults) {
            module->entryPoint = reinterpret_cast<PluginEntry>(module->symbol(name));
            if (module->entryPoint) {
                module->foundName = name;
                break;
            }
        }
    }
    if (!module->entryPoint) {
        error = path + " has no VST2 entry" + (entryName.empty() ? std::string() : " named " + entryName);
        return nullptr;
    }
    return module;
}

Module::~Module() {
    if (handle)
        dlclose(handle);
}

void* Module::symbol(const char* name) const {
    // Null for an unloaded module or a null name, without calling dlsym.
    return handle && name ? dlsym(handle, name) : nullptr;
}

}  // namespace skinthunder::vst2host
