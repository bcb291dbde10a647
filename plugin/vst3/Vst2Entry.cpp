// The VST2 entry of the plug-in: a VST2 host gets the processor and controller that the VST3
// factory makes, wrapped into a VST2 effect with the unique id "sknt".

#include "plugin/vst3/PluginIds.h"

#include "platform/vst2/PluginEntry.h"
#include "platform/vst3/wrapper/Vst2Wrapper.h"

#include "pluginterfaces/base/ipluginbase.h"

namespace {

constexpr VstInt32 kVst2UniqueId = vstFourCharCode('s', 'k', 'n', 't');

}  // namespace

AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    return Steinberg::Vst::Vst2Wrapper::create(audioMaster, &GetPluginFactory, skinthunder::kProcessorUID.toTUID(),
                                               kVst2UniqueId);
}

SKINTHUNDER_VST2_DEFINE_MAIN_UPPER
