// The host's audio thread with the real test bundle: blocks at the pace of real time on a
// thread of their own while the main thread runs the run loop, notes at their exact samples,
// the controller's edits and the transport reaching the blocks, and what stopping leaves.

#include "tests/platform/vst3/testplugin/TestPluginIds.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/LiveAudio.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Steinberg;
using namespace skinthunder::vst3host;
namespace tp = skinthunder::testplugin;

constexpr double kRate = 44100.0;
constexpr int32 kBlock = 256;

// What the observer saw, written on the audio thread and read on the main thread.
struct Seen {
    static constexpr size_t kMaxOnsets = 64;
    std::atomic<bool> onAudioThread{false};
    std::atomic<bool> onMainThread{false};
    std::atomic<float> lastPeak{0.0f};
    std::atomic<bool> playing{false};
    std::array<std::int64_t, kMaxOnsets> onsets{};  // the sample of each sound's first non-zero
    std::atomic<size_t> onsetCount{0};
    bool sounding = false;  // audio thread only
};

struct LiveSession {
    LiveSession() {
        std::string error;
        module = Module::load(SKINTHUNDER_TEST_BUNDLE, error, context.unknown());
        EXPECT_TRUE(module) << error;
        if (!module)
            return;
        instance = PluginInstance::create(*module, context, module->findClass(kVstAudioEffectClass)->cid.data(), error);
        EXPECT_TRUE(instance) << error;
        ProcessConfig config;
        config.sampleRate = kRate;
        config.maxBlockSize = kBlock;
        EXPECT_TRUE(instance && instance->prepare(config, error)) << error;
        if (!instance)
            return;
        audio = std::make_unique<LiveAudio>(*instance);
        const std::thread::id main = std::this_thread::get_id();
        audio->setBlockObserver([this, main](const PluginInstance& plugin, std::int64_t first) {
            (std::this_thread::get_id() == main ? seen.onMainThread : seen.onAudioThread).store(true);
            const float* left = plugin.outputChannel(0, 0);
            float peak = 0.0f;
            for (int32 s = 0; s < kBlock; ++s) {
                peak = std::max(peak, std::fabs(left[s]));
                const bool sounds = left[s] != 0.0f;
                const size_t count = seen.onsetCount.load();
                if (sounds && !seen.sounding && count < Seen::kMaxOnsets) {
                    seen.onsets[count] = first + s;
                    seen.onsetCount.store(count + 1);
                }
                seen.sounding = sounds;
            }
            seen.lastPeak.store(peak);
            seen.playing.store((plugin.processContext().state & Vst::ProcessContext::kPlaying) != 0);
        });
    }
    ~LiveSession() {
        audio.reset();
        instance.reset();
        module.reset();
    }

    bool ok() const { return audio != nullptr; }
    // Runs the run loop (the processor's timer) for a while of real time.
    void pump(double ms) { context.runLoop().runFor(ms); }
    // Pumps until `done` holds, for at most two seconds.
    template <class Done>
    bool pumpUntil(Done done) {
        for (int k = 0; k < 200 && !done(); ++k)
            pump(10);
        return done();
    }

    HostContext context;
    std::unique_ptr<Module> module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<LiveAudio> audio;
    Seen seen;
};

TEST(LiveAudioTest, ProcessesAtThePaceOfRealTimeOnItsOwnThreadWhileTheMainThreadRunsTheLoop) {
    LiveSession session;
    ASSERT_TRUE(session.ok());
    std::string error;
    ASSERT_TRUE(session.audio->start(error)) << error;
    const auto start = std::chrono::steady_clock::now();
    session.pump(600);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double expected = seconds * kRate / kBlock;  // about 103 blocks
    const auto blocks = static_cast<double>(session.audio->blocks());
    EXPECT_GT(blocks, 0.5 * expected);
    EXPECT_LT(blocks, 1.3 * expected) << "never ahead of real time";
    EXPECT_TRUE(session.seen.onAudioThread.load());
    EXPECT_FALSE(session.seen.onMainThread.load());
    EXPECT_EQ(session.audio->failedBlocks(), 0u);
    // The processor's 10 ms timer ran on the loop meanwhile: the controller counts its ticks.
    std::vector<char> state;
    ASSERT_TRUE(session.instance->getControllerState(state));
    ASSERT_GE(state.size(), 8u);
    std::int64_t ticks = 0;
    std::memcpy(&ticks, state.data(), sizeof ticks);
    EXPECT_GT(ticks, 30);
    session.audio->stop();
    const std::uint64_t after = session.audio->blocks();
    session.pump(50);
    EXPECT_EQ(session.audio->blocks(), after) << "stopped";
}

TEST(LiveAudioTest, RepeatedNotesStartAtTheirExactSamplesAndEndAfterTheirLength) {
    LiveSession session;
    ASSERT_TRUE(session.ok());
    std::string error;
    ASSERT_TRUE(session.audio->start(error)) << error;
    ASSERT_TRUE(session.audio->repeatNote(100.0, 69, 127, 20.0));  // 4410 samples apart, 882 long
    ASSERT_TRUE(session.pumpUntil([&] { return session.seen.onsetCount.load() >= 5; }));
    ASSERT_TRUE(session.audio->repeatNote(0.0, 0, 0, 0.0));
    const size_t count = session.seen.onsetCount.load();
    for (size_t k = 1; k < count; ++k)
        EXPECT_EQ(session.seen.onsets[k] - session.seen.onsets[k - 1], 4410) << k;
    // Stopped repeating: no new sound starts.
    session.pump(300);
    EXPECT_LE(session.seen.onsetCount.load(), count + 1) << "at most the one already queued";
    EXPECT_EQ(session.seen.lastPeak.load(), 0.0f) << "each note was released after its length";

    ASSERT_TRUE(session.audio->playNote(69, 127, 2000.0));
    EXPECT_TRUE(session.pumpUntil([&] { return session.seen.lastPeak.load() > 0.0f; })) << "a single note";
    EXPECT_FALSE(session.audio->playNote(128, 100, 10.0));
    EXPECT_FALSE(session.audio->playNote(60, 0, 10.0));
    EXPECT_FALSE(session.audio->playNote(60, 100, 0.0));
}

TEST(LiveAudioTest, TheControllersEditsAndTheTransportReachTheBlocks) {
    LiveSession session;
    ASSERT_TRUE(session.ok());
    std::string error;
    ASSERT_TRUE(session.audio->start(error)) << error;
    ASSERT_TRUE(session.audio->playNote(69, 127, 5000.0));
    // The sine at full velocity: its peak is the gain.
    ASSERT_TRUE(session.pumpUntil([&] { return std::fabs(session.seen.lastPeak.load() - tp::kDefaultGain) < 0.01; }));

    // The controller edits the gain as its editor would, on the main thread.
    auto message = session.context.createMessage(tp::kEditGainMessage);
    message->getAttributes()->setFloat("value", 0.25);
    ASSERT_EQ(session.instance->notifyController(message), kResultOk);
    EXPECT_TRUE(session.pumpUntil([&] { return std::fabs(session.seen.lastPeak.load() - 0.25f) < 0.01; }))
        << session.seen.lastPeak.load();

    EXPECT_FALSE(session.seen.playing.load());
    ASSERT_TRUE(session.audio->setTransportPlaying(true));
    EXPECT_TRUE(session.pumpUntil([&] { return session.seen.playing.load(); }));
    ASSERT_TRUE(session.audio->setTransportPlaying(false));
    EXPECT_TRUE(session.pumpUntil([&] { return !session.seen.playing.load(); }));

    // Stopping releases the held note with the next block, which now runs on this thread.
    session.audio->stop();
    EXPECT_EQ(session.instance->process(kBlock), kResultOk);
    EXPECT_EQ(session.instance->outputBus(0).silenceFlags, 3u);
    // Edits after the thread has ended go to the next block on this thread again.
    message->getAttributes()->setFloat("value", 0.5);
    ASSERT_EQ(session.instance->notifyController(message), kResultOk);
    EXPECT_EQ(session.instance->inputParameterChanges().getParameterCount(), 1);
}

}  // namespace
