// Cost of the full plug-in binary's process call, through the headless host: the real
// Skinthunder.vst3 at 44100 Hz in 256-frame blocks with all 16 stereo outputs, 24 voices
// of ten-second stereo files spread over the 16 buses (pitched, through the band-limited
// resampler), with and without three effects per strip, and idle. Reports the cost of
// one block and the real-time factor.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/Vst3Messages.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace {

using namespace Steinberg;
using namespace skinthunder;

constexpr double kRate = 44100.0;
constexpr int32 kBlock = 256;
constexpr int kVoices = 24;
// Blocks between two re-triggers: well inside the files' length at the lowest pitch.
constexpr int64_t kBlocksPerRound = 1500;

class LoadedPlugin {
public:
    LoadedPlugin(bool withVoices, int fx1, int fx2, int fx3) {
        std::string error;
        module = vst3host::Module::load(SKINTHUNDER_PLUGIN_BUNDLE, error, context.unknown());
        if (!module)
            throw std::runtime_error(error);
        const vst3host::ClassInfo* audio = module->findClass(kVstAudioEffectClass);
        instance = vst3host::PluginInstance::create(*module, context, audio->cid.data(), error);
        if (!instance)
            throw std::runtime_error(error);
        vst3host::ProcessConfig config;
        config.sampleRate = kRate;
        config.maxBlockSize = kBlock;
        if (!instance->prepare(config, error))
            throw std::runtime_error(error);
        processor = FUnknownPtr<Vst::IConnectionPoint>(instance->component());

        auto& changes = instance->inputParameterChanges();
        const int types[3] = {fx1, fx2, fx3};
        for (int s = 0; s < 16; ++s) {
            changes.addChange(static_cast<Vst::ParamID>(160 + s), 0, 1.0);            // resampling mode
            changes.addChange(static_cast<Vst::ParamID>(112 + s), 0, s / 15.0);       // strip s on bus s
            changes.addChange(static_cast<Vst::ParamID>(16 + s), 0, 0.3 + 0.03 * s);  // varied pitch
            for (int slot = 0; slot < 3; ++slot)
                changes.addChange(static_cast<Vst::ParamID>(338 + 16 * slot + s), 0, types[slot] / 11.0);
        }
        if (withVoices) {
            // Ten seconds of stereo noise-like material in every strip.
            const std::string path = home.dataHome() + "/stereo.wav";
            test::writeNoiseWav(path, 2, 48000, 480000, 0.5f, 12345);
            for (int s = 0; s < 16; ++s) {
                const std::vector<uint8_t> record = StripTextRecord{s, 0, path}.encode();
                sendBinaryMessage(processor, context.unknown(), command::kImportCustomWav, record.data(),
                                  static_cast<uint32_t>(record.size()));
            }
            // Notes 52..59 play strips 1..8 as well: 24 notes for 24 voices.
            for (int note = 52; note < 60; ++note) {
                const NoteAssignment assignment{note, note - 52};
                sendBinaryMessage(processor, context.unknown(), command::kAssignNote, &assignment, sizeof assignment);
            }
        }
        instance->process(kBlock);
    }

    void notesOn() {
        for (int note = 36; note < 36 + kVoices; ++note)
            instance->inputEvents().addNoteOn(0, static_cast<int16>(note), 0.8f);
    }

    void notesOff() {
        for (int note = 36; note < 36 + kVoices; ++note)
            instance->inputEvents().addNoteOff(0, static_cast<int16>(note), 0.0f);
    }

    void process() { instance->process(kBlock); }

private:
    test::ScopedDataHome home;
    vst3host::HostContext context;
    std::unique_ptr<vst3host::Module> module;

public:
    std::unique_ptr<vst3host::PluginInstance> instance;
    IPtr<Vst::IConnectionPoint> processor;
};

void run(benchmark::State& state, bool withVoices, int fx1, int fx2, int fx3) {
    LoadedPlugin plugin(withVoices, fx1, fx2, fx3);
    if (withVoices)
        plugin.notesOn();
    int64_t blocks = 0;
    for (auto _ : state) {
        if (withVoices && ++blocks % kBlocksPerRound == 0) {
            // The files run out: release every voice and start them all again, untimed.
            state.PauseTiming();
            plugin.notesOff();
            for (int k = 0; k < 50; ++k)
                plugin.process();
            plugin.notesOn();
            state.ResumeTiming();
        }
        plugin.process();
    }
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void BM_Plugin24Voices16Buses(benchmark::State& state) { run(state, true, 0, 0, 0); }
// Four-band fuzz, reverb and delay in the three slots of every strip.
void BM_Plugin24Voices16BusesHeavyEffects(benchmark::State& state) { run(state, true, 5, 2, 11); }
void BM_PluginIdle16Buses(benchmark::State& state) { run(state, false, 0, 0, 0); }

BENCHMARK(BM_Plugin24Voices16Buses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plugin24Voices16BusesHeavyEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PluginIdle16Buses)->Unit(benchmark::kMicrosecond);

}  // namespace
