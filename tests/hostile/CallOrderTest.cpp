// The call orders around a restored state: states from the host and presets from the editor
// while the component is active or not, processing or not, between blocks that automate the
// same parameter, with activations, deactivations and timer ticks in any order. A model
// keeps the value the newest accepted state or automation gave; the plug-in's state must
// show that value after every step. Then the same with an audio thread beside the main
// thread, as hosts run them (the part the thread sanitizer build checks).

#include "tests/hostile/HostileSupport.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace skinthunder::hostile {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using plugintest::DirectBlock;
using plugintest::PluginHost;

constexpr int32 kVolume1 = 0;    // the parameter the model follows
constexpr int32 kTune = 177;     // acts on the voices, which belong to the audio thread
constexpr int32 kFxType1 = 338;  // strip 1's first effect slot: resets belong to the audio thread

std::vector<char> withValues(std::vector<char> state, const std::vector<std::pair<int32, double>>& values) {
    for (const auto& [id, value] : values)
        std::memcpy(state.data() + 16 + 8 * static_cast<size_t>(id), &value, 8);
    return state;
}

tresult setStateFrom(IComponent* component, const std::vector<char>& bytes) {
    MemoryStream stream;
    int32 written = 0;
    stream.write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    return component->setState(&stream);
}

TEST(HostileCallOrder, TheNewestStateOrAutomationIsWhatTheStateShowsInAnyOrder) {
    SCOPED_TRACE("SKINTHUNDER_HOSTILE_SEED=" + std::to_string(seed()));
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    IComponent* component = host.instance->component();
    IAudioProcessor* processor = host.instance->processor();
    const std::vector<char> base = host.state();
    Random random(seed() + 3);

    // A few states that differ in the followed value, in tune and in an effect slot.
    std::vector<std::vector<char>> states;
    std::vector<double> stateVolumes;
    for (int k = 0; k < 5; ++k) {
        const double volume = 0.1 + 0.2 * k;
        states.push_back(withValues(base, {{kVolume1, volume}, {kTune, k / 4.0}, {kFxType1, (k % 4) * 3 / 11.0}}));
        stateVolumes.push_back(volume);
    }

    double expected = 1.0;
    bool active = true;
    DirectBlock block(256);
    for (int round = 0; round < rounds(1500); ++round) {
        std::string step;
        switch (random.below(8)) {
            case 0:
            case 1: {
                const size_t k = random.below(states.size());
                ASSERT_EQ(setStateFrom(component, states[k]), kResultOk);
                expected = stateVolumes[k];
                step = "host state " + std::to_string(k);
                break;
            }
            case 2: {
                const size_t k = random.below(states.size());
                ASSERT_EQ(host.sendBinary(command::kLoadPreset, states[k].data(), states[k].size()), kResultOk);
                expected = stateVolumes[k];
                step = "editor preset " + std::to_string(k);
                break;
            }
            case 3: {
                // A block, perhaps automating the followed value (applied after the block's start).
                if (random.chance(3)) {
                    const double automated = std::round(random.unit() * 100.0) / 100.0;
                    block.changes.addChange(kVolume1, 0, automated);
                    expected = automated;
                }
                block.events.addNoteOn(0, static_cast<int16>(36 + random.below(16)), 1.0f);
                ASSERT_EQ(block.run(processor, static_cast<int32>(random.between(0, 256))), kResultOk);
                step = "block";
                break;
            }
            case 4:
                active = !active;
                component->setActive(active);
                step = active ? "activate" : "deactivate";
                break;
            case 5:
                processor->setProcessing(random.chance(2));
                step = "processing switched";
                break;
            case 6:
                host.tick();
                step = "tick";
                break;
            default:
                if (random.chance(2)) {
                    ProcessSetup setup{kRealtime, kSample32, 256, random.chance(2) ? 48000.0 : 44100.0};
                    processor->setupProcessing(setup);
                }
                step = "setup";
                break;
        }
        ASSERT_EQ(PluginHost::parameterInState(host.state(), kVolume1), expected)
            << "round " << round << " after " << step;
    }
    component->setActive(true);
    ASSERT_TRUE(expectHealthy(host, "states in any order"));
}

// An audio thread renders blocks while the main thread restores states, loads presets,
// sends commands, ticks the timer and sets controller values, as hosts run them. Every
// state read meanwhile shows one of the restored values, every frame is a number, and the
// last restored state is the one that stays.
TEST(HostileCallOrder, ConcurrentStatesCommandsAndAudio) {
    SCOPED_TRACE("SKINTHUNDER_HOSTILE_SEED=" + std::to_string(seed()));
    test::TempDir files;
    HostilePaths paths(files.path() + "/paths");
    {
        PluginHost host;
        ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
        IComponent* component = host.instance->component();
        IAudioProcessor* processor = host.instance->processor();
        FUnknownPtr<IEditController> controller(host.instance->controller());
        const std::vector<char> base = host.state();
        std::vector<std::vector<char>> states;
        for (int k = 0; k < 4; ++k)
            states.push_back(withValues(base, {{kVolume1, 0.2 + 0.2 * k}, {kTune, k / 3.0}, {kFxType1, k * 2 / 11.0}}));

        std::atomic<bool> stop{false};
        std::atomic<bool> finite{true};
        std::atomic<int64_t> blocks{0};
        std::thread audio([&] {
            Random random(seed() + 4);
            DirectBlock block(256);
            while (!stop.load(std::memory_order_acquire)) {
                block.events.addNoteOn(0, static_cast<int16>(36 + random.below(16)), 1.0f);
                block.events.addNoteOff(static_cast<int32>(random.below(256)),
                                        static_cast<int16>(36 + random.below(16)));
                block.changes.addChange(static_cast<ParamID>(32 + random.below(16)), 0, random.unit());  // pans
                const int32 frames = static_cast<int32>(random.between(1, 256));
                block.context.state |= ProcessContext::kPlaying;
                block.run(processor, frames);
                for (int32 bus = 0; bus < 16; ++bus)
                    for (int32 c = 0; c < 2; ++c)
                        for (int32 k = 0; k < frames; ++k)
                            if (!std::isfinite(block.channel(bus, c)[k]))
                                finite.store(false, std::memory_order_relaxed);
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });

        Random random(seed() + 5);
        int operations = 0;
        size_t last = 0;
        bool ok = setStateFrom(component, states[last]) == kResultOk;
        // Until both threads have met often enough, however slowly either runs. A failure
        // ends the loop, so that the audio thread is always joined.
        while (ok && (operations < rounds(600) || blocks.load(std::memory_order_relaxed) < rounds(600))) {
            switch (random.below(7)) {
                case 0:
                    last = random.below(states.size());
                    ok = setStateFrom(component, states[last]) == kResultOk;
                    EXPECT_TRUE(ok) << "state " << last;
                    break;
                case 1:
                    last = random.below(states.size());
                    ok = host.sendBinary(command::kLoadPreset, states[last].data(), states[last].size()) == kResultOk;
                    EXPECT_TRUE(ok) << "preset " << last;
                    break;
                case 2: {
                    const double volume = PluginHost::parameterInState(host.state(), kVolume1);
                    ok = volume == 0.2 + 0.2 * static_cast<double>(last);
                    EXPECT_TRUE(ok) << "a state read meanwhile shows " << volume << " after state " << last;
                    break;
                }
                case 3:
                    host.sendText(command::kImportCustomWav,
                                  StripTextRecord{static_cast<int32_t>(random.below(16)), 0,
                                                  random.chance(2) ? paths.goodSound() : random.of(paths.all())});
                    host.sendBinary(command::kSamplePreview, paths.goodSound().data(), paths.goodSound().size());
                    break;
                case 4:
                    host.sendInt(random.chance(2) ? command::kRandomAll : command::kRemoveSample,
                                 static_cast<int64_t>(random.below(16)));
                    host.sendText(command::kSelectFolder,
                                  StripTextRecord{static_cast<int32_t>(random.below(16)), 0, paths.specialFolder()});
                    host.sendInt(command::kNextSample, static_cast<int64_t>(random.below(16)));
                    break;
                case 5:
                    host.tick();
                    break;
                default:
                    controller->setParamNormalized(static_cast<ParamID>(48 + random.below(16)), random.unit());
                    host.sendInt(command::kPlaySound, static_cast<int64_t>(random.below(16)));
                    break;
            }
            ++operations;
        }
        stop.store(true, std::memory_order_release);
        audio.join();
        EXPECT_TRUE(finite.load()) << "every rendered frame is a number";
        EXPECT_EQ(PluginHost::parameterInState(host.state(), kVolume1), 0.2 + 0.2 * static_cast<double>(last))
            << "the last restored state stays";
        ASSERT_TRUE(expectHealthy(host, "states beside an audio thread"));
    }
    EXPECT_FALSE(paths.aReaderWasHeld());
}

}  // namespace
}  // namespace skinthunder::hostile
