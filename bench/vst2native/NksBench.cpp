// Cost of SkinthunderNKS through the headless VST2 host at 44100 Hz in 256-frame blocks into
// its 32 outputs: idle, with the kit playing, a host block four times longer than the effect
// was prepared for, a burst of automation of every parameter before one block, and the state
// saved and restored through the chunk.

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
constexpr VstInt32 kOutIndex = 112;  // strip k's output bus: round(15 x value)

struct Loaded {
    explicit Loaded(VstInt32 hostBlock = kBlock) {
        std::string error;
        module = Module::load(SKINTHUNDER_NKS_BINARY, error);
        if (!module)
            throw std::runtime_error(error);
        plugin = Plugin::create(*module, host, error);
        if (!plugin)
            throw std::runtime_error(error);
        plugin->open();
        plugin->prepare(kRate, hostBlock);
        plugin->dispatch(effSetBlockSize, 0, kBlock);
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

void reportFrames(benchmark::State& state, VstInt32 frames) {
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frames / kRate, benchmark::Counter::kIsRate);
}

// The 15 kit sounds (strip 16 has none), each strip on its own output bus.
std::vector<HostMidiEvent> routeKit(Plugin& plugin) {
    for (int s = 0; s < 16; ++s)
        plugin.setParameter(kOutIndex + s, static_cast<float>(s) / 15.0f);
    std::vector<HostMidiEvent> notes;
    for (uint8_t note = 36; note <= 51; ++note)
        notes.push_back({static_cast<VstInt32>(note - 36) * 4, {0x90, note, 100}});
    return notes;
}

// No voice sounds: what every block costs at least (time info, 16 buses, scopes).
void BM_Nks_Idle(benchmark::State& state) {
    Loaded loaded;
    for (auto _ : state)
        loaded.plugin->process(kBlock);
    reportFrames(state, kBlock);
}
BENCHMARK(BM_Nks_Idle)->Unit(benchmark::kMicrosecond);

// The kit retriggered every 12 blocks (3072 frames), so all 15 sounds play in every timed
// block: the shortest lasts about 3200 frames at its rate.
void BM_Nks_KitPlaying(benchmark::State& state) {
    Loaded loaded;
    Plugin& plugin = *loaded.plugin;
    const std::vector<HostMidiEvent> notes = routeKit(plugin);
    int64_t block = 0;
    for (auto _ : state) {
        if (block++ % 12 == 0)
            plugin.sendEvents(notes);
        plugin.process(kBlock);
    }
    reportFrames(state, kBlock);
}
BENCHMARK(BM_Nks_KitPlaying)->Unit(benchmark::kMicrosecond);

// One host block of 1024 frames, rendered as four pieces of 256 with its notes placed in them;
// the kit retriggered every 3 host blocks, so it plays throughout as above.
void BM_Nks_LongHostBlock(benchmark::State& state) {
    constexpr VstInt32 kHostBlock = 1024;
    Loaded loaded(kHostBlock);
    Plugin& plugin = *loaded.plugin;
    std::vector<HostMidiEvent> notes = routeKit(plugin);
    for (size_t i = 0; i < notes.size(); ++i)
        notes[i].deltaFrames = static_cast<VstInt32>(i) * 60;
    int64_t block = 0;
    for (auto _ : state) {
        if (block++ % 3 == 0)
            plugin.sendEvents(notes);
        plugin.process(kHostBlock);
    }
    reportFrames(state, kHostBlock);
}
BENCHMARK(BM_Nks_LongHostBlock)->Unit(benchmark::kMicrosecond);

// Every parameter automated from the host's thread while the effect runs, then the block that
// takes them (effect slots switch type in it).
void BM_Nks_AllParametersThenBlock(benchmark::State& state) {
    Loaded loaded;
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
BENCHMARK(BM_Nks_AllParametersThenBlock)->Unit(benchmark::kMicrosecond);

// The state as the host saves it, and restored while suspended.
void BM_Nks_GetChunk(benchmark::State& state) {
    Loaded loaded;
    int64_t bytes = 0;
    for (auto _ : state)
        bytes = static_cast<int64_t>(loaded.plugin->getChunk().size());
    state.counters["chunk_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Nks_GetChunk)->Unit(benchmark::kMillisecond);

void BM_Nks_SetChunk(benchmark::State& state) {
    Loaded loaded;
    loaded.plugin->suspend();
    const std::vector<uint8_t> chunk = loaded.plugin->getChunk();
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded.plugin->setChunk(chunk));
}
BENCHMARK(BM_Nks_SetChunk)->Unit(benchmark::kMillisecond);

}  // namespace
