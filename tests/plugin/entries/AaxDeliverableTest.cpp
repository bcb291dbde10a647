// The AAX deliverable through its own exported functions, as an AAX host would reach it. No AAX
// host runs on Linux: this test plays the host's part against our AAX layer's contracts.
// Also: its controller keeps the AAX value cache, the VST3 deliverable's does not; a RANDOM!
// click makes one random kit wherever the host saves the chunk.

#include "platform/aax/AaxEntryPoints.h"
#include "tests/support/RandomKitClicks.h"
#include "tests/support/TempDir.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace skinthunder::entrytest {
namespace {

const uint8_t kProcessorClassBytes[16] = {'V', 'S', 'T', 's', 'k', 'n', 't', 'S',
                                          'k', 'i', 'n', 't', 'h', 'u', 'n', 'd'};

// The module and its seven functions.
struct AaxModule {
    AaxModule() {
        handle = dlopen(SKINTHUNDER_AAX_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        registerPlugin = reinterpret_cast<ACFRegisterPluginProc>(dlsym(handle, "ACFRegisterPlugin"));
        registerComponent = reinterpret_cast<ACFRegisterComponentProc>(dlsym(handle, "ACFRegisterComponent"));
        getClassFactory = reinterpret_cast<ACFGetClassFactoryProc>(dlsym(handle, "ACFGetClassFactory"));
        canUnloadNow = reinterpret_cast<ACFCanUnloadNowProc>(dlsym(handle, "ACFCanUnloadNow"));
        startup = reinterpret_cast<ACFStartupProc>(dlsym(handle, "ACFStartup"));
        shutdown = reinterpret_cast<ACFShutdownProc>(dlsym(handle, "ACFShutdown"));
        getSdkVersion = reinterpret_cast<ACFGetSDKVersionProc>(dlsym(handle, "ACFGetSDKVersion"));
    }
    ~AaxModule() {
        if (handle)
            dlclose(handle);
    }
    bool ok() const {
        return registerPlugin && registerComponent && getClassFactory && canUnloadNow && startup && shutdown &&
               getSdkVersion;
    }
    AaxComponentInfo component(acfUInt32 index) {
        IAaxComponentDefinition* definition = nullptr;
        AaxComponentInfo info{};
        if (registerComponent(nullptr, index, &definition) == ACF_OK) {
            definition->GetInfo(&info);
            definition->Release();
        }
        return info;
    }
    IAaxEffect* makeEffect(acfUInt32 variant) {
        void* object = nullptr;
        if (getClassFactory(nullptr, component(variant).classId, IID_IACFClassFactory, &object) != ACF_OK)
            return nullptr;
        auto* factory = static_cast<IACFClassFactory*>(object);
        void* effect = nullptr;
        factory->CreateInstance(nullptr, IID_IAaxEffect, &effect);
        factory->Release();
        return static_cast<IAaxEffect*>(effect);
    }

    test::ScopedDataHome home;
    void* handle = nullptr;
    ACFRegisterPluginProc registerPlugin = nullptr;
    ACFRegisterComponentProc registerComponent = nullptr;
    ACFGetClassFactoryProc getClassFactory = nullptr;
    ACFCanUnloadNowProc canUnloadNow = nullptr;
    ACFStartupProc startup = nullptr;
    ACFShutdownProc shutdown = nullptr;
    ACFGetSDKVersionProc getSdkVersion = nullptr;
};

TEST(AaxDeliverableTest, TheEntryFunctionsRegisterThePluginInTheHostsOrder) {
    AaxModule aax;
    ASSERT_TRUE(aax.ok()) << dlerror();
    acfUInt64 version = 0;
    EXPECT_EQ(aax.getSdkVersion(nullptr), ACF_E_POINTER);
    ASSERT_EQ(aax.getSdkVersion(&version), ACF_OK);
    EXPECT_EQ(version, 0x0001000000000000u);

    IAaxPluginDefinition* definition = nullptr;
    EXPECT_EQ(aax.registerPlugin(nullptr, &definition), ACF_E_UNEXPECTED) << "before ACFStartup";
    EXPECT_EQ(aax.shutdown(nullptr), ACF_E_UNEXPECTED);
    EXPECT_EQ(aax.canUnloadNow(nullptr), ACF_OK);
    ASSERT_EQ(aax.startup(nullptr), ACF_OK);
    EXPECT_EQ(aax.canUnloadNow(nullptr), ACF_FALSE);
    EXPECT_EQ(aax.registerPlugin(nullptr, nullptr), ACF_E_POINTER);
    ASSERT_EQ(aax.registerPlugin(nullptr, &definition), ACF_OK);

    AaxPluginInfo plugin{};
    ASSERT_EQ(definition->GetInfo(&plugin), ACF_OK);
    definition->Release();
    EXPECT_STREQ(plugin.manufacturerName, "Marrowfeld");
    EXPECT_STREQ(plugin.productName, "Skinthunder");
    EXPECT_STREQ(plugin.category, "Instrument");
    EXPECT_EQ(plugin.manufacturerId, 0x4D525746u);
    EXPECT_EQ(plugin.productId, 0x534B4E54u);
    EXPECT_EQ(plugin.version, 1);
    EXPECT_EQ(plugin.componentCount, 2u);
    EXPECT_EQ(plugin.hasPageTable, 0);
    EXPECT_EQ(std::memcmp(plugin.vst3ClassId, kProcessorClassBytes, 16), 0);

    const struct {
        const char* effectId;
        uint32_t nativeId;
        uint32_t audioSuiteId;
        int32_t channels;
    } expected[] = {{"com.marrowfeld.skinthunder.mono", 0x534B4E31u, 0x534B4131u, 1},
                    {"com.marrowfeld.skinthunder.stereo", 0x534B4E32u, 0x534B4132u, 2}};
    for (acfUInt32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        IAaxComponentDefinition* component = nullptr;
        ASSERT_EQ(aax.registerComponent(nullptr, i, &component), ACF_OK);
        AaxComponentInfo info{};
        ASSERT_EQ(component->GetInfo(&info), ACF_OK);
        EXPECT_STREQ(info.effectId, expected[i].effectId);
        EXPECT_STREQ(info.name, "Skinthunder");
        EXPECT_EQ(info.nativeId, expected[i].nativeId);
        EXPECT_EQ(info.audioSuiteId, expected[i].audioSuiteId);
        EXPECT_EQ(info.outputChannels, expected[i].channels);
        EXPECT_EQ(info.inputChannels, 0);
        EXPECT_EQ(info.sideChainInputChannels, 0);
        EXPECT_EQ(info.latency, 0);
        EXPECT_EQ(info.meterCount, 0u);
        ASSERT_EQ(info.midiInputCount, 1u);
        ASSERT_EQ(info.midiOutputCount, 1u);
        AaxMidiPortInfo port{};
        ASSERT_EQ(component->GetMidiInput(0, &port), ACF_OK);
        EXPECT_STREQ(port.name, "Skinthunder MIDI In");
        EXPECT_EQ(port.channelMask, 0xFFFFu);
        ASSERT_EQ(component->GetMidiOutput(0, &port), ACF_OK);
        EXPECT_STREQ(port.name, "Skinthunder MIDI Out");
        ASSERT_EQ(info.auxOutputCount, 15u);
        for (acfUInt32 k = 0; k < 15; ++k) {
            AaxAuxOutputInfo aux{};
            ASSERT_EQ(component->GetAuxOutput(k, &aux), ACF_OK);
            EXPECT_EQ(std::string(aux.name), "Out " + std::to_string(k + 2));
            EXPECT_EQ(aux.channels, expected[i].channels);
        }
        component->Release();
    }
    IAaxComponentDefinition* none = nullptr;
    EXPECT_EQ(aax.registerComponent(nullptr, 2, &none), ACF_E_INVALIDARG);
    EXPECT_NE(aax.component(0).classId, aax.component(1).classId);

    acfCLSID wrong = aax.component(0).classId;
    wrong.data1 ^= 1;
    void* factory = nullptr;
    EXPECT_EQ(aax.getClassFactory(nullptr, wrong, IID_IACFClassFactory, &factory), ACF_CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(aax.canUnloadNow(nullptr), ACF_FALSE);
    EXPECT_EQ(aax.shutdown(nullptr), ACF_OK);
    EXPECT_EQ(aax.canUnloadNow(nullptr), ACF_OK);
}

// Each variant's effect is the processor and controller of the VST3 factory: it plays a note on
// its main output, keeps the controller's value cache (a value within 0.000001 of the last one,
// 0.0 at first, is refused) and keeps its state as the processor's chunk.
TEST(AaxDeliverableTest, EffectsPlayThroughTheProcessorAndKeepTheControllersValueCache) {
    AaxModule aax;
    ASSERT_TRUE(aax.ok()) << dlerror();
    ASSERT_EQ(aax.startup(nullptr), ACF_OK);
    for (acfUInt32 variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        const int channelsPerOutput = static_cast<int>(variant) + 1;
        IAaxEffect* effect = aax.makeEffect(variant);
        ASSERT_NE(effect, nullptr);

        acfUInt32 count = 0;
        ASSERT_EQ(effect->GetParameterCount(&count), ACF_OK);
        EXPECT_EQ(count, 1157u);
        acfUInt32 id = 99;
        ASSERT_EQ(effect->GetParameterId(0, &id), ACF_OK);
        EXPECT_EQ(id, 0u) << "Volume 1";
        EXPECT_EQ(effect->GetParameterId(1157, &id), ACF_E_INVALIDARG);

        double value = -1.0;
        EXPECT_EQ(effect->SetParameterNormalized(0, 0.0), ACF_FALSE) << "the cache starts at 0.0";
        ASSERT_EQ(effect->GetParameterNormalized(0, &value), ACF_OK);
        EXPECT_EQ(value, 1.0) << "the default stands";
        EXPECT_EQ(effect->SetParameterNormalized(0, 0.5), ACF_OK);
        EXPECT_EQ(effect->SetParameterNormalized(0, 0.5000001), ACF_FALSE);
        effect->GetParameterNormalized(0, &value);
        EXPECT_EQ(value, 0.5);
        EXPECT_EQ(effect->SetParameterNormalized(0, 1.0), ACF_OK);
        EXPECT_EQ(effect->SetParameterNormalized(183, 0.5), ACF_E_INVALIDARG) << "no parameter has id 183";
        EXPECT_EQ(effect->SetParameterNormalized(1, std::nan("")), ACF_E_INVALIDARG);

        // A note on strip 1 (note 36) sounds on the main output from its frame.
        const int channels = 16 * channelsPerOutput;
        std::vector<std::vector<float>> buffers(static_cast<size_t>(channels), std::vector<float>(512, 7.0f));
        std::vector<float*> outputs;
        for (auto& b : buffers)
            outputs.push_back(b.data());
        ASSERT_EQ(effect->Prepare(44100.0, 256), ACF_OK);
        EXPECT_EQ(effect->Render(outputs.data(), channels - 1, 256), ACF_E_INVALIDARG);
        ASSERT_EQ(effect->AddMidi(40, 0x90, 36, 127), ACF_OK);
        EXPECT_EQ(effect->AddMidi(0, 0x90, 200, 127), ACF_E_INVALIDARG);
        ASSERT_EQ(effect->Render(outputs.data(), channels, 512), ACF_OK);
        for (int c = 0; c < channelsPerOutput; ++c) {
            int first = -1;
            for (int k = 0; k < 512 && first < 0; ++k)
                if (buffers[static_cast<size_t>(c)][static_cast<size_t>(k)] != 0.0f)
                    first = k;
            EXPECT_GE(first, 40) << "channel " << c;
            EXPECT_LE(first, 44) << "channel " << c;
        }
        for (int c = channelsPerOutput; c < channels; ++c)
            for (int k = 0; k < 512; ++k)
                ASSERT_EQ(buffers[static_cast<size_t>(c)][static_cast<size_t>(k)], 0.0f) << "output " << c;

        acfUInt32 size = 0;
        ASSERT_EQ(effect->GetChunkSize(&size), ACF_OK);
        EXPECT_GT(size, 9472u);
        std::vector<uint8_t> chunk(size);
        acfUInt32 written = 0;
        EXPECT_EQ(effect->GetChunk(chunk.data(), 16, &written), ACF_E_INVALIDARG);
        ASSERT_EQ(effect->GetChunk(chunk.data(), size, &written), ACF_OK);
        EXPECT_EQ(written, size);
        EXPECT_EQ(effect->SetChunk(chunk.data(), size), ACF_OK);
        const uint8_t garbage[64] = {1, 2, 3};
        EXPECT_EQ(effect->SetChunk(garbage, sizeof garbage), ACF_FALSE);
        EXPECT_EQ(effect->Idle(), ACF_OK);

        EXPECT_EQ(aax.canUnloadNow(nullptr), ACF_FALSE);
        effect->Release();
    }
    EXPECT_EQ(aax.shutdown(nullptr), ACF_OK);
    EXPECT_EQ(aax.canUnloadNow(nullptr), ACF_OK);
}

// A host that prepares for 131072 frames, twice the largest block the processor takes, gets an
// effect that plays: the block is rendered in pieces, and a note past the first 65536 frames
// sounds from its frame on the main output.
TEST(AaxDeliverableTest, AHostsBlocksLargerThanTheProcessorTakesArePlayedInPieces) {
    constexpr int kFrames = 131072;
    AaxModule aax;
    ASSERT_TRUE(aax.ok()) << dlerror();
    ASSERT_EQ(aax.startup(nullptr), ACF_OK);
    IAaxEffect* effect = aax.makeEffect(1);  // stereo
    ASSERT_NE(effect, nullptr);
    constexpr int channels = 32;
    std::vector<std::vector<float>> buffers(channels, std::vector<float>(kFrames, 7.0f));
    std::vector<float*> outputs;
    for (auto& b : buffers)
        outputs.push_back(b.data());
    ASSERT_EQ(effect->Prepare(44100.0, kFrames), ACF_OK);
    ASSERT_EQ(effect->AddMidi(70000, 0x90, 36, 127), ACF_OK);
    ASSERT_EQ(effect->Render(outputs.data(), channels, kFrames), ACF_OK);
    for (int c = 0; c < 2; ++c) {
        const std::vector<float>& out = buffers[static_cast<size_t>(c)];
        const auto first = std::find_if(out.begin(), out.end(), [](float x) { return x != 0.0f; }) - out.begin();
        EXPECT_GE(first, 70000) << "channel " << c;
        EXPECT_LE(first, 70004) << "channel " << c;
    }
    effect->Release();
    EXPECT_EQ(aax.shutdown(nullptr), ACF_OK);
}

// The stereo effect as the click scene drives it: "RANDOM!" is parameter id 191.
class AaxClickHost final : public test::ClickHost {
public:
    ~AaxClickHost() override {
        if (effect)
            effect->Release();
        if (started)
            aax.shutdown(nullptr);
    }
    std::string settingsFolder() const override { return aax.home.settingsFolder(); }
    bool start(std::string& error) override {
        if (!aax.ok() || aax.startup(nullptr) != ACF_OK) {
            error = "the module's functions";
            return false;
        }
        started = true;
        effect = aax.makeEffect(1);
        if (!effect || effect->Prepare(44100.0, 256) != ACF_OK) {
            error = "no effect";
            return false;
        }
        for (auto& b : buffers)
            b.assign(256, 0.0f);
        for (size_t c = 0; c < buffers.size(); ++c)
            outputs[c] = buffers[c].data();
        return true;
    }
    // The controller's value cache refuses a value equal to the last one: a host sees that too.
    void setRandom(double value) override { effect->SetParameterNormalized(191, value); }
    void block() override { EXPECT_EQ(effect->Render(outputs.data(), 32, 256), ACF_OK); }
    void idle() override { effect->Idle(); }
    std::vector<uint8_t> save() override {
        acfUInt32 size = 0;
        if (effect->GetChunkSize(&size) != ACF_OK)
            return {};
        std::vector<uint8_t> chunk(size);
        acfUInt32 written = 0;
        if (effect->GetChunk(chunk.data(), size, &written) != ACF_OK)
            return {};
        chunk.resize(written);
        return chunk;
    }

private:
    AaxModule aax;
    bool started = false;
    IAaxEffect* effect = nullptr;
    std::array<std::vector<float>, 32> buffers;
    std::array<float*, 32> outputs{};
};

TEST(AaxDeliverableTest, EveryRandomKitClickMakesOneKitWhereverTheHostSavesTheChunk) {
    test::expectEveryRandomKitClickToMakeOneKit([] { return std::make_unique<AaxClickHost>(); });
}

// Through each module's VST3 factory: the AAX module's controller refuses a first 0.0 (its value
// cache starts there), the VST3 module's takes it.
TEST(AaxDeliverableTest, OnlyTheAaxModulesControllerHasTheValueCache) {
    using namespace Steinberg;
    const struct {
        const char* binary;
        tresult answer;
    } cases[] = {{SKINTHUNDER_VST3_BINARY, kResultOk}, {SKINTHUNDER_AAX_BINARY, kResultFalse}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binary);
        test::ScopedDataHome home;
        vst3host::HostContext context;
        std::string error;
        auto module = vst3host::Module::load(c.binary, error, context.unknown());
        ASSERT_TRUE(module) << error;
        const vst3host::ClassInfo* controllerClass = module->findClass(kVstComponentControllerClass);
        ASSERT_NE(controllerClass, nullptr);
        EXPECT_EQ(controllerClass->name, "SkinthunderController");
        IPtr<Vst::IEditController> controller =
            module->createInstance<Vst::IEditController>(controllerClass->cid.data());
        ASSERT_TRUE(controller);
        ASSERT_EQ(controller->initialize(context.unknown()), kResultOk);
        EXPECT_EQ(controller->setParamNormalized(0, 0.0), c.answer);
        EXPECT_EQ(controller->getParamNormalized(0), c.answer == kResultOk ? 0.0 : 1.0);
        controller->terminate();
    }
}

}  // namespace
}  // namespace skinthunder::entrytest
