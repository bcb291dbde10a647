// Renders a demo beat through the real plug-in: loads Skinthunder.vst3 in the headless
// host, gives its step sequencers their patterns with "updatenotes" messages (as the
// editor's step strips do), sets the loop strips up with parameter changes (as a host
// does), plays the transport at 120 BPM and writes the first output as a WAV file. The
// built-in kit plays kick, snare, hats, clap, tom and shaker; the two drum loops on loop
// strips 14 and 15 take one step per bar and alternate every four bars.
//
//   skinthunder-demo <out.wav> [--bars N] [--bundle path/to/Skinthunder.vst3]

#include "plugin/vst3/Vst3Messages.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/Render.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace skinthunder;
using namespace skinthunder::vst3host;
using namespace Steinberg;

namespace {

constexpr double kRate = 44100.0;
constexpr int32 kBlock = 256;
constexpr double kTempo = 120.0;

StepPattern pattern(int strip, int steps, std::initializer_list<int> on) {
    StepPattern p{};
    p.strip = strip;
    p.stepCount = steps;
    for (int step : on)
        p.steps[step] = 1;
    return p;
}

// The beat on 16 steps; the loop strips take one step per bar, so each loop plays a
// whole bar and starts again on the next. `loopStrip` is the loop that plays now.
std::vector<StepPattern> beat(int loopStrip) {
    return {
        pattern(0, 16, {0, 6, 8, 10}),                   // kick
        pattern(1, 16, {4, 12}),                         // snare
        pattern(4, 16, {0, 2, 4, 6, 8, 10, 12}),         // closed hat
        pattern(5, 16, {14}),                            // open hat
        pattern(6, 16, {12}),                            // clap
        pattern(8, 16, {11}),                            // tom
        pattern(12, 16, {1, 3, 5, 7, 9, 11, 13, 15}),    // shaker
        loopStrip == 13 ? pattern(13, 1, {0}) : pattern(13, 1, {}),
        loopStrip == 14 ? pattern(14, 1, {0}) : pattern(14, 1, {}),
    };
}

int fail(const std::string& message) {
    std::fprintf(stderr, "skinthunder-demo: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s <out.wav> [--bars N] [--bundle path/to/Skinthunder.vst3]\n", argv[0]);
        return 2;
    }
    const std::string outPath = argv[1];
    int bars = 8;
    std::string bundle = SKINTHUNDER_DEMO_BUNDLE;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--bars") == 0)
            bars = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--bundle") == 0)
            bundle = argv[++i];
    }

    std::string error;
    HostContext context;
    std::unique_ptr<Module> module = Module::load(bundle, error, context.unknown());
    if (!module)
        return fail(error);
    const ClassInfo* audioClass = module->findClass(kVstAudioEffectClass);
    if (!audioClass)
        return fail("no audio module in " + bundle);

    std::vector<std::vector<float>> out(2);
    {
        std::unique_ptr<PluginInstance> instance = PluginInstance::create(*module, context, audioClass->cid.data(), error);
        if (!instance)
            return fail(error);
        ProcessConfig config;
        config.sampleRate = kRate;
        config.maxBlockSize = kBlock;
        if (!instance->prepare(config, error))
            return fail(error);
        FUnknownPtr<Vst::IConnectionPoint> processor(instance->component());
        if (!processor)
            return fail("the processor takes no messages");

        // Loop strips 14 and 15 loop their bar and follow the host tempo; a little headroom.
        auto& changes = instance->inputParameterChanges();
        for (int strip : {13, 14}) {
            changes.addChange(static_cast<Vst::ParamID>(209 + strip), 0, 1.0);  // loop
            changes.addChange(static_cast<Vst::ParamID>(289 + strip), 0, 1.0);  // strip mode
            changes.addChange(static_cast<Vst::ParamID>(0 + strip), 0, 0.8);    // volume
        }
        changes.addChange(5, 0, 0.7);    // the open hat a little quieter
        changes.addChange(176, 0, 0.6);  // master volume: headroom for the summed kit

        instance->transport().tempo = kTempo;
        instance->transport().playing = true;

        const auto totalFrames = static_cast<int64>(bars * 4 * 60.0 / kTempo * kRate);
        out[0].reserve(static_cast<size_t>(totalFrames));
        out[1].reserve(static_cast<size_t>(totalFrames));
        int currentLoop = -1;
        for (int64 frame = 0; frame < totalFrames; frame += kBlock) {
            const double beats = frame / kRate * kTempo / 60.0;
            const int loopStrip = static_cast<int>(beats / 16.0) % 2 == 0 ? 13 : 14;  // four bars each
            if (loopStrip != currentLoop) {
                for (const StepPattern& p : beat(loopStrip))
                    if (sendBinaryMessage(processor, context.unknown(), command::kUpdateNotes, &p, sizeof p) !=
                        kResultOk)
                        return fail("the processor refused a step pattern");
                currentLoop = loopStrip;
            }
            if (instance->process(kBlock) != kResultOk)
                return fail("the processor refused a block");
            const int64 frames = std::min<int64>(kBlock, totalFrames - frame);
            for (int c = 0; c < 2; ++c) {
                const float* samples = instance->outputChannel(0, c);
                out[c].insert(out[c].end(), samples, samples + frames);
            }
            // The host's main thread: the processor's timer ticks in audio time.
            context.runLoop().pumpTimers(1000.0 * kBlock / kRate);
        }
    }

    if (!writeWav(outPath, out, kRate, error))
        return fail(error);
    std::printf("rendered %d bars (%.1f s) through %s to %s\n", bars, out[0].size() / kRate, bundle.c_str(),
                outPath.c_str());
    return 0;
}
