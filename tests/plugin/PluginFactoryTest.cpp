// The real bundle's factory: identity, the two classes, their order and texts.

#include "plugin/vst3/PluginIds.h"
#include "tests/plugin/PluginTestHost.h"
#include "tests/support/FactoryChecks.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;

// Renders the 16 bytes as 32 upper-case hex digits, two per byte. The cast to unsigned char stops
// a negative char from printing sign-extended, and digits holds two characters plus the
// terminator.
std::string hexOf(const std::array<char, 16>& cid) {
    std::string text;
    char digits[3];
    for (char byte : cid) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
        text += digits;
    }
    return text;
}

// Checks the factory info, then both class infos in index order, then that the processor's
// getControllerClassId names the second class.
TEST(PluginFactoryTest, DescribesProcessorThenControllerExactly) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    const vst3host::Module& module = *host.module;

    EXPECT_EQ(module.factoryInfo().vendor, "Marrowfeld");
    // rfind from position 0 matches only at the start, so these check just the prefix of the url
    // and the email.
    EXPECT_EQ(module.factoryInfo().url.rfind("https://", 0), 0u) << module.factoryInfo().url;
    EXPECT_EQ(module.factoryInfo().email.rfind("mailto:", 0), 0u) << module.factoryInfo().email;
    EXPECT_EQ(module.factoryInfo().flags, 16);

    ASSERT_EQ(module.classes().size(), 2u);
    const vst3host::ClassInfo& processor = module.classes()[0];
    EXPECT_EQ(hexOf(processor.cid), kProcessorClassIdText);
    // 0x7FFFFFFF is the VST 3 cardinality for "many instances".
    EXPECT_EQ(processor.cardinality, 0x7FFFFFFF);
    EXPECT_EQ(processor.category, "Audio Module Class");
    EXPECT_EQ(processor.name, "Skinthunder");
    // The processor has class flag 1 and the controller 0; in VST 3 class flags, bit 1 marks a
    // distributable component.
    EXPECT_EQ(processor.classFlags, 1u);
    EXPECT_EQ(processor.version, "1.1.0.2655");
    EXPECT_EQ(processor.sdkVersion, "VST 3.7.3");
    EXPECT_EQ(processor.subCategories, "Instrument|Synth");
    EXPECT_EQ(processor.vendor, "");

    const vst3host::ClassInfo& controller = module.classes()[1];
    EXPECT_EQ(controller.cardinality, 0x7FFFFFFF);
    EXPECT_EQ(controller.category, "Component Controller Class");
    EXPECT_EQ(controller.name, "SkinthunderController");
    EXPECT_EQ(controller.classFlags, 0u);
    EXPECT_EQ(controller.version, "1.1.0.2655");
    EXPECT_EQ(controller.sdkVersion, "VST 3.7.3");
    EXPECT_EQ(controller.subCategories, "");

    // "VSEsknt..." against "VSTsknt...": only the third character differs.
    for (size_t k = 0; k < 16; ++k)
        EXPECT_EQ(processor.cid[k] == controller.cid[k], k != 2) << "byte " << k;

    // The processor names the controller class; both come from the factory.
    TUID named;
    ASSERT_EQ(host.instance->component()->getControllerClassId(named), kResultTrue);
    EXPECT_EQ(std::memcmp(named, controller.cid.data(), 16), 0);
}

TEST(PluginFactoryTest, GetPluginFactoryTwiceGivesTheSameObjectWithOneMoreReference) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    test::expectGetPluginFactoryToShareTheHeldFactory(*host.module);
}

// Two instances made from one class id must be distinct objects. Every successful queryInterface
// adds a reference, which is released at once so the host's final reference counts can return to
// zero.
TEST(PluginFactoryTest, CreatesIndependentProcessorsThatAnswerTheirInterfaces) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    const char* cid = host.module->classes()[0].cid.data();
    auto first = host.module->createInstance<Vst::IAudioProcessor>(cid);
    auto second = host.module->createInstance<Vst::IAudioProcessor>(cid);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    for (const FUID* iid : {&Vst::IComponent::iid, &Vst::IConnectionPoint::iid, &IPluginBase::iid,
                            &Vst::IProcessContextRequirements::iid}) {
        void* object = nullptr;
        EXPECT_EQ(first->queryInterface(*iid, &object), kResultOk);
        if (object)
            static_cast<FUnknown*>(object)->release();
    }
    void* none = nullptr;
    // The processor must not answer IEditController, because that interface belongs to the
    // separate controller class.
    EXPECT_NE(first->queryInterface(Vst::IEditController::iid, &none), kResultOk) << "separate controller";
}

}  // namespace
}  // namespace skinthunder::plugintest
