#pragma once

// The plug-in's deliverables as VST2 hosts load them: the module of Skinthunder.vst3 and of
// SkinthunderAAX.aaxplugin of this build, each through its VST2 entry, with a settings folder of
// the test's own (the engine reads and writes there).

#include "tests/support/TempDir.h"
#include "tools/vst2host/Host.h"
#include "tools/vst2host/Module.h"
#include "tools/vst2host/Plugin.h"

#include <memory>
#include <ostream>
#include <string>

namespace skinthunder::entrytest {

struct Deliverable {
    const char* name;
    const char* binary;
};

inline const Deliverable kSkinthunder{"Skinthunder", SKINTHUNDER_VST3_BINARY};
inline const Deliverable kSkinthunderAax{"SkinthunderAAX", SKINTHUNDER_AAX_BINARY};

inline std::ostream& operator<<(std::ostream& out, const Deliverable& d) {
    return out << d.name;
}

// The VST2 unique id of both: "sknt".
constexpr VstInt32 kUniqueId = ('s' << 24) | ('k' << 16) | ('n' << 8) | 't';
constexpr int kParameterCount = 1157;
constexpr int kOutputCount = 32;

struct Loaded {
    // Loads at once, or (with Later) when the test calls `load`, after it has prepared the
    // settings folder.
    struct Later {};
    explicit Loaded(const Deliverable& deliverable, const std::string& entry = std::string()) {
        load(deliverable, entry);
    }
    explicit Loaded(Later) {}
    void load(const Deliverable& deliverable, const std::string& entry = std::string()) {
        module = vst2host::Module::load(deliverable.binary, error, entry);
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
    // The VST2 index of the parameter with this name; -1 when there is none.
    int indexOf(const std::string& name) const {
        for (int i = 0; i < plugin->effect()->numParams; ++i)
            if (plugin->textOf(effGetParamName, i) == name)
                return i;
        return -1;
    }

    test::ScopedDataHome home;
    vst2host::Host host;
    std::string error;
    std::unique_ptr<vst2host::Module> module;
    std::unique_ptr<vst2host::Plugin> plugin;
};

}  // namespace skinthunder::entrytest
