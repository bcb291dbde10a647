// Cost of the VST2 face of the plug-in, through the headless VST2 host: Skinthunder's VST2 entry
// at 44100 Hz in 256-frame blocks into its 32 outputs, idle and with the kit playing; the same
// wrapper around a processor that does almost nothing (the wrapper's own share of a block); the
// host's idle call (timers and the controller's values); a burst of automation of every
// parameter before one block.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/vst2host/Host.h"
#include "tools/vst2host/Module.h"
#include "tools/vst2host/Plugin.h"

namespace {

using namespace skinthunder::vst2host;

constexpr double kRate = 44100.0;
constexpr VstInt32 kBlock = 256;

struct Loaded {
    explicit Loaded(const char* binary) {
        std::string error;
        module = Module::load(binary, error);
        if (!module)
            throw std::runtime_error(error);
        plugin = Plugin::create(*module, host, error);
        if (!plugin)
            throw std::runtime_error(error);
        plugin->open();
        plugin->prepare(kRate, kBlock);
        plugin->resume();
    }
    ~Loaded() {
        plugin.reset();
        module.reset();
    }

    skinthunder::test::ScopedDataHome home;
    Host host;
    std::unique_ptr<Module> module;
    std::unique_ptr<Plugin> plugin;
};

void reportBlock(benchmark::State& state) {
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

// No voice sounds: what every block costs at least.
void BM_Vst2Entry_Idle(benchmark::State& state) {
    Loaded loaded(SKINTHUNDER_VST3_BINARY);
    for (auto _ : state)
        loaded.plugin->process(kBlock);
    reportBlock(state);
}
BENCHMARK(BM_Vst2Entry_Idle)->Unit(benchmark::kMicrosecond);

// The 16 kit sounds, retriggered every 200 blocks, each strip on its own output bus.
void BM_Vst2Entry_KitPlaying(benchmark::State& state) {
    Loaded loaded(SKINTHUNDER_VST3_BINARY);
    Plugin& plugin = *loaded.plugin;
    for (int s = 0; s < 16; ++s)
        plugin.setParameter(7 + 11 * s, static_cast<float>(s) / 15.0f);  // "Out index s+1"
    std::vector<HostMidiEvent> notes;
    for (uint8_t note = 36; note <= 51; ++note)
        notes.push_back({static_cast<VstInt32>(note - 36) * 4, {0x90, note, 100}});
    int64_t block = 0;
    for (auto _ : state) {
        if (block++ % 200 == 0)
            plugin.sendEvents(notes);
        plugin.process(kBlock);
    }
    reportBlock(state);
}
BENCHMARK(BM_Vst2Entry_KitPlaying)->Unit(benchmark::kMicrosecond);

// The wrapper around the tests' small processor: the wrapper's own share of a block (time info,
// events, parameter hand-over, 6 outputs) with a note and a parameter change in every block.
void BM_Vst2Wrapper_Overhead(benchmark::State& state) {
    Loaded loaded(SKINTHUNDER_WRAP_PLUGIN);
    Plugin& plugin = *loaded.plugin;
    const std::vector<HostMidiEvent> notes{{10, {0x90, 60, 100}}, {200, {0x80, 60, 0}}};
    float value = 0.0f;
    for (auto _ : state) {
        plugin.setParameter(0, value);
        value = value > 0.9f ? 0.0f : value + 0.01f;
        plugin.sendEvents(notes);
        plugin.process(kBlock);
    }
    reportBlock(state);
}
BENCHMARK(BM_Vst2Wrapper_Overhead)->Unit(benchmark::kMicrosecond);

// The host's idle call with nothing pending: the module's run loop and the look at the
// controller's 1157 values (a timer tick comes at most every 10 ms).
void BM_Vst2Entry_HostIdle(benchmark::State& state) {
    Loaded loaded(SKINTHUNDER_VST3_BINARY);
    for (auto _ : state)
        loaded.plugin->idle();
}
BENCHMARK(BM_Vst2Entry_HostIdle)->Unit(benchmark::kMicrosecond);

// Every parameter automated at once, then the block that hands them to the processor.
void BM_Vst2Entry_AllParametersThenBlock(benchmark::State& state) {
    Loaded loaded(SKINTHUNDER_VST3_BINARY);
    Plugin& plugin = *loaded.plugin;
    const VstInt32 count = plugin.effect()->numParams;
    float value = 0.25f;
    for (auto _ : state) {
        for (VstInt32 i = 0; i < count; ++i)
            plugin.setParameter(i, value);
        plugin.process(kBlock);
        value = value == 0.25f ? 0.75f : 0.25f;
    }
}
BENCHMARK(BM_Vst2Entry_AllParametersThenBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
