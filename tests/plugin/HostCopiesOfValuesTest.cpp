// Hosts that keep copies of the parameter values (Ardour does) read them from the controller when
// an instance starts, after they restore a state and whenever the controller asks them to, save
// them with the session and hand them back to the processor. Whatever the state came from (a
// session the host restores, a preset loaded in the editor), the copies they read must be the
// values the engine holds, or handing them back undoes the state.

#include "engine/ParameterIds.h"
#include "plugin/core/MessageProtocol.h"
#include "tests/plugin/ConnectedPlugin.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;

constexpr int32_t kBlock = 256;

// Values a musician set, none of them a starting value.
struct Setting {
    int32_t id;
    double value;
};
const Setting kSettings[] = {{param::kVolume + 0, 0.53125},      {param::kVolume + 3, 0.375},
                             {param::kPan + 4, 0.890625},        {param::kFxType + 4, 4.0 / 11.0},
                             {param::kOverdriveGain + 4, 0.734375}, {param::kMasterVolume, 0.8}};

// The host's copies: every parameter's value as the controller gives it.
std::vector<double> hostCopies(ConnectedPlugin& plugin) {
    std::vector<double> copies(param::kCount, 0.0);
    for (int32 i = 0; i < plugin.controller->getParameterCount(); ++i) {
        Vst::ParameterInfo info{};
        if (plugin.controller->getParameterInfo(i, info) == kResultOk)
            copies[info.id] = plugin.controller->getParamNormalized(info.id);
    }
    return copies;
}

// The host hands every copy (but RANDOM!, a momentary press) back to the processor, as many per
// block as the host's queues hold.
void handBack(ConnectedPlugin& plugin, const std::vector<double>& copies) {
    int32 inBlock = 0;
    for (int32 i = 0; i < plugin.controller->getParameterCount(); ++i) {
        Vst::ParameterInfo info{};
        if (plugin.controller->getParameterInfo(i, info) != kResultOk || info.id == param::kRandomKit)
            continue;
        EXPECT_TRUE(plugin.block.changes.addChange(info.id, 0, copies[info.id])) << info.id;
        if (++inBlock == 100) {
            plugin.runBlock(kBlock);
            inBlock = 0;
        }
    }
    plugin.runBlock(kBlock);
}

// The state of an instance the musician gave kSettings.
std::vector<uint8_t> stateWithSettings() {
    ConnectedPlugin plugin(kBlock);
    for (const Setting& s : kSettings)
        plugin.block.changes.addChange(s.id, 0, s.value);
    plugin.runBlock(kBlock);
    return plugin.saveState();
}

// A session saved with the musician's values, restored into a new instance as such a host
// restores one: the processor's state, the same state to the controller, the controller's own
// state, then the host reads its copies and hands them back. The engine keeps the session's
// values, and so does the state saved next.
TEST(HostCopiesOfValuesTest, ARestoredSessionKeepsItsValuesWhenTheHostHandsItsCopiesBack) {
    std::vector<uint8_t> session = stateWithSettings();
    ConnectedPlugin restored(kBlock);
    restored.runBlock(kBlock);
    restored.restoreState(session);
    IPtr<MemoryStream> component(new MemoryStream, false);
    int32 written = 0;
    component->write(session.data(), static_cast<int32>(session.size()), &written);
    component->seek(0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(restored.controller->setComponentState(component), kResultOk);
    IPtr<MemoryStream> own(new MemoryStream, false);
    ASSERT_EQ(restored.controller->getState(own), kResultOk);
    own->seek(0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(restored.controller->setState(own), kResultOk);

    handBack(restored, hostCopies(restored));
    for (const Setting& s : kSettings)
        EXPECT_EQ(restored.processor->engine().parameter(s.id), s.value) << s.id;
    const std::vector<uint8_t> saved = restored.saveState();
    EXPECT_EQ(PluginHost::parameterInState(std::vector<char>(saved.begin(), saved.end()), param::kVolume), 0.53125);
}

// A preset the editor loads changes the engine's values behind the host's back: once the
// processor's timer has reported them, the controller holds them and has asked the host to read
// its copies again, so the copies the host then hands back are the preset's.
TEST(HostCopiesOfValuesTest, APresetLoadedInTheEditorReachesTheHostsCopies) {
    const std::vector<uint8_t> preset = stateWithSettings();
    ConnectedPlugin plugin(kBlock);
    plugin.runBlock(kBlock);
    const std::vector<double> before = hostCopies(plugin);
    EXPECT_EQ(before[param::kVolume], 1.0);
    ASSERT_TRUE(plugin.link->sendBinaryMessage(command::kLoadPreset, preset.data(),
                                               static_cast<uint32_t>(preset.size())));
    plugin.runBlock(kBlock);
    plugin.handler.clear();
    plugin.context.runLoop().pumpTimers(10);
    EXPECT_EQ(plugin.handler.restartRequests(), std::vector<int32>{Vst::kParamValuesChanged});
    const std::vector<double> copies = hostCopies(plugin);
    handBack(plugin, copies);
    for (const Setting& s : kSettings) {
        EXPECT_EQ(copies[s.id], s.value) << s.id;
        EXPECT_EQ(plugin.processor->engine().parameter(s.id), s.value) << s.id;
    }
}

// A new instance: the copies a host reads at once are the values the engine starts with, also
// where they differ from the published defaults, so handing them back changes nothing.
TEST(HostCopiesOfValuesTest, ANewInstancesCopiesAreTheEnginesStartingValues) {
    ConnectedPlugin plugin(kBlock);
    plugin.runBlock(kBlock);
    const std::vector<uint8_t> fresh = plugin.saveState();
    handBack(plugin, hostCopies(plugin));
    EXPECT_EQ(plugin.saveState(), fresh);
}

}  // namespace
}  // namespace skinthunder::plugintest
