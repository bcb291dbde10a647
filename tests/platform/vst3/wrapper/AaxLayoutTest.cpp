// A module laid out as an AAX bundle (<Name>.aaxplugin/Contents/<arch>-linux/<Name>.so) finds its
// bundle's resources as a VST3 bundle does: the layer's test plug-in, built in that layout and
// loaded through the VST3 host, reports the resources folder it found.

#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace skinthunder::vst3host;

TEST(AaxLayoutTest, AModuleInAnAaxBundleFindsItsResources) {
    HostContext context;
    std::string error;
    auto module = Module::load(SKINTHUNDER_AAX_LAYOUT_BINARY, error, context.unknown());
    ASSERT_TRUE(module) << error;
    const ClassInfo* audio = module->findClass(kVstAudioEffectClass);
    ASSERT_NE(audio, nullptr);
    auto instance = PluginInstance::create(*module, context, audio->cid.data(), error);
    ASSERT_TRUE(instance) << error;
    // The test plug-in's controller state: four int64 counters, then the length and the bytes of
    // the resources folder it found.
    std::vector<char> state;
    ASSERT_TRUE(instance->getControllerState(state));
    ASSERT_GE(state.size(), 36u);
    int32_t length = 0;
    std::memcpy(&length, state.data() + 32, sizeof length);
    ASSERT_GE(state.size(), 36u + static_cast<size_t>(length));
    const std::string resources(state.data() + 36, static_cast<size_t>(length));
    EXPECT_EQ(resources,
              (std::filesystem::canonical(SKINTHUNDER_AAX_LAYOUT_BUNDLE) / "Contents" / "Resources").string());
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(resources) / "readme.txt"));
    instance.reset();
}

}  // namespace
