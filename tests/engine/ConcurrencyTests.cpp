// The engine under load from all its threads at once: an audio thread renders blocks with
// notes, pads, parameter changes and the sequencer, while the main thread loads, removes
// and previews files, restores states, reads every display snapshot and the play head and
// starts random kits, undo and redo on the worker. Built with
// -DSKINTHUNDER_SANITIZE=thread or =address this is the check that samples are never freed
// while audio or a main-thread reader can still read them and that the strip operations
// never overlap.

#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/Voice.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/AllocationCounter.h"

namespace skinthunder::test {
namespace {

namespace fs = std::filesystem;

// A small generator that never allocates (the audio thread's).
struct XorShift {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t below(uint32_t n) { return next() % n; }
    double unit() { return (next() & 0xFFFFFF) / 16777215.0; }
};

class Hammer : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string settings = home.settingsFolder();
        fs::create_directories(settings);
        // RANDOM! may start kits: the request goes through runMainThreadTasks.
        ASSERT_TRUE(writeBytes(settings + "/Skinthunder.conf", "[Plugin]\r\nrandom=1\r\n"));
        for (int f = 0; f < 10; ++f) {
            const std::string folder = home.dataHome() + (f < 6 ? "/kitA" : "/kitB");
            fs::create_directories(folder);
            const std::string path = folder + "/s" + std::to_string(f) + ".wav";
            const int channels = f % 3 == 0 ? 2 : 1;
            const int frames = 200 + 1900 * f;
            const int rate = f % 2 ? 48000 : 22050;
            ASSERT_TRUE(writeSoundFile(path, channels, rate, frames, SF_FORMAT_WAV,
                                       [f](int i, int c) { return std::sin(0.01f * (f + 1) * i + c) * 0.5f; }));
            files.push_back(path);
        }
        files.push_back(home.dataHome() + "/missing.wav");
        folders = {home.dataHome() + "/kitA", home.dataHome() + "/kitB", home.dataHome() + "/nothing"};

        // Two states to restore: one with files in strips, one fresh.
        SkinthunderSynth source;
        ASSERT_TRUE(source.loadSampleIntoStrip(files[0], 1, true));
        ASSERT_TRUE(source.loadSampleIntoStrip(files[4], 13, false));
        source.setStripName("Src", 1);
        chunks.push_back(source.getStateChunk());
        SkinthunderSynth fresh;
        chunks.push_back(fresh.getStateChunk());
    }

    ScopedDataHome home;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::vector<std::vector<uint8_t>> chunks;
};

TEST_F(Hammer, AudioMainThreadAndWorkerTogether) {
    auto engine = std::make_unique<SkinthunderSynth>();
    engine->prepare(44100.0, 256);
    engine->setProcessing(true);
    for (int s = 0; s < 6; ++s)
        engine->setStripFolder(folders[s % 2], s);
    StepPattern steps{};
    steps.stepCount = 16;
    for (int j = 0; j < 16; j += 2)
        steps.steps[j] = 1;
    for (int s : {0, 2, 15}) {
        steps.strip = s;
        engine->setStepPattern(steps);
    }

    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    std::atomic<bool> finite{true};
    std::atomic<size_t> audioAllocations{0};

    std::thread audio([&] {
        XorShift rng{0x9E3779B9u};
        TransportState host;
        host.playing = true;
        host.tempoValid = true;
        host.tempo = 140.0;
        host.projectTimeMusicValid = true;
        double beats = 0.0;
        float left[256], right[256];
        float* outs[2] = {left, right};
        const bool counting = AllocationCounter::isAvailable();
        AllocationCounter counter;
        while (!stop.load(std::memory_order_acquire)) {
            engine->beginBlock();
            if (rng.below(200) == 0)
                host.playing = !host.playing;
            host.projectTimeMusic = beats;
            engine->setTransport(host);
            engine->followTransport(256);
            if (rng.below(3) == 0) {
                const int note = 36 + static_cast<int>(rng.below(16));
                engine->noteOn(note, 1 + static_cast<int>(rng.below(127)), static_cast<int>(rng.below(256)), 0);
            }
            if (rng.below(3) == 0)
                engine->noteOff(36 + static_cast<int>(rng.below(16)), 0, static_cast<int>(rng.below(256)), 0);
            if (rng.below(16) == 0)
                engine->triggerPad(static_cast<int>(rng.below(17)));  // strip 16 is no strip
            if (rng.below(16) == 0)
                engine->releasePad(static_cast<int>(rng.below(16)));
            for (int k = 0; k < 4; ++k) {
                const int strip = static_cast<int>(rng.below(16));
                const int bases[] = {param::kVolume,    param::kPan,      param::kStart,    param::kEnd,
                                     param::kLoopStart, param::kLoopEnd,  param::kOutIndex, param::kResampleMode,
                                     param::kMute,      param::kPitch,    param::kFxType,   param::kLoop};
                const int base = bases[rng.below(12)];
                double value = rng.unit();
                if (base == param::kOutIndex)
                    value = rng.below(2) / 15.0;
                engine->applyParameter(base + strip, value);
            }
            if (rng.below(32) == 0)
                engine->applyParameter(param::kSelectPad, rng.below(16) / 15.0);
            if (rng.below(64) == 0)
                engine->applyParameter(param::kRandomKit, rng.below(2));
            engine->setOutputChannels(2);
            for (int bus = 0; bus < 2; ++bus) {
                engine->renderBlock(outs, 256, bus);
                for (int i = 0; i < 256; ++i)
                    if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                        finite.store(false, std::memory_order_relaxed);
            }
            engine->endBlock(256);
            beats += 256.0 / (44100.0 * 60.0 / host.tempo);
            blocks.fetch_add(1, std::memory_order_relaxed);
            // A real device paces the blocks; a short pause lets the main thread in too.
            if (rng.below(4) == 0)
                std::this_thread::yield();
        }
        if (counting)
            audioAllocations.store(counter.count());
    });

    std::mt19937 rng(77u);
    const auto pick = [&](size_t n) { return static_cast<int>(rng() % n); };
    auto request = std::make_unique<SampleDisplayBlock>();
    *request = SampleDisplayBlock{};
    std::vector<int8_t> scope(ScopeRing::kSize);
    NoteEvent events[64];
    // At least 1.5 s, and in any case until each kind of operation has met the audio thread
    // a number of times: however slowly either thread runs (sanitizer builds, a busy
    // machine), the run ends only after enough of both, never on a deadline.
    constexpr int kMinimumOperations = 160;
    constexpr int64_t kMinimumBlocks = 100;
    int operations = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto running = [&] {
        return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500) ||
               operations < kMinimumOperations || blocks.load(std::memory_order_relaxed) < kMinimumBlocks;
    };
    while (running()) {
        const std::string& file = files[pick(files.size())];
        const int strip = pick(16);
        switch (pick(16)) {
        case 0:
        case 1: engine->loadSampleIntoStrip(file, strip, pick(2) == 0); break;
        case 2: engine->removeSample(strip); break;
        case 3: engine->previewFile(file); break;
        case 4: {
            const std::vector<uint8_t>& chunk = chunks[pick(chunks.size())];
            EXPECT_TRUE(engine->setStateChunk(chunk.data(), static_cast<int32_t>(chunk.size())));
            break;
        }
        case 5: engine->randomizeAll(); break;
        case 6: engine->undoRandom(); break;
        case 7: engine->redoRandom(); break;
        case 8: engine->collectRetiredSamples(); break;
        case 9: pick(2) ? engine->nextSample(strip) : engine->previousSample(strip); break;
        case 10: engine->randomizeStrip(strip, true); break;
        case 11: {
            StepPattern p{};
            p.strip = strip;
            p.stepCount = 1 + pick(128);
            for (int j = 0; j < p.stepCount; ++j)
                p.steps[j] = static_cast<uint8_t>(pick(3) == 0);
            engine->setStepPattern(p);
            break;
        }
        case 12: {
            engine->fillDisplayRecord(pick(2) ? LockPolicy::Wait : LockPolicy::SkipIfBusy);
            engine->fillSampleInfo(pick(2) ? LockPolicy::Wait : LockPolicy::SkipIfBusy);
            if (const std::optional<double> fraction = engine->playHeadFraction(strip)) {
                EXPECT_TRUE(*fraction >= 0.0 && *fraction <= 1.0) << *fraction;
            }
            request->strip = strip;
            request->columns = 1 + pick(2000);
            engine->computePeaks(*request);
            request->step = 0.3 + pick(500);
            request->firstFrame = pick(3000);
            engine->computePeaksAt(*request);
            for (int ring = -1; ring < 16; ++ring)
                engine->readScopeRing(ring, scope.data());
            engine->takeNoteEvents(events);
            float peaks[2];
            engine->takeMasterPeaks(peaks);
            break;
        }
        case 13: EXPECT_FALSE(engine->getStateChunk().empty()); break;
        case 14:
            engine->runMainThreadTasks();
            engine->setStripName("S" + std::to_string(pick(100)), strip);
            engine->storeStripColor(strip, pick(2) ? "#ff0000ff" : "#00ff00ff");
            engine->setStripRandom(strip, pick(2));
            engine->assignNote(36 + pick(40), pick(17) - 1);
            break;
        default: engine->setStripFolder(folders[pick(folders.size())], strip); break;
        }
        ++operations;
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    engine->waitForTask();

    EXPECT_TRUE(finite.load()) << "every rendered frame is a number";
    if (AllocationCounter::isAvailable()) {
        EXPECT_EQ(audioAllocations.load(), 0u) << "the audio thread never allocates";
    }
    RecordProperty("blocks", static_cast<int>(blocks.load()));
    RecordProperty("operations", operations);

    // Wind down as a host would: stop the transport, end every note, let the voices fade.
    TransportState stopped;
    stopped.playing = false;
    stopped.projectTimeMusicValid = true;
    engine->setTransport(stopped);
    engine->followTransport(256);
    for (int note = 0; note < 128; ++note)
        engine->noteOff(note, 0, 0, 0);
    float left[256], right[256];
    float* outs[2] = {left, right};
    for (int b = 0; b < 400; ++b) {
        engine->beginBlock();
        for (int bus = 0; bus < 2; ++bus)
            engine->renderBlock(outs, 256, bus);
        engine->endBlock(256);
    }
    for (int v = 0; v < SkinthunderSynth::kVoiceCount; ++v)
        EXPECT_FALSE(engine->voice(v).isActive()) << "voice " << v;
    EXPECT_FALSE(engine->previewFile(files.back())) << "the missing file ends the preview";
    engine->collectRetiredSamples();
    EXPECT_EQ(engine->retiredSampleCount(), 0u) << "every replaced sample is freed once no voice holds it";
}

// Replacing a strip's sample again and again while a voice plays it: the voice keeps
// a valid sample to the end, and nothing is freed early.
TEST_F(Hammer, ReplacingThePlayingSampleWhileAudioRuns) {
    auto engine = std::make_unique<SkinthunderSynth>();
    engine->prepare(44100.0, 256);
    engine->setProcessing(true);
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<int64_t> blocks{0};
    std::thread audio([&] {
        float left[256], right[256];
        float* outs[2] = {left, right};
        int block = 0;
        while (!stop.load(std::memory_order_acquire)) {
            engine->beginBlock();
            if (block++ % 3 == 0)
                engine->noteOn(37, 127, block % 256, 0);  // strip 1
            engine->setOutputChannels(2);
            engine->renderBlock(outs, 256, 0);
            for (float v : left)
                if (!std::isfinite(v))
                    finite.store(false);
            engine->endBlock(256);
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // At least 0.7 s, and in any case until the loads have met the audio thread a number of
    // times: blocks rendered while the loads ran, however slowly either thread runs.
    constexpr int kMinimumLoads = 21;
    constexpr int64_t kMinimumBlocks = 60;
    const auto start = std::chrono::steady_clock::now();
    int loads = 0;
    const auto running = [&] {
        return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(700) || loads < kMinimumLoads ||
               blocks.load(std::memory_order_relaxed) < kMinimumBlocks;
    };
    while (running()) {
        ASSERT_TRUE(engine->loadSampleIntoStrip(files[1 + loads % 8], 1, false));
        ASSERT_TRUE(engine->previewFile(files[loads % 10]));
        if (loads % 5 == 0)
            engine->collectRetiredSamples();
        if (loads % 7 == 0)
            engine->removeSample(1);
        ++loads;
    }
    stop.store(true);
    audio.join();
    EXPECT_TRUE(finite.load());
    for (int note = 0; note < 128; ++note)
        engine->noteOff(note, 0, 0, 0);
    float left[256], right[256];
    float* outs[2] = {left, right};
    for (int b = 0; b < 200; ++b)
        engine->renderBlock(outs, 256, 0);
    engine->collectRetiredSamples();
    EXPECT_EQ(engine->retiredSampleCount(), 0u);
}

}  // namespace
}  // namespace skinthunder::test
