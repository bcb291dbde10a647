#pragma once

// SkinthunderNKS as a VST2 host loads it: the module of this build through its entry, with a
// settings folder of the test's own (the engine reads and writes there).

#include "tests/support/TempDir.h"
#include "tests/vst2/NksIds.h"
#include "tests/vst2/StdoutCapture.h"
#include "tools/vst2host/Host.h"
#include "tools/vst2host/Module.h"
#include "tools/vst2host/Plugin.h"

#include <memory>
#include <string>

namespace skinthunder::nkstest {

struct Loaded {
    // Loads at once, or (with Later) when the test calls `load`, after it has prepared the
    // settings folder.
    struct Later {};
    explicit Loaded(const std::string& entry = std::string()) { load(entry); }
    explicit Loaded(Later) {}
    void load(const std::string& entry = std::string()) {
        module = vst2host::Module::load(SKINTHUNDER_NKS_BINARY, error, entry);
        if (module)
            plugin = vst2host::Plugin::create(*module, host, error);
        if (plugin)
            plugin->open();
    }
    ~Loaded() {
        plugin.reset();  // the effect goes before its module
        module.reset();
    }
    bool ok() const { return plugin != nullptr; }

    test::ScopedDataHome home;
    vst2host::Host host;
    std::string error;
    std::unique_ptr<vst2host::Module> module;
    std::unique_ptr<vst2host::Plugin> plugin;
};

}  // namespace skinthunder::nkstest
