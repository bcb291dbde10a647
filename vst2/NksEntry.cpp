// The VST2 entry of SkinthunderNKS: one native effect per call, exported as `VSTPluginMain`
// and `main`.

#include <new>

#include "platform/vst2/PluginEntry.h"
#include "vst2/Vellumkit3.h"

AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    // A host that reports no interface version wants no plug-in.
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    try {
        auto* effect = new skinthunder::nks::Vellumkit3(audioMaster);
        return effect->getAeffect();
    } catch (...) {
        // Nothing may escape into the host: no effect is the failure's answer.
        return nullptr;
    }
}

SKINTHUNDER_VST2_DEFINE_MAIN_LOWER
