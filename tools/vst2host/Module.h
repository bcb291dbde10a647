#pragma once

// A VST2 plug-in's shared library, loaded with dlopen and unloaded when the object goes.

#include "platform/vst2/AEffect.h"

#include <memory>
#include <string>

namespace skinthunder::vst2host {

using PluginEntry = AEffect* (*)(audioMasterCallback);

class Module {
public:
    // Loads the library and finds its entry: `VSTPluginMain`, else `main`. With `entryName`
    // given, only that symbol counts. Null, with a reason in `error`, on failure.
    static std::unique_ptr<Module> load(const std::string& path, std::string& error,
                                        const std::string& entryName = std::string());
    ~Module();

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    PluginEntry entry() const { return entryPoint; }
    // The name under which the entry was found.
    const std::string& entryName() const { return foundName; }
    // Any exported symbol; null when the library has none of that name.
    void* symbol(const char* name) const;
    const std::string& path() const { return libraryPath; }

private:
    Module() = default;

    void* handle = nullptr;
    PluginEntry entryPoint = nullptr;
    std::string foundName;
    std::string libraryPath;
};

}  // namespace skinthunder::vst2host
