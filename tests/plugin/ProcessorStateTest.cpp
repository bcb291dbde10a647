// The processor's state with the host: the engine chunk out and back in, streams the host
// left mid-way, streams that are short, corrupt or cannot seek, and the "syncparam" that
// brings the controller in line after every accepted state.

#include "tests/plugin/PluginTestHost.h"

#include "base/source/fobject.h"
#include "pluginterfaces/base/ibstream.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"
#include "tests/support/SoundFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;

void putParameter(std::vector<char>& state, int32_t id, double value) {
    std::memcpy(state.data() + 16 + 8 * static_cast<size_t>(id), &value, 8);
}

// A memory stream whose seeks can be made to fail.
class SeeklessStream final : public IBStream {
public:
    explicit SeeklessStream(const std::vector<char>& data) : bytes(data) {}

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        const int32 n = std::min<int32>(numBytes, static_cast<int32>(bytes.size()) - position);
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(std::max(0, n)));
        position += std::max(0, n);
        if (numBytesRead)
            *numBytesRead = std::max(0, n);
        return kResultOk;
    }
    tresult PLUGIN_API write(void*, int32, int32*) override { return kResultFalse; }
    tresult PLUGIN_API seek(int64, int32, int64*) override { return kResultFalse; }
    tresult PLUGIN_API tell(int64* pos) override {
        if (pos)
            *pos = position;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<char> bytes;
    int32 position = 0;
};

tresult setStateFrom(PluginHost& host, const std::vector<char>& bytes, int64 position = 0) {
    MemoryStream stream;
    int32 written = 0;
    stream.write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    stream.seek(position, IBStream::kIBSeekSet, nullptr);
    return host.instance->component()->setState(&stream);
}

TEST(ProcessorStateTest, StateRoundTripsAndIsReadFromByteZeroWhereverTheStreamStands) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    std::vector<char> state = host.state();
    ASSERT_GT(state.size(), 16u + 8u * 1184u);
    EXPECT_EQ(PluginHost::parameterInState(state, 0), 1.0);

    putParameter(state, 0, 0.25);   // volume 1
    putParameter(state, 16, 0.75);  // pitch 1
    for (int64 position : {int64(0), int64(100), static_cast<int64>(state.size())}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(setStateFrom(host, state, position), kResultOk);
        EXPECT_EQ(host.state(), state);
    }
    EXPECT_EQ(host.instance->component()->getState(nullptr), kResultFalse);
    EXPECT_EQ(host.instance->component()->setState(nullptr), kResultFalse);
}

TEST(ProcessorStateTest, ShortTruncatedCorruptOrUnseekableStreamsChangeNothing) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare()) << host.error;
    const std::vector<char> original = host.state();
    std::vector<char> changed = original;
    putParameter(changed, 0, 0.125);

    struct Case {
        const char* name;
        std::vector<char> bytes;
    };
    std::vector<char> badVersion = changed;
    std::memset(badVersion.data(), 0, 8);
    std::vector<char> badCount = changed;
    const int64_t tooMany = 1185;
    std::memcpy(badCount.data() + 8, &tooMany, 8);
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {'\x07'}},
        {"header only", std::vector<char>(changed.begin(), changed.begin() + 16)},
        {"cut in the parameters", std::vector<char>(changed.begin(), changed.begin() + 4000)},
        {"cut one byte short", std::vector<char>(changed.begin(), changed.end() - 1)},
        {"version 0", badVersion},
        {"more parameters than exist", badCount},
        {"garbage", std::vector<char>(5000, '\x5a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(setStateFrom(host, c.bytes), kResultFalse);
        EXPECT_EQ(host.state(), original);
    }
    SeeklessStream seekless(changed);
    EXPECT_EQ(host.instance->component()->setState(&seekless), kResultFalse);
    EXPECT_EQ(host.state(), original);

    host.spy.clear();
    host.process(256);
    host.tick();
    EXPECT_EQ(host.spy.count(command::kSyncParam), 0u) << "nothing was restored";
}

// After a host state, a preset from the editor and the start-up of the engine, the
// controller learns every parameter value through "syncparam" on the next tick.
TEST(ProcessorStateTest, EveryAcceptedStateIsFollowedBySyncParamToTheController) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    FUnknownPtr<Vst::IEditController> controller(host.instance->controller());

    std::vector<char> state = host.state();
    putParameter(state, 0, 0.25);
    putParameter(state, 191, 1.0);  // RANDOM! never comes back from a state
    host.spy.clear();
    ASSERT_EQ(setStateFrom(host, state), kResultOk);
    host.tick();
    ASSERT_EQ(host.spy.count(command::kSyncParam), 1u);
    const std::vector<uint8_t>& values = host.spy.last(command::kSyncParam)->bytes;
    double volume = 0.0;
    std::memcpy(&volume, values.data(), 8);
    EXPECT_EQ(volume, 0.25);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(0), 0.25) << "the controller followed";
    host.spy.clear();
    host.tick();
    EXPECT_EQ(host.spy.count(command::kSyncParam), 0u) << "once per restore";

    // The editor's preset load: the same chunk as a message.
    putParameter(state, 0, 0.5);
    ASSERT_EQ(host.sendBinary(command::kLoadPreset, state.data(), state.size()), kResultOk);
    EXPECT_EQ(host.sendBinary(command::kLoadPreset, state.data(), 100), kResultFalse);
    EXPECT_EQ(host.sendBinary(command::kLoadPreset, nullptr, 0), kResultFalse);
    host.tick();
    ASSERT_EQ(host.spy.count(command::kSyncParam), 1u);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(0), 0.5);
}

// The start-up preset of the settings folder is an accepted state as well.
TEST(ProcessorStateTest, StartupPresetReachesTheControllerWithTheFirstTick) {
    // A preset file written the way the editor writes one, from a processor whose
    // volume 1 is at 0.375.
    std::vector<char> presetFile;
    {
        PluginHost source;
        ASSERT_TRUE(source.ok()) << source.error;
        std::vector<char> state = source.state();
        putParameter(state, 0, 0.375);
        ASSERT_EQ(setStateFrom(source, state), kResultOk);
        MemoryStream stream;
        ASSERT_TRUE(Vst::PresetFile::savePreset(&stream, FUID::fromTUID(source.module->classes()[0].cid.data()),
                                                source.instance->component()));
        int64 size = 0;
        stream.tell(&size);
        presetFile.assign(stream.getData(), stream.getData() + size);
    }
    PluginHost host([&](const test::ScopedDataHome& home) {
        const std::string folder = home.settingsFolder() + "/Presets/Default";
        ASSERT_TRUE(std::filesystem::create_directories(folder));
        ASSERT_TRUE(
            test::writeBytes(folder + "/userpreset.vstpreset", std::string(presetFile.begin(), presetFile.end())));
    });
    ASSERT_TRUE(host.ok()) << host.error;
    EXPECT_EQ(PluginHost::parameterInState(host.state(), 0), 0.375);
    host.tick();
    ASSERT_EQ(host.spy.count(command::kSyncParam), 1u);
    EXPECT_EQ(host.spy.last(command::kSyncParam)->bytes.size(), 9472u);
    FUnknownPtr<Vst::IEditController> controller(host.instance->controller());
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(0), 0.375);
}

// A state accepted while the component is active is the state from then on: getState
// shows it at once, the controller learns it with the next tick whether or not a block
// comes, and an older state never comes back over a newer one.
TEST(ProcessorStateTest, StateWhileActiveIsVisibleAtOnceAndTheNewestWins) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 128)) << host.error;
    host.tick();
    const std::vector<char> original = host.state();

    struct Case {
        const char* name;
        std::function<tresult(const std::vector<char>&)> restore;
    };
    const Case routes[] = {
        {"host state", [&](const std::vector<char>& bytes) { return setStateFrom(host, bytes); }},
        {"preset from the editor",
         [&](const std::vector<char>& bytes) {
             return host.sendBinary(command::kLoadPreset, bytes.data(), bytes.size());
         }},
    };
    double master = 0.3;
    for (const Case& route : routes) {
        SCOPED_TRACE(route.name);
        std::vector<char> state = original;
        putParameter(state, 176, master);
        host.spy.clear();
        ASSERT_EQ(route.restore(state), kResultOk);
        EXPECT_EQ(PluginHost::parameterInState(host.state(), 176), master) << "before any block";
        host.tick();
        ASSERT_EQ(host.spy.count(command::kSyncParam), 1u) << "no block needed";
        double synced = 0.0;
        std::memcpy(&synced, host.spy.last(command::kSyncParam)->bytes.data() + 8 * 176, 8);
        EXPECT_EQ(synced, master);
        master += 0.2;
    }

    // setState (A) while active, deactivation, setState (B), activation: B plays.
    std::vector<char> older = original;
    putParameter(older, 0, 0.25);
    std::vector<char> newer = original;
    putParameter(newer, 0, 0.75);
    ASSERT_EQ(setStateFrom(host, older), kResultOk);
    host.instance->unprepare();
    ASSERT_EQ(setStateFrom(host, newer), kResultOk);
    ASSERT_TRUE(host.prepare(44100.0, 128)) << host.error;
    ASSERT_TRUE(host.process(128));
    ASSERT_TRUE(host.process(128));
    EXPECT_EQ(PluginHost::parameterInState(host.state(), 0), 0.75);

    // Two states before one block: the later one.
    putParameter(older, 0, 0.125);
    ASSERT_EQ(setStateFrom(host, older), kResultOk);
    ASSERT_EQ(setStateFrom(host, newer), kResultOk);
    ASSERT_TRUE(host.process(128));
    EXPECT_EQ(PluginHost::parameterInState(host.state(), 0), 0.75);
}

// Values in a state are normalised: outside 0..1 they count as the nearest end, and a
// state with a value that is not a number is refused with nothing changed.
TEST(ProcessorStateTest, OutOfRangeValuesAreClampedAndNonFiniteOnesRefuseTheState) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    const std::vector<char> original = host.state();
    for (double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        std::vector<char> state = original;
        putParameter(state, 32, 0.1);
        putParameter(state, 0, bad);
        EXPECT_EQ(setStateFrom(host, state), kResultFalse) << bad;
        EXPECT_EQ(host.state(), original) << bad;
    }

    std::vector<char> loud = original;
    putParameter(loud, 0, 3.5e38);   // volume 1
    putParameter(loud, 32, -7.0);    // pan 1
    putParameter(loud, 176, 1e300);  // master volume
    ASSERT_EQ(setStateFrom(host, loud), kResultOk);
    const std::vector<char> stored = host.state();
    EXPECT_EQ(PluginHost::parameterInState(stored, 0), 1.0);
    EXPECT_EQ(PluginHost::parameterInState(stored, 32), 0.0);
    EXPECT_EQ(PluginHost::parameterInState(stored, 176), 1.0);

    // The strip plays numbers, and so it does after the original state comes back.
    host.instance->inputEvents().addNoteOn(0, 36, 1.0f);
    for (int round = 0; round < 2; ++round) {
        for (int b = 0; b < 8; ++b) {
            ASSERT_TRUE(host.process(256));
            for (int32_t c = 0; c < 2; ++c) {
                const float* samples = host.instance->outputChannel(0, c);
                for (int32_t k = 0; k < 256; ++k)
                    ASSERT_TRUE(std::isfinite(samples[k])) << round << " " << b << " " << k;
            }
        }
        ASSERT_EQ(setStateFrom(host, original), kResultOk);
        host.instance->inputEvents().addNoteOn(0, 36, 1.0f);
    }
}

}  // namespace
}  // namespace skinthunder::plugintest
