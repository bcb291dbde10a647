// Rendering cost, start-up cost and memory of the engine at 44100 Hz in 256-frame blocks.
// One timed iteration renders one whole block: all 16 output buses.
//
// The voice cases hold exactly 24 voices in every timed block: 24 notes start once before
// the timed loop on eight-second stereo files (long enough for every timed block at the
// highest pitch used), the set-up checks that all 24 voices sound, and a run whose voices
// did not all last to its end is reported as an error rather than as a figure. Strip s
// sits on output bus s, so every bus has work.
//
// The same source also builds against an older engine to compare the two (see
// scripts/bench-baseline.sh): it uses only the engine's public operations.

#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/HeapUsage.h"
#include "engine/Sample.h"
#include "engine/SkinthunderSynth.h"
#include "engine/Voice.h"
#include "platform/os/ProcessMemory.h"
#include "tools/support/GeneratedSounds.h"
#include "tools/support/ScratchDataHome.h"

namespace {

using skinthunder::SkinthunderSynth;
using skinthunder::tools::ScratchDataHome;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
constexpr int kStrips = 16;
constexpr int kVoices = 24;
constexpr int kTimedBlocks = 1000;  // 5.8 s of audio per run
constexpr int kWarmUpBlocks = 16;   // gates and smoothers settle before timing starts
constexpr int kDrainBlocks = 48;    // blocks between the scope rings' draining
constexpr int kFileFrames = 8 * 44100;

// Parameter ids (the engine's public numbering).
constexpr int kPitch = 16, kOutIndex = 112, kResampleMode = 160, kLoop = 209, kStripMode = 289, kFxType = 338;

enum class Reading { Resampler, Direct };

class LoadedEngine {
public:
    // Every strip holds its own eight-second stereo file at `fileRate` and sits on its own bus.
    explicit LoadedEngine(int fileRate = 44100, int fileFrames = kFileFrames) {
        engine = std::make_unique<SkinthunderSynth>();
        engine->prepare(kRate, kBlock);
        const std::string path = home.file("stereo.wav");
        skinthunder::tools::writeNoiseWav(path, 2, fileRate, fileFrames, 0.5f, 12345);
        for (int s = 0; s < kStrips; ++s) {
            engine->loadSampleIntoStrip(path, s, false);
            engine->applyParameter(kOutIndex + s, s / 15.0);
        }
        // Strip 16 starts as a looping, tempo-stretched break strip; here it plays like the others.
        engine->applyParameter(kLoop + 15, 0.0);
        engine->applyParameter(kStripMode + 15, 0.0);
        // Notes 52..59 play strips 0..7 as well: with the default notes 36..51, 24 notes.
        for (int note = 52; note < 60; ++note)
            engine->assignNote(note, note - 52);
        buffers.assign(2 * kStrips, std::vector<float>(kBlock));
    }

    void setReading(Reading reading) {
        for (int s = 0; s < kStrips; ++s)
            engine->applyParameter(kResampleMode + s, reading == Reading::Resampler ? 1.0 : 0.0);
    }

    // Pitch parameter of strip s: 0.5 plays at the file's own rate; otherwise strips spread
    // from about 4 semitones down to 4 up (steps 0.79 .. 1.26).
    void setPitches(bool spread) {
        for (int s = 0; s < kStrips; ++s)
            engine->applyParameter(kPitch + s, spread ? 0.5 + (s - 7.5) / 7.5 / 6.0 : 0.5);
    }

    // The same three effects in the three slots of every strip.
    void setEffects(int first, int second, int third) {
        const int types[3] = {first, second, third};
        for (int slot = 0; slot < 3; ++slot)
            for (int s = 0; s < kStrips; ++s)
                engine->applyParameter(kFxType + 16 * slot + s, types[slot] / 11.0);
    }

    // Switches every one of the 48 slots to another effect.
    void switchAllSlots(int round) {
        for (int slot = 0; slot < 3; ++slot)
            for (int s = 0; s < kStrips; ++s)
                engine->applyParameter(kFxType + 16 * slot + s, ((round + slot + s) % 11 + 1) / 11.0);
    }

    int activeVoices() const {
        int active = 0;
        for (int i = 0; i < SkinthunderSynth::kVoiceCount; ++i)
            active += engine->voice(i).isActive() ? 1 : 0;
        return active;
    }

    // Starts all 24 voices (host notes, velocity 100) and renders the warm-up blocks.
    bool startVoices() {
        for (int note = 36; note < 36 + kVoices; ++note)
            engine->noteOn(note, 100, 0, 0);
        for (int b = 0; b < kWarmUpBlocks; ++b)
            renderBlock();
        return activeVoices() == kVoices;
    }

    // One short note on every strip sends its sample to its bus (the bus is taken at a
    // voice's start); then the voices end and the engine is idle.
    bool routeStripsWithoutVoices() {
        for (int note = 36; note < 36 + kStrips; ++note)
            engine->noteOn(note, 100, 0, 0);
        for (int b = 0; b < 200 && activeVoices() > 0; ++b)
            renderBlock();
        for (int b = 0; b < kWarmUpBlocks; ++b)
            renderBlock();
        return activeVoices() == 0;
    }

    // What the plug-in's main-thread timer does every 10 ms: empties the scope rings, so
    // that the blocks keep writing into them as they do in a host, and runs the engine's
    // main-thread tasks.
    void drainScopes() {
        for (int ring = -1; ring < kStrips; ++ring)
            engine->readScopeRing(ring, scopeBytes.data());
        engine->runMainThreadTasks();
    }

    // Frame 0 of channel c of strip s's sample.
    const float* channel(int s, int c) const { return engine->stripSample(s)->channel(c); }

    void renderBlock() {
        engine->beginBlock();
        for (int bus = 0; bus < kStrips; ++bus) {
            float* channels[2] = {buffers[2 * bus].data(), buffers[2 * bus + 1].data()};
            engine->setOutputChannels(2);
            engine->renderBlock(channels, kBlock, bus);
        }
        engine->endBlock(kBlock);
        benchmark::DoNotOptimize(buffers[0].data());
    }

private:
    ScratchDataHome home;
    std::unique_ptr<SkinthunderSynth> engine;
    std::vector<std::vector<float>> buffers;
    std::vector<int8_t> scopeBytes = std::vector<int8_t>(16384);
};

// Renders one timed block; every kDrainBlocks blocks (about 280 ms; the rings hold 64
// blocks) the scope rings are emptied outside the timing. Pausing the timing costs two
// clock reads, a system call each on some machines: rarely, so that they weigh little in
// a block of a microsecond.
void timedBlock(benchmark::State& state, LoadedEngine& loaded, int64_t& blocks) {
    if (++blocks % kDrainBlocks == 0) {
        state.PauseTiming();
        loaded.drainScopes();
        state.ResumeTiming();
    }
    loaded.renderBlock();
}

void reportRealTime(benchmark::State& state) {
    // Seconds of audio rendered per second of CPU: how many times faster than real time.
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

// CPU time per voice and frame: the block's time over its 24 x 256 voice-frames.
void reportPerVoiceFrame(benchmark::State& state) {
    state.counters["s_per_voice_frame"] = benchmark::Counter(
        static_cast<double>(kVoices) * kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Times kTimedBlocks blocks of 24 voices; the set-up has already started them.
void timeVoices(benchmark::State& state, LoadedEngine& loaded) {
    if (!loaded.startVoices()) {
        state.SkipWithError("the 24 voices did not start");
        return;
    }
    int64_t blocks = 0;
    for (auto _ : state)
        timedBlock(state, loaded, blocks);
    if (loaded.activeVoices() != kVoices)
        state.SkipWithError("voices ended inside the timed blocks");
    reportRealTime(state);
    reportPerVoiceFrame(state);
}

// 24 voices playing their files at the files' own rate through the band-limited resampler
// (the default reading).
void BM_24VoicesOwnRateResampler(benchmark::State& state) {
    LoadedEngine loaded;
    loaded.setReading(Reading::Resampler);
    loaded.setPitches(false);
    timeVoices(state, loaded);
}

// The same voices read directly at their integer positions.
void BM_24VoicesOwnRateDirect(benchmark::State& state) {
    LoadedEngine loaded;
    loaded.setReading(Reading::Direct);
    loaded.setPitches(false);
    timeVoices(state, loaded);
}

// 24 voices at 16 different pitches through the resampler.
void BM_24VoicesPitchedResampler(benchmark::State& state) {
    LoadedEngine loaded;
    loaded.setReading(Reading::Resampler);
    loaded.setPitches(true);
    timeVoices(state, loaded);
}

// The same pitches read directly.
void BM_24VoicesPitchedDirect(benchmark::State& state) {
    LoadedEngine loaded;
    loaded.setReading(Reading::Direct);
    loaded.setPitches(true);
    timeVoices(state, loaded);
}

// Files at 48000 Hz: every voice goes through the resampler at a pitch of its own.
void BM_24Voices48kFilesResampler(benchmark::State& state) {
    LoadedEngine loaded(48000, 9 * 48000);
    loaded.setReading(Reading::Resampler);
    loaded.setPitches(true);
    timeVoices(state, loaded);
}

// 24 pitched voices with four-band fuzz, reverb and delay in the three slots of every strip.
void BM_24VoicesHeavyEffects(benchmark::State& state) {
    LoadedEngine loaded;
    loaded.setReading(Reading::Resampler);
    loaded.setPitches(true);
    loaded.setEffects(5, 2, 11);
    timeVoices(state, loaded);
}

// The worst block for effect resets: all 48 slots change their effect in it.
void BM_AllSlotsSwitchedInOneBlock(benchmark::State& state) {
    LoadedEngine loaded;
    loaded.setReading(Reading::Resampler);
    loaded.setPitches(true);
    if (!loaded.startVoices()) {
        state.SkipWithError("the 24 voices did not start");
        return;
    }
    int round = 0;
    int64_t blocks = 0;
    for (auto _ : state) {
        loaded.switchAllSlots(round++);
        timedBlock(state, loaded, blocks);
    }
    if (loaded.activeVoices() != kVoices)
        state.SkipWithError("voices ended inside the timed blocks");
}

// 16 strips loaded, each routed to its own bus, no voice, no effect: the cost of a block
// in which nothing sounds.
void BM_Idle16Buses(benchmark::State& state) {
    LoadedEngine loaded(44100, 4410);
    if (!loaded.routeStripsWithoutVoices()) {
        state.SkipWithError("voices still sound");
        return;
    }
    int64_t blocks = 0;
    for (auto _ : state)
        timedBlock(state, loaded, blocks);
    reportRealTime(state);
}

// What the voices' reading costs at the least: the same 24 voices' frames of the same
// files (strip s on bus s, strips 1 to 8 twice) read by a plain SSE2 loop that multiplies
// and adds them into 16 stereo strip buffers, 256 frames a block, nothing else. The
// engine's 24-voice direct case set against this says how close it comes to the memory.
void BM_PlainLoop24Voices(benchmark::State& state) {
    LoadedEngine loaded;
    loaded.setReading(Reading::Direct);
    loaded.setPitches(false);
    if (!loaded.startVoices()) {
        state.SkipWithError("the 24 voices did not start");
        return;
    }
    std::vector<float> strips(2 * kStrips * kBlock);
    const __m128 gain = _mm_set1_ps(0.7f);
    int64_t position = kWarmUpBlocks * kBlock;
    for (auto _ : state) {
        for (int v = 0; v < kVoices; ++v) {
            const int s = v % kStrips;
            const float* left = loaded.channel(s, 0) + position;
            const float* right = loaded.channel(s, 1) + position;
            float* outL = strips.data() + 2 * s * kBlock;
            float* outR = outL + kBlock;
            for (int k = 0; k < kBlock; k += 4) {
                _mm_storeu_ps(outL + k, _mm_add_ps(_mm_loadu_ps(outL + k), _mm_mul_ps(_mm_loadu_ps(left + k), gain)));
                _mm_storeu_ps(outR + k, _mm_add_ps(_mm_loadu_ps(outR + k), _mm_mul_ps(_mm_loadu_ps(right + k), gain)));
            }
        }
        position += kBlock;
        benchmark::DoNotOptimize(strips.data());
    }
    reportPerVoiceFrame(state);
}

// Choosing an effect for the first time, on the audio thread: in a fresh engine with the
// built-in kit and one voice on strip 1, slot 1 of strip 1 switches to the effect and the
// block (all 16 buses) renders; the effect's state, never touched before, is touched
// now. The time of that block is the figure (measured by the clock); the counters give
// the page faults taken in it and the time of a block of the same effect later on.
void BM_FirstUseOfEffect(benchmark::State& state) {
    constexpr int kFxType = 338;
    const auto type = static_cast<int>(state.range(0));
    ScratchDataHome home;
    std::vector<std::vector<float>> buffers(2 * kStrips, std::vector<float>(kBlock));
    const auto render = [&](SkinthunderSynth& engine) {
        engine.beginBlock();
        for (int bus = 0; bus < kStrips; ++bus) {
            float* channels[2] = {buffers[2 * bus].data(), buffers[2 * bus + 1].data()};
            engine.setOutputChannels(2);
            engine.renderBlock(channels, kBlock, bus);
        }
        engine.endBlock(kBlock);
    };
    const auto minorFaults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return static_cast<double>(usage.ru_minflt);
    };
    using Clock = std::chrono::steady_clock;
    double faults = 0.0, laterSeconds = 0.0;
    for (auto _ : state) {
        auto engine = std::make_unique<SkinthunderSynth>();
        engine->prepare(kRate, kBlock);
        engine->noteOn(36, 127, 0, 0);
        for (int b = 0; b < 4; ++b)
            render(*engine);
        const double faultsBefore = minorFaults();
        const auto start = Clock::now();
        engine->applyParameter(kFxType, type / 11.0);
        render(*engine);
        const auto end = Clock::now();
        faults += minorFaults() - faultsBefore;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        for (int b = 0; b < 8; ++b)
            render(*engine);
        const auto laterStart = Clock::now();
        render(*engine);
        laterSeconds += std::chrono::duration<double>(Clock::now() - laterStart).count();
    }
    const auto blocks = static_cast<double>(state.iterations());
    state.counters["page_faults"] = faults / blocks;
    state.counters["later_block_us"] = 1e6 * laterSeconds / blocks;
}

// What a loaded sample holds against its decoded floats: an eight-second file (mono or
// stereo, argument) loaded with its mip-maps. Counted: the pages of its channel buffers
// that are resident (the frames; the zero tail behind them is reserved, not written)
// and the mip-map levels' storage.
void BM_LoadSample(benchmark::State& state) {
    const auto channels = static_cast<int>(state.range(0));
    ScratchDataHome home;
    const std::string path = home.file("sample.wav");
    skinthunder::tools::writeNoiseWav(path, channels, 44100, kFileFrames, 0.5f, 777);
    double held = 0.0;
    for (auto _ : state) {
        skinthunder::Sample sample(0);
        sample.load(path, true);
        state.PauseTiming();
        held = 0.0;
        for (int c = 0; c < channels; ++c) {
            const float* buffer = sample.channel(c) - skinthunder::Sample::kPadding;
            const size_t bytes = sizeof(float) * (2 * static_cast<size_t>(sample.frames) + 2 * skinthunder::Sample::kPadding);
            held += static_cast<double>(skinthunder::os::residentBytesOf(buffer, bytes));
            const rspl::MipMapFlt& levels = sample.mipMap(c);
            for (int level = 1; level < levels.getNbrTables(); ++level)
                held += sizeof(float) *
                        static_cast<double>(levels.getPaddingPre() + levels.getLevelLen(level) + levels.getPaddingPost());
        }
        state.ResumeTiming();
    }
    const double decoded = sizeof(float) * static_cast<double>(kFileFrames) * channels;
    state.counters["decoded_MB"] = decoded / 1048576.0;
    state.counters["held_MB"] = held / 1048576.0;
    state.counters["held_per_decoded"] = held / decoded;
}

// Start-up: one engine constructed with the built-in kit (empty settings folder) and
// prepared for 44100 Hz, as a plug-in instance starts. The destruction is not timed.
// Counters: the heap the engine keeps after construction, and after prepare; and how far
// the process's resident memory grew with the first engine (memory freed before may be
// used again, so this is a lower bound; a fresh process's figure is the start-up case of
// bench/plugin/PluginSong.cpp).
void BM_StartupWithBuiltInKit(benchmark::State& state) {
    ScratchDataHome home;
    double constructedMB = 0.0, preparedMB = 0.0, residentMB = -1.0;
    for (auto _ : state) {
        const size_t residentBefore = skinthunder::os::residentBytes();
        const size_t before = skinthunder::bench::heapBytesInUse();
        auto engine = std::make_unique<SkinthunderSynth>();
        constructedMB = (skinthunder::bench::heapBytesInUse() - before) / 1048576.0;
        engine->prepare(kRate, kBlock);
        preparedMB = (skinthunder::bench::heapBytesInUse() - before) / 1048576.0;
        state.PauseTiming();
        if (residentMB < 0.0)
            residentMB = (static_cast<double>(skinthunder::os::residentBytes()) - residentBefore) / 1048576.0;
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB_constructed"] = constructedMB;
    state.counters["heap_MB_prepared"] = preparedMB;
    state.counters["resident_MB_first"] = residentMB;
}

BENCHMARK(BM_Idle16Buses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_24VoicesOwnRateResampler)->Unit(benchmark::kMicrosecond)->Iterations(kTimedBlocks);
BENCHMARK(BM_24VoicesOwnRateDirect)->Unit(benchmark::kMicrosecond)->Iterations(kTimedBlocks);
BENCHMARK(BM_24VoicesPitchedResampler)->Unit(benchmark::kMicrosecond)->Iterations(kTimedBlocks);
BENCHMARK(BM_24VoicesPitchedDirect)->Unit(benchmark::kMicrosecond)->Iterations(kTimedBlocks);
BENCHMARK(BM_24Voices48kFilesResampler)->Unit(benchmark::kMicrosecond)->Iterations(kTimedBlocks);
BENCHMARK(BM_24VoicesHeavyEffects)->Unit(benchmark::kMicrosecond)->Iterations(kTimedBlocks);
BENCHMARK(BM_AllSlotsSwitchedInOneBlock)->Unit(benchmark::kMicrosecond)->Iterations(kTimedBlocks);
BENCHMARK(BM_StartupWithBuiltInKit)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PlainLoop24Voices)->Unit(benchmark::kMicrosecond)->Iterations(kTimedBlocks);
BENCHMARK(BM_FirstUseOfEffect)->DenseRange(1, 11)->ArgName("effect")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);
BENCHMARK(BM_LoadSample)->ArgName("channels")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
