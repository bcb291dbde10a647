// Cost of the plug-in binary's process call through the headless host: Skinthunder.vst3
// at 44100 Hz in 256-frame blocks with all 16 stereo outputs. One timed iteration is one
// process call (all 16 buses).
//
// The voice cases hold 24 voices in every timed block: 24 notes start once, before the
// timed loop, on eight-second stereo files (strip s on bus s, pitches spread over about
// +-4 semitones, long enough for every timed block); a run after which a bus has fallen
// silent is reported as an error. Also the idle block, and the start-up of one instance
// (component and controller created, connected and prepared) with its heap.
//
// SKINTHUNDER_BENCH_BUNDLE=<path to a Skinthunder.vst3> measures another build of the
// plug-in with the same program (scripts/bench-baseline.sh uses it).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/HeapUsage.h"
#include "plugin/vst3/Vst3Messages.h"
#include "tools/support/GeneratedSounds.h"
#include "tools/support/ScratchDataHome.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace {

using namespace Steinberg;
using namespace skinthunder;

constexpr double kRate = 44100.0;
constexpr int32 kBlock = 256;
constexpr int kStrips = 16;
constexpr int kVoices = 24;
constexpr int kTimedBlocks = 1000;
constexpr int kWarmUpBlocks = 16;
constexpr int kTimerBlocks = 48;
constexpr int kFileFrames = 8 * 44100;

std::string bundlePath() {
    const char* chosen = std::getenv("SKINTHUNDER_BENCH_BUNDLE");
    return chosen && *chosen ? chosen : SKINTHUNDER_PLUGIN_BUNDLE;
}

// One module and instance of the plug-in, prepared for 44100 Hz and 256-frame blocks.
class LoadedPlugin {
public:
    LoadedPlugin() {
        std::string error;
        module = vst3host::Module::load(bundlePath(), error, context.unknown());
        if (!module)
            throw std::runtime_error(error);
        instance = create(error);
        if (!instance)
            throw std::runtime_error(error);
        processor = FUnknownPtr<Vst::IConnectionPoint>(instance->component());
    }

    std::unique_ptr<vst3host::PluginInstance> create(std::string& error) {
        const vst3host::ClassInfo* audio = module->findClass(kVstAudioEffectClass);
        if (!audio) {
            error = "no audio module";
            return nullptr;
        }
        auto made = vst3host::PluginInstance::create(*module, context, audio->cid.data(), error);
        vst3host::ProcessConfig config;
        config.sampleRate = kRate;
        config.maxBlockSize = kBlock;
        if (made && !made->prepare(config, error))
            made.reset();
        return made;
    }

    // Every strip gets its own copy of an eight-second stereo file at 44100 Hz, sits on
    // bus s, plays like a drum strip (strip 16 too) at a pitch of its own, with the
    // resampler on or off, and the same three effects in its slots.
    void loadStrips(bool resampler, int fx1, int fx2, int fx3) {
        const std::string path = home.file("stereo.wav");
        tools::writeNoiseWav(path, 2, 44100, kFileFrames, 0.5f, 12345);
        for (int s = 0; s < kStrips; ++s) {
            const std::vector<uint8_t> record = StripTextRecord{s, 0, path}.encode();
            sendBinaryMessage(processor, context.unknown(), command::kImportCustomWav, record.data(),
                              static_cast<uint32_t>(record.size()));
        }
        for (int note = 52; note < 60; ++note) {
            const NoteAssignment assignment{note, note - 52};
            sendBinaryMessage(processor, context.unknown(), command::kAssignNote, &assignment, sizeof assignment);
        }
        auto& changes = instance->inputParameterChanges();
        const int types[3] = {fx1, fx2, fx3};
        changes.addChange(209 + 15, 0, 0.0);  // strip 16: no loop
        changes.addChange(289 + 15, 0, 0.0);  // strip 16: drum mode
        for (int s = 0; s < kStrips; ++s) {
            changes.addChange(static_cast<Vst::ParamID>(160 + s), 0, resampler ? 1.0 : 0.0);
            changes.addChange(static_cast<Vst::ParamID>(112 + s), 0, s / 15.0);
            changes.addChange(static_cast<Vst::ParamID>(16 + s), 0, 0.5 + (s - 7.5) / 7.5 / 6.0);
            for (int slot = 0; slot < 3; ++slot)
                changes.addChange(static_cast<Vst::ParamID>(338 + 16 * slot + s), 0, types[slot] / 11.0);
        }
        instance->process(kBlock);
    }

    void notesOn(int count) {
        for (int note = 36; note < 36 + count; ++note)
            instance->inputEvents().addNoteOn(0, static_cast<int16>(note), 0.8f);
    }

    void process() { instance->process(kBlock); }

    // The host's main thread: the processor's 10 ms timer runs, which empties the scope
    // rings and sends the displays, as it does between blocks in a host.
    void runTimers(int blocks) { context.runLoop().pumpTimers(1000.0 * blocks * kBlock / kRate); }

    bool everyBusSounds() const {
        for (int32 bus = 0; bus < kStrips; ++bus) {
            float peak = 0.0f;
            for (int32 k = 0; k < kBlock; ++k)
                peak = std::max(peak, std::fabs(instance->outputChannel(bus, 0)[k]));
            if (peak == 0.0f)
                return false;
        }
        return true;
    }

    bool everyBusSilent() const {
        for (int32 bus = 0; bus < kStrips; ++bus)
            for (int32 c = 0; c < 2; ++c)
                for (int32 k = 0; k < kBlock; ++k)
                    if (instance->outputChannel(bus, c)[k] != 0.0f)
                        return false;
        return true;
    }

    vst3host::HostContext context;

private:
    tools::ScratchDataHome home;
    std::unique_ptr<vst3host::Module> module;

public:
    std::unique_ptr<vst3host::PluginInstance> instance;
    IPtr<Vst::IConnectionPoint> processor;
};

// Processes one timed block; every kTimerBlocks blocks (about 280 ms; the scope rings hold
// 64 blocks) the host's timers run outside the timing. Pausing the timing costs two clock
// reads, a system call each on some machines: rarely, so that they weigh little in a
// block of a microsecond.
void timedProcess(benchmark::State& state, LoadedPlugin& plugin, int64_t& blocks) {
    if (++blocks % kTimerBlocks == 0) {
        state.PauseTiming();
        plugin.runTimers(kTimerBlocks);
        state.ResumeTiming();
    }
    plugin.process();
}

void reportRealTime(benchmark::State& state) {
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void runVoices(benchmark::State& state, bool resampler, int fx1, int fx2, int fx3) {
    LoadedPlugin plugin;
    plugin.loadStrips(resampler, fx1, fx2, fx3);
    plugin.notesOn(kVoices);
    for (int b = 0; b < kWarmUpBlocks; ++b)
        plugin.process();
    if (!plugin.everyBusSounds()) {
        state.SkipWithError("the voices did not start on every bus");
        return;
    }
    int64_t blocks = 0;
    for (auto _ : state)
        timedProcess(state, plugin, blocks);
    if (!plugin.everyBusSounds())
        state.SkipWithError("voices ended inside the timed blocks");
    reportRealTime(state);
}

void BM_Plugin24VoicesPitchedResampler(benchmark::State& state) {
    runVoices(state, true, 0, 0, 0);
}
void BM_Plugin24VoicesPitchedDirect(benchmark::State& state) {
    runVoices(state, false, 0, 0, 0);
}
// Four-band fuzz, reverb and delay in the three slots of every strip.
void BM_Plugin24VoicesHeavyEffects(benchmark::State& state) {
    runVoices(state, true, 5, 2, 11);
}

// 16 strips loaded and routed to their buses, nothing sounding.
void BM_PluginIdle16Buses(benchmark::State& state) {
    LoadedPlugin plugin;
    plugin.loadStrips(true, 0, 0, 0);
    for (int b = 0; b < 400 && !plugin.everyBusSilent(); ++b)
        plugin.process();
    for (int b = 0; b < kWarmUpBlocks; ++b)
        plugin.process();
    if (!plugin.everyBusSilent()) {
        state.SkipWithError("the plug-in is not silent");
        return;
    }
    int64_t blocks = 0;
    for (auto _ : state)
        timedProcess(state, plugin, blocks);
    reportRealTime(state);
}

// One instance created (component and controller, connected), initialised and prepared,
// with the built-in kit and an empty settings folder; the module stays loaded. The
// instance's release is not timed. Counter: the heap the instance keeps.
void BM_PluginStartup(benchmark::State& state) {
    LoadedPlugin plugin;
    plugin.instance.reset();
    double heapMB = 0.0;
    for (auto _ : state) {
        const size_t before = bench::heapBytesInUse();
        std::string error;
        auto instance = plugin.create(error);
        if (!instance) {
            state.SkipWithError(error.c_str());
            return;
        }
        heapMB = (bench::heapBytesInUse() - before) / 1048576.0;
        state.PauseTiming();
        instance.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = heapMB;
}

BENCHMARK(BM_PluginIdle16Buses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plugin24VoicesPitchedResampler)->Unit(benchmark::kMicrosecond)->Iterations(kTimedBlocks);
BENCHMARK(BM_Plugin24VoicesPitchedDirect)->Unit(benchmark::kMicrosecond)->Iterations(kTimedBlocks);
BENCHMARK(BM_Plugin24VoicesHeavyEffects)->Unit(benchmark::kMicrosecond)->Iterations(kTimedBlocks);
BENCHMARK(BM_PluginStartup)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
