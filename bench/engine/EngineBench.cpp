// Rendering cost of the engine: 24 voices of stereo samples spread over the 16 output
// buses at 44100 Hz in 256-frame blocks, through the band-limited resampler and through
// the direct read. Reports the cost of one block (all 16 buses) and the real-time factor.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/SkinthunderSynth.h"
#include "engine/Voice.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"

namespace {

using skinthunder::SkinthunderSynth;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
constexpr int kVoices = 24;

class LoadedEngine {
public:
    explicit LoadedEngine(bool resample) {
        engine = std::make_unique<SkinthunderSynth>();
        engine->prepare(kRate, kBlock);
        // Ten seconds of stereo noise-like material per strip keeps every voice busy.
        const std::string path = home.dataHome() + "/stereo.wav";
        skinthunder::test::writeNoiseWav(path, 2, 48000, 480000, 0.5f, 12345);
        for (int s = 0; s < 16; ++s) {
            engine->loadSampleIntoStrip(path, s, false);
            engine->applyParameter(160 + s, resample ? 1.0 : 0.0);  // resampling mode
            engine->applyParameter(112 + s, s / 15.0);              // strip s on bus s
            engine->applyParameter(16 + s, 0.3 + 0.03 * s);         // varied pitch
        }
        for (int note = 52; note < 60; ++note)
            engine->assignNote(note, note - 52);
        buffers.assign(32, std::vector<float>(kBlock));
    }

    // Puts the same effect chain into the three slots of every strip.
    void setEffects(int first, int second, int third) {
        const int types[3] = {first, second, third};
        for (int slot = 0; slot < 3; ++slot)
            for (int s = 0; s < 16; ++s)
                engine->applyParameter(338 + 16 * slot + s, types[slot] / 11.0);
    }

    // Switches every one of the 48 slots to another effect (worst-case resets).
    void switchAllSlots(int round) {
        for (int slot = 0; slot < 3; ++slot)
            for (int s = 0; s < 16; ++s)
                engine->applyParameter(338 + 16 * slot + s, ((round + slot + s) % 11 + 1) / 11.0);
    }

    void keepVoicesBusy() {
        int active = 0;
        for (int i = 0; i < kVoices; ++i)
            active += engine->voice(i).isActive() ? 1 : 0;
        if (active == kVoices)
            return;
        for (int note = 36; note < 60; ++note)
            engine->noteOn(note, 100, 0, 1);
    }

    void renderBlock() {
        engine->beginBlock();
        for (int bus = 0; bus < 16; ++bus) {
            float* channels[2] = {buffers[2 * bus].data(), buffers[2 * bus + 1].data()};
            engine->setOutputChannels(2);
            engine->renderBlock(channels, kBlock, bus);
        }
        engine->endBlock(kBlock);
    }

private:
    skinthunder::test::ScopedDataHome home;
    std::unique_ptr<SkinthunderSynth> engine;
    std::vector<std::vector<float>> buffers;
};

void renderVoices(benchmark::State& state, bool resample) {
    LoadedEngine loaded(resample);
    for (auto _ : state) {
        loaded.keepVoicesBusy();
        loaded.renderBlock();
    }
    const double blockSeconds = kBlock / kRate;
    // Seconds of audio rendered per second of CPU: how many times faster than real time.
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSeconds,
                                                      benchmark::Counter::kIsRate);
}

void BM_24VoicesResampled(benchmark::State& state) { renderVoices(state, true); }
void BM_24VoicesDirect(benchmark::State& state) { renderVoices(state, false); }

// All 16 strips with three heavy effects each: four-band fuzz, reverb and delay.
void BM_24VoicesHeavyEffects(benchmark::State& state) {
    LoadedEngine loaded(true);
    loaded.setEffects(5, 2, 11);
    for (auto _ : state) {
        loaded.keepVoicesBusy();
        loaded.renderBlock();
    }
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

// The worst block for effect resets: all 48 slots change their effect in it.
void BM_AllSlotsSwitchedInOneBlock(benchmark::State& state) {
    LoadedEngine loaded(true);
    int round = 0;
    for (auto _ : state) {
        loaded.switchAllSlots(round++);
        loaded.keepVoicesBusy();
        loaded.renderBlock();
    }
}

// Heap memory of one engine: voices, samples of the built-in kit and every strip's effects.
void BM_EngineMemory(benchmark::State& state) {
    skinthunder::test::ScopedDataHome home;
    double megabytes = 0.0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto engine = std::make_unique<SkinthunderSynth>();
        engine->prepare(kRate, kBlock);
        megabytes = (mallinfo2().uordblks - before) / 1048576.0;
    }
    state.counters["heap_MB"] = megabytes;
}

BENCHMARK(BM_24VoicesResampled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_24VoicesDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_24VoicesHeavyEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllSlotsSwitchedInOneBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
