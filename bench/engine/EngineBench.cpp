// Rendering cost of the engine: 24 voices of stereo samples spread over the 16 output
// buses at 44100 Hz in 256-frame blocks, through the band-limited resampler and through
// the direct read. Reports the cost of one block (all 16 buses) and the real-time factor.

#include <benchmark/benchmark.h>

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
        uint32_t state = 12345;
        skinthunder::test::writeSoundFile(path, 2, 48000, 480000, 0x010000 /* WAV */, [&](int, int) {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f * 0.5f;
        });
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

BENCHMARK(BM_24VoicesResampled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_24VoicesDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
