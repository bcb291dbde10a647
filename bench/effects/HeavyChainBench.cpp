// The heavy effect case and the memory the effects keep, through the engine's public
// interface only: every one of the 16 strips with 4BAND-FUZZ, REVERB and DELAY in its
// three slots, 24 voices playing for every timed block, all 16 buses rendered per block
// at 44100 Hz in 256-frame blocks; and the heap an engine holds after construction and
// prepare with the built-in kit.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sndfile.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ParameterIds.h"
#include "engine/SkinthunderSynth.h"
#include "engine/Voice.h"

namespace {

using skinthunder::SkinthunderSynth;
namespace param = skinthunder::param;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
constexpr int kStrips = 16;
constexpr int kVoices = 24;
constexpr int kFourBandFuzz = 5;
constexpr int kReverb = 2;
constexpr int kDelay = 11;

// An empty data folder for the engine's settings, removed afterwards.
class DataHome {
public:
    DataHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skinthunder-bench-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~DataHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Ten seconds of stereo noise at 48000 Hz (so the voices run the resampler).
std::string writeNoiseFile(const std::string& folder) {
    const std::string file = folder + "/noise.wav";
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    std::vector<float> frames(480000 * 2);
    std::uint32_t state = 12345;
    for (float& v : frames) {
        state = state * 1664525u + 1013904223u;
        v = 0.5f * static_cast<float>(static_cast<std::int32_t>(state)) / 2147483648.0f;
    }
    if (SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info)) {
        sf_writef_float(out, frames.data(), 480000);
        sf_close(out);
    }
    return file;
}

class HeavyEngine {
public:
    explicit HeavyEngine(bool withEffects) {
        engine->prepare(kRate, kBlock);
        const std::string file = writeNoiseFile(home.path);
        for (int s = 0; s < kStrips; ++s) {
            engine->loadSampleIntoStrip(file, s, false);
            engine->applyParameter(param::kStripMode + s, 0.0);  // drum mode: no tempo stretch
            engine->applyParameter(param::kOutIndex + s, s / 15.0);
            engine->applyParameter(param::kPitch + s, 0.3 + 0.03 * s);
            if (!withEffects)
                continue;
            engine->applyParameter(param::kFxType + s, kFourBandFuzz / 11.0);
            engine->applyParameter(param::kFxType + 16 + s, kReverb / 11.0);
            engine->applyParameter(param::kFxType + 32 + s, kDelay / 11.0);
        }
        for (int note = 52; note < 60; ++note)
            engine->assignNote(note, note - 52);  // 24 notes: 16 strips, 8 of them twice
        for (auto& buffer : buffers)
            buffer.assign(kBlock, 0.0f);
        keepVoicesPlaying();
    }

    // Starts the notes that have no voice, so 24 voices play without re-triggering live
    // ones (a re-trigger releases the voice it replaces).
    void keepVoicesPlaying() {
        std::array<bool, 128> playing{};
        for (int i = 0; i < kVoices; ++i)
            if (engine->voice(i).isActive())
                playing[engine->voice(i).currentNote()] = true;
        for (int note = 36; note < 60; ++note)
            if (!playing[note])
                engine->noteOn(note, 100, 0, 0);
    }

    int activeVoices() const {
        int active = 0;
        for (int i = 0; i < kVoices; ++i)
            active += engine->voice(i).isActive() ? 1 : 0;
        return active;
    }

    // The engine's main-thread tasks, as the plug-in's timer runs them.
    void runMainThreadTasks() { engine->runMainThreadTasks(); }

    void renderBlock() {
        engine->beginBlock();
        for (int bus = 0; bus < kStrips; ++bus) {
            float* channels[2] = {buffers[2 * bus].data(), buffers[2 * bus + 1].data()};
            engine->setOutputChannels(2);
            engine->renderBlock(channels, kBlock, bus);
        }
        engine->endBlock(kBlock);
    }

private:
    DataHome home;
    std::unique_ptr<SkinthunderSynth> engine = std::make_unique<SkinthunderSynth>();
    std::array<std::vector<float>, 2 * kStrips> buffers;
};

// Argument: 1 with the three effects on every strip (the heavy case), 0 the same voices
// without effects (so the difference is what the effects cost).
void BM_HeavyEffects24Voices(benchmark::State& state) {
    HeavyEngine heavy(state.range(0) != 0);
    int fewest = kVoices;
    for (auto _ : state) {
        heavy.renderBlock();
        state.PauseTiming();
        fewest = std::min(fewest, heavy.activeVoices());
        heavy.keepVoicesPlaying();
        heavy.runMainThreadTasks();
        state.ResumeTiming();
    }
    state.counters["fewest_voices"] = fewest;
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

// Heap bytes held by one engine after construction (with the built-in kit) and prepare.
void BM_EngineHeapWithBuiltInKit(benchmark::State& state) {
    DataHome home;
    double megabytes = 0.0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto engine = std::make_unique<SkinthunderSynth>();
        engine->prepare(static_cast<double>(state.range(0)), kBlock);
        megabytes = static_cast<double>(mallinfo2().uordblks - before) / 1048576.0;
    }
    state.counters["heap_MB"] = megabytes;
}

}  // namespace

BENCHMARK(BM_HeavyEffects24Voices)->ArgName("effects")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineHeapWithBuiltInKit)
    ->ArgName("rate")
    ->Arg(44100)
    ->Arg(96000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
