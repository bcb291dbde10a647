// The controller inside the real Skinthunder.vst3, as a host reaches it: the parameter list
// through IEditController, its state, and the processor's parameter sync arriving through
// the connection the host made.

#include "tests/plugin/PluginTestHost.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;
using skinthunder::plugintest::PluginHost;

std::string utf8(const Vst::TChar* text) {
    std::string out;
    for (; *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

// The info of the parameter with this id, found the way hosts find it: by index.
bool infoOf(Vst::IEditController* controller, Vst::ParamID id, Vst::ParameterInfo& info) {
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
        if (controller->getParameterInfo(i, info) == kResultTrue && info.id == id)
            return true;
    return false;
}

TEST(ControllerBundleTest, HostReadsTheParameterListThroughTheEditController) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    Vst::IEditController* controller = host.instance->controller();
    ASSERT_NE(controller, nullptr);

    ASSERT_EQ(controller->getParameterCount(), 1157);
    Vst::ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(0, info), kResultTrue);
    EXPECT_EQ(info.id, 0u);
    EXPECT_EQ(utf8(info.title), "Volume 1");
    EXPECT_EQ(utf8(info.units), "dB");
    EXPECT_EQ(info.flags, Vst::ParameterInfo::kCanAutomate);
    ASSERT_EQ(controller->getParameterInfo(10, info), kResultTrue);
    EXPECT_EQ(utf8(info.title), "samplepos1");
    EXPECT_EQ(info.flags, Vst::ParameterInfo::kIsHidden | Vst::ParameterInfo::kIsReadOnly);
    ASSERT_EQ(controller->getParameterInfo(1156, info), kResultTrue);
    EXPECT_EQ(info.id, 1183u);
    EXPECT_EQ(utf8(info.title), "middleC");

    ASSERT_TRUE(infoOf(controller, 181, info));
    EXPECT_EQ(utf8(info.title), "AntiAlias");
    EXPECT_EQ(info.stepCount, 1);
    EXPECT_EQ(info.defaultNormalizedValue, 1.0);
    Vst::String128 text{};
    ASSERT_EQ(controller->getParamStringByValue(181, 1.0, text), kResultTrue);
    EXPECT_EQ(utf8(text), "ON");
    ASSERT_EQ(controller->getParamStringByValue(181, 0.0, text), kResultTrue);
    EXPECT_EQ(utf8(text), "OFF");

    ASSERT_TRUE(infoOf(controller, 188, info));
    EXPECT_EQ(utf8(info.units), "%");
    EXPECT_FALSE(infoOf(controller, 183, info));

    FUnknownPtr<Vst::IUnitInfo> units(controller);
    ASSERT_TRUE(units);
    EXPECT_EQ(units->getUnitCount(), 1);

    IPtr<IPlugView> view = owned(controller->createView("editor"));
    EXPECT_NE(view, nullptr) << "the bundle's controller makes the editor view";
}

// The bundle's factory makes the VST3 controller: no value cache refuses the first 0.0.
TEST(ControllerBundleTest, TheBundlesControllerHasNoValueCache) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    Vst::IEditController* controller = host.instance->controller();
    EXPECT_EQ(controller->setParamNormalized(0, 0.0), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(0), 0.0);
    EXPECT_EQ(controller->setParamNormalized(0, 0.0000001), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(0), 0.0000001);
}

TEST(ControllerBundleTest, ControllerStateIsThirtyTwoBytesAndIsTakenBackUnread) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    std::vector<char> state;
    ASSERT_TRUE(host.instance->getControllerState(state));
    ASSERT_EQ(state.size(), 32u);
    int64 count = 0;
    std::memcpy(&count, state.data(), 8);
    EXPECT_EQ(count, 3);
    for (size_t i = 8; i < 32; ++i)
        EXPECT_EQ(state[i], 0) << i;
    EXPECT_TRUE(host.instance->setControllerState(state));
    std::vector<char> again;
    ASSERT_TRUE(host.instance->getControllerState(again));
    EXPECT_EQ(again, state);
}

// A value reaches the processor through a block only (the controller never hears of it);
// restoring a state that holds it makes the processor report its parameters, and the
// controller takes every changed one over.
TEST(ControllerBundleTest, RestoredProcessorParametersReachTheController) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    ASSERT_TRUE(host.prepare());
    Vst::IEditController* controller = host.instance->controller();

    host.instance->inputParameterChanges().addChange(16, 0, 0.125);  // Pitch 1
    ASSERT_TRUE(host.process(64));
    const std::vector<char> state = host.state();
    ASSERT_EQ(PluginHost::parameterInState(state, 16), 0.125);
    EXPECT_EQ(controller->getParamNormalized(16), 0.5);

    ASSERT_TRUE(host.instance->setComponentState(state));
    ASSERT_TRUE(host.process(64));  // while processing, the restore lands with the next block
    host.spy.clear();
    host.instance->componentHandler().clear();
    host.tick(2);
    EXPECT_EQ(host.spy.count("syncparam"), 1u);
    EXPECT_EQ(controller->getParamNormalized(16), 0.125);
    EXPECT_EQ(controller->getParamNormalized(0), 1.0);
    // The host is asked to read the values again, once.
    EXPECT_EQ(host.instance->componentHandler().restartRequests(), std::vector<int32>{Vst::kParamValuesChanged});
}

}  // namespace
