// The AAX deliverable through its own exported functions, as an AAX host would reach it. No AAX
// host runs on Linux: this test plays the host's part against our AAX layer's contracts.
// Also: its controller keeps the AAX value cache, the VST3 deliverable's does not; a RANDOM!
// click makes one random kit wherever the host saves the chunk.

#include "platform/aax/AaxEntryPoints.h"
#include "tests/support/RandomKitClicks.h"
#include "tests/support/StepPatternChunks.h"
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

// Every output of the stereo variant over `frames` frames, rendered as a host does: prepared
// for `prepared` frames, then host blocks of `block` frames (the last one what is left), note 36
// at each frame of `notes`, handed with the block that holds it. The host's buffers hold 7.0
// before each block, so a frame the effect leaves unwritten shows.
std::vector<std::vector<float>> renderStereo(AaxModule& aax, int prepared, int block, int frames,
                                             const std::vector<int>& notes) {
    constexpr int kChannels = 32;
    std::vector<std::vector<float>> buffers(kChannels, std::vector<float>(static_cast<size_t>(frames), 7.0f));
    IAaxEffect* effect = aax.makeEffect(1);  // stereo
    EXPECT_NE(effect, nullptr);
    if (!effect)
        return buffers;
    EXPECT_EQ(effect->Prepare(44100.0, prepared), ACF_OK);
    std::vector<float*> outputs(kChannels);
    for (int offset = 0; offset < frames; offset += block) {
        const int n = std::min(block, frames - offset);
        for (int note : notes) {
            if (note >= offset && note < offset + n) {
                EXPECT_EQ(effect->AddMidi(note - offset, 0x90, 36, 127), ACF_OK);
            }
        }
        for (int c = 0; c < kChannels; ++c)
            outputs[static_cast<size_t>(c)] = buffers[static_cast<size_t>(c)].data() + offset;
        EXPECT_EQ(effect->Render(outputs.data(), kChannels, n), ACF_OK);
    }
    effect->Release();
    return buffers;
}

// The first frame from `from` on whose sample is not 0; -1 for silence.
int firstSoundFrom(const std::vector<float>& channel, int from) {
    const auto found = std::find_if(channel.begin() + from, channel.end(), [](float x) { return x != 0.0f; });
    return found == channel.end() ? -1 : static_cast<int>(found - channel.begin());
}

// A host that prepares for more frames than the processor takes (65536) gets an effect that
// renders each host block in pieces of the size the processor took, the last piece whatever is
// left. Note 36 at frame 1000 and again late in the host's block, in the last piece: the late
// hit sounds at its own frame (as far after it as the early hit after frame 1000; the kick has
// ended long before), and every output holds exactly what a host of 512-frame blocks gets.
TEST(AaxDeliverableTest, AHostsBlocksLargerThanTheProcessorTakesArePlayedInPieces) {
    const struct {
        const char* what;
        int prepared;
        int block;  // the host's block, and the frames rendered
        int lateNote;
    } cases[] = {
        {"pieces of 65536 and 65536", 131072, 131072, 70000},
        {"pieces of 65536 and a short last one of 34464", 131072, 100000, 90000},
        // 200000 and 100000 are refused: the processor takes 50000.
        {"pieces of 50000, 50000 and a short last one of 20000", 200000, 120000, 110000},
    };
    AaxModule aax;
    ASSERT_TRUE(aax.ok()) << dlerror();
    ASSERT_EQ(aax.startup(nullptr), ACF_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> notes{1000, c.lateNote};
        const std::vector<std::vector<float>> pieces = renderStereo(aax, c.prepared, c.block, c.block, notes);
        const std::vector<std::vector<float>> plain = renderStereo(aax, 512, 512, c.block, notes);
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side == 0 ? "left" : "right");
            const std::vector<float>& out = pieces[static_cast<size_t>(side)];
            const int early = firstSoundFrom(out, 0);
            ASSERT_GE(early, 1000) << "nothing before the first hit";
            ASSERT_LT(early, 1010);
            ASSERT_EQ(firstSoundFrom(out, 60000), c.lateNote + (early - 1000))
                << "the late hit sounds at its frame, in the last piece";
        }
        for (size_t channel = 0; channel < pieces.size(); ++channel)
            EXPECT_EQ(pieces[channel], plain[channel]) << "output " << channel + 1;
    }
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

// ---- step patterns and the host's transport ---------------------------------------------------

constexpr int kStereo = 1;             // the stereo variant: 16 outputs of two channels
constexpr acfUInt32 kOutIndexTwo = 113;  // strip 2's output bus: round(15 x value)
const test::PaintedPattern kStripOne{0, 16, {0, 4, 8, 12}};
const test::PaintedPattern kStripTwo{1, 32, {2, 19}};
constexpr int kStripTwoBus = 3;

std::vector<uint8_t> chunkOf(IAaxEffect* effect) {
    acfUInt32 size = 0;
    EXPECT_EQ(effect->GetChunkSize(&size), ACF_OK);
    std::vector<uint8_t> bytes(size);
    EXPECT_EQ(effect->GetChunk(bytes.data(), size, &size), ACF_OK);
    bytes.resize(size);
    return bytes;
}

// Strip 2 routed to bus 4: the value reaches the processor with the next block.
void routeStripTwo(IAaxEffect* effect) {
    ASSERT_EQ(effect->SetParameterNormalized(kOutIndexTwo, kStripTwoBus / 15.0), ACF_OK);
    std::vector<std::vector<float>> buffers(32, std::vector<float>(256));
    std::vector<float*> outputs;
    for (auto& b : buffers)
        outputs.push_back(b.data());
    ASSERT_EQ(effect->Prepare(44100.0, 256), ACF_OK);
    ASSERT_EQ(effect->Render(outputs.data(), 32, 256), ACF_OK);
}

ACFRESULT setChunk(IAaxEffect* effect, const std::vector<uint8_t>& bytes) {
    return effect->SetChunk(bytes.data(), static_cast<acfUInt32>(bytes.size()));
}

// What the host's transport does over a render: none at all, or playing (or not) at `tempo`
// from `startBeat`.
struct TransportPlan {
    bool given = true;
    bool playing = true;
    double tempo = 120.0;
    double startBeat = 0.0;

    double samplesPerBeat() const { return 44100.0 * 60.0 / tempo; }
    // The blocks of 256 frames of `bars` bars, up to the block of the next step past them.
    int blocks(int bars) const { return static_cast<int>((bars * 4.0 * samplesPerBeat() - 1.0) / 256.0); }
    AaxTransportInfo at(int64_t frame) const {
        AaxTransportInfo info{};
        info.tempo = tempo;
        info.songPositionQuarters = startBeat + static_cast<double>(frame) / samplesPerBeat();
        info.barStartQuarters = std::floor(info.songPositionQuarters / 4.0) * 4.0;
        info.songPositionSamples = static_cast<acfSInt64>(std::llround(startBeat * samplesPerBeat())) + frame;
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        info.playing = playing ? 1 : 0;
        return info;
    }
};

// Renders `blocks` blocks of 256 frames of a stereo effect prepared for them, the transport of
// each block given before it as the plan says; the left channel of each bus asked for.
std::vector<std::vector<float>> renderWith(IAaxEffect* effect, const TransportPlan& plan, int blocks,
                                           const std::vector<int>& buses) {
    std::vector<std::vector<float>> buffers(32, std::vector<float>(256));
    std::vector<float*> outputs;
    for (auto& b : buffers)
        outputs.push_back(b.data());
    std::vector<std::vector<float>> heard(buses.size());
    for (int block = 0; block < blocks; ++block) {
        if (plan.given) {
            const AaxTransportInfo info = plan.at(int64_t{block} * 256);
            EXPECT_EQ(effect->SetTransport(&info), ACF_OK);
        }
        EXPECT_EQ(effect->Render(outputs.data(), 32, 256), ACF_OK);
        for (size_t i = 0; i < buses.size(); ++i) {
            const std::vector<float>& left = buffers[2 * static_cast<size_t>(buses[i])];
            heard[i].insert(heard[i].end(), left.begin(), left.end());
        }
    }
    return heard;
}

// An effect with strip 2 routed to bus 4 takes a chunk holding both strips' patterns and hands
// them out again in its own chunk; a new effect given that chunk plays them on the grid while
// the host's transport plays.
TEST(AaxDeliverableTest, PatternsInTheChunkComeBackInANewEffectAndPlayOnTheGrid) {
    AaxModule aax;
    ASSERT_TRUE(aax.ok()) << dlerror();
    ASSERT_EQ(aax.startup(nullptr), ACF_OK);
    IAaxEffect* first = aax.makeEffect(kStereo);
    ASSERT_NE(first, nullptr);
    routeStripTwo(first);
    ASSERT_EQ(setChunk(first, test::withPatterns(chunkOf(first), {kStripOne, kStripTwo})), ACF_OK);
    const std::vector<uint8_t> saved = chunkOf(first);
    first->Release();
    for (const test::PaintedPattern& p : {kStripOne, kStripTwo}) {
        const test::PaintedPattern stored = test::storedPattern(saved, p.strip);
        EXPECT_EQ(stored.stepCount, p.stepCount) << "the effect hands out the patterns it took";
        EXPECT_EQ(stored.steps, p.steps) << p.strip;
    }

    IAaxEffect* second = aax.makeEffect(kStereo);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->Prepare(44100.0, 256), ACF_OK);
    ASSERT_EQ(setChunk(second, saved), ACF_OK);
    const TransportPlan plan;
    const auto heard = renderWith(second, plan, plan.blocks(2), {0, kStripTwoBus});
    EXPECT_TRUE(test::onGrid(test::onsets(heard[0]), test::stepFrames(kStripOne, 2, plan.samplesPerBeat())))
        << "strip 1 on bus 1";
    EXPECT_TRUE(test::onGrid(test::onsets(heard[1]), test::stepFrames(kStripTwo, 2, plan.samplesPerBeat())))
        << "strip 2 on bus 4";
    second->Release();
    EXPECT_EQ(aax.shutdown(nullptr), ACF_OK);
}

// A chunk from before the patterns were kept (version 7) is taken, strip 2's routing with it,
// and the effect's own patterns go on playing.
TEST(AaxDeliverableTest, AnOlderChunkLeavesTheEffectsPatternsAsTheyAre) {
    AaxModule aax;
    ASSERT_TRUE(aax.ok()) << dlerror();
    ASSERT_EQ(aax.startup(nullptr), ACF_OK);
    IAaxEffect* source = aax.makeEffect(kStereo);
    ASSERT_NE(source, nullptr);
    routeStripTwo(source);
    const std::vector<uint8_t> old = test::asVersion7(test::withPatterns(chunkOf(source), {kStripOne, kStripTwo}));
    source->Release();

    IAaxEffect* keeper = aax.makeEffect(kStereo);
    ASSERT_NE(keeper, nullptr);
    ASSERT_EQ(keeper->Prepare(44100.0, 256), ACF_OK);
    const test::PaintedPattern own{1, 8, {1, 6}};
    ASSERT_EQ(setChunk(keeper, test::withPatterns(chunkOf(keeper), {own})), ACF_OK);
    ASSERT_EQ(setChunk(keeper, old), ACF_OK);
    double bus = 0.0;
    ASSERT_EQ(keeper->GetParameterNormalized(kOutIndexTwo, &bus), ACF_OK);
    EXPECT_EQ(bus, kStripTwoBus / 15.0) << "the older chunk was taken";

    const TransportPlan plan;
    const auto heard = renderWith(keeper, plan, plan.blocks(2), {0, kStripTwoBus});
    EXPECT_TRUE(test::onsets(heard[0]).empty()) << "strip 1 keeps its empty pattern";
    EXPECT_TRUE(test::onGrid(test::onsets(heard[1]), test::stepFrames(own, 2, plan.samplesPerBeat())))
        << "strip 2's own pattern, on the bus of the older chunk";
    keeper->Release();
    EXPECT_EQ(aax.shutdown(nullptr), ACF_OK);
}

// The transport the host gives before each Render reaches the step sequencers: they play while
// it plays, at its tempo, from its position. Without one (or with a stopped one) they stay still.
TEST(AaxDeliverableTest, TheHostsTransportRunsTheStepSequencers) {
    AaxModule aax;
    ASSERT_TRUE(aax.ok()) << dlerror();
    ASSERT_EQ(aax.startup(nullptr), ACF_OK);
    const struct {
        const char* what;
        TransportPlan plan;
        bool plays;
    } cases[] = {
        {"no transport", {false, true, 120.0, 0.0}, false},
        {"stopped", {true, false, 120.0, 0.0}, false},
        {"playing at 120 from the top", {true, true, 120.0, 0.0}, true},
        {"playing at 90 from the top", {true, true, 90.0, 0.0}, true},
        {"playing at 120 from beat 2", {true, true, 120.0, 2.0}, true},
    };
    const test::PaintedPattern offTheBeat{0, 16, {0, 6}};  // beats 0 and 1.5: its grid shows tempo and position
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IAaxEffect* effect = aax.makeEffect(kStereo);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->SetTransport(nullptr), ACF_E_POINTER);
        ASSERT_EQ(effect->Prepare(44100.0, 256), ACF_OK);
        ASSERT_EQ(setChunk(effect, test::withPatterns(chunkOf(effect), {offTheBeat})), ACF_OK);
        const auto heard = renderWith(effect, c.plan, c.plan.blocks(2), {0});
        const std::vector<int64_t> grid =
            c.plays ? test::stepFrames(offTheBeat, 2, c.plan.samplesPerBeat(), c.plan.startBeat)
                    : std::vector<int64_t>{};
        EXPECT_TRUE(test::onGrid(test::onsets(heard[0]), grid));
        effect->Release();
    }
    EXPECT_EQ(aax.shutdown(nullptr), ACF_OK);
}

}  // namespace
}  // namespace skinthunder::entrytest
