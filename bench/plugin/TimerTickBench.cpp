// The base cost of the plug-in in a host, with its editor closed: one tick of the processor's
// 10 ms timer through Skinthunder.vst3 in the headless host, into the connected controller,
// after the blocks of silence that 10 ms of audio bring (two blocks of 256 frames at 44100 Hz,
// not timed). One timed iteration is one tick; the counter gives the messages it sent.
//
// SKINTHUNDER_BENCH_BUNDLE=<path to a Skinthunder.vst3> measures another build of the plug-in
// with the same program.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tools/support/ScratchDataHome.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace {

using namespace skinthunder;

void BM_TimerTickEditorClosed(benchmark::State& state) {
    tools::ScratchDataHome home;
    vst3host::HostContext context;
    std::string error;
    const char* chosen = std::getenv("SKINTHUNDER_BENCH_BUNDLE");
    auto module =
        vst3host::Module::load(chosen && *chosen ? chosen : SKINTHUNDER_PLUGIN_BUNDLE, error, context.unknown());
    const vst3host::ClassInfo* audio = module ? module->findClass(kVstAudioEffectClass) : nullptr;
    auto instance = audio ? vst3host::PluginInstance::create(*module, context, audio->cid.data(), error) : nullptr;
    vst3host::ProcessConfig config;
    config.sampleRate = 44100.0;
    config.maxBlockSize = 256;
    if (!instance || !instance->prepare(config, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int k = 0; k < 100; ++k) {  // start-up reports and whatever the kit rings out
        instance->process(256);
        context.runLoop().pumpTimers(10.0);
    }
    const auto messagesBefore = context.messagesCreated();
    for (auto _ : state) {
        state.PauseTiming();
        instance->process(256);
        instance->process(256);
        state.ResumeTiming();
        context.runLoop().pumpTimers(10.0);
    }
    state.counters["messages"] =
        static_cast<double>(context.messagesCreated() - messagesBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TimerTickEditorClosed)->Unit(benchmark::kMicrosecond);

}  // namespace
