// Renders a demo beat with the engine alone, no plug-in host: the built-in kit played
// by the step sequencers at 120 BPM, with the two drum loops on the loop strips.
//
//   skinthunder-demo <out.wav> [--bars N]

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/SkinthunderSynth.h"

using namespace skinthunder;

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;

StepPattern pattern(int strip, int steps, std::initializer_list<int> on) {
    StepPattern p{};
    p.strip = strip;
    p.stepCount = steps;
    for (int step : on)
        p.steps[step] = 1;
    return p;
}

// The beat: kick, snare, hats, claps and percussion on 16 steps; the loop strips take
// one step per bar, so each loop plays a whole bar and starts again on the next.
void setBeat(SkinthunderSynth& engine, int loopStrip) {
    engine.setStepPattern(pattern(0, 16, {0, 6, 8, 10}));           // kick
    engine.setStepPattern(pattern(1, 16, {4, 12}));                 // snare
    engine.setStepPattern(pattern(4, 16, {0, 2, 4, 6, 8, 10, 12}));  // closed hat
    engine.setStepPattern(pattern(5, 16, {14}));                    // open hat
    engine.setStepPattern(pattern(6, 16, {12}));                    // clap
    engine.setStepPattern(pattern(8, 16, {11}));                    // tom
    engine.setStepPattern(pattern(12, 16, {1, 3, 5, 7, 9, 11, 13, 15}));  // shaker
    engine.setStepPattern(pattern(13, 1, loopStrip == 13 ? std::initializer_list<int>{0} : std::initializer_list<int>{}));
    engine.setStepPattern(pattern(14, 1, loopStrip == 14 ? std::initializer_list<int>{0} : std::initializer_list<int>{}));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.wav> [--bars N]\n", argv[0]);
        return 2;
    }
    const std::string outPath = argv[1];
    int bars = 8;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--bars") == 0)
            bars = std::max(1, std::atoi(argv[++i]));

    SkinthunderSynth engine;
    engine.prepare(kRate, kBlock);
    // Loop strips 14 and 15 loop their bar and follow the host tempo.
    for (int strip : {13, 14}) {
        engine.applyParameter(209 + strip, 1.0);  // loop
        engine.applyParameter(289 + strip, 1.0);  // strip mode
        engine.applyParameter(0 + strip, 0.8);    // volume
    }
    engine.applyParameter(5, 0.7);    // the open hat a little quieter
    engine.applyParameter(176, 0.6);  // master volume: headroom for the summed kit

    const double tempo = 120.0;
    const int64_t totalFrames = static_cast<int64_t>(bars * 4 * 60.0 / tempo * kRate);
    std::vector<float> out(static_cast<size_t>(totalFrames) * 2);
    std::vector<float> left(kBlock), right(kBlock);
    float* buses[2] = {left.data(), right.data()};

    TransportState host;
    host.playing = true;
    host.tempoValid = true;
    host.tempo = tempo;
    host.projectTimeMusicValid = true;
    host.hostSampleRate = kRate;

    int currentLoop = -1;
    for (int64_t frame = 0; frame < totalFrames; frame += kBlock) {
        const double beats = frame / kRate * tempo / 60.0;
        const int loopStrip = static_cast<int>(beats / 16.0) % 2 == 0 ? 13 : 14;  // four bars each
        if (loopStrip != currentLoop) {
            setBeat(engine, loopStrip);
            currentLoop = loopStrip;
        }
        host.projectTimeMusic = beats;
        host.projectTimeSamples = frame;
        engine.beginBlock();
        engine.setTransport(host);
        engine.followTransport(kBlock);
        engine.setOutputChannels(2);
        engine.renderBlock(buses, kBlock, 0);
        engine.endBlock(kBlock);
        const int64_t frames = std::min<int64_t>(kBlock, totalFrames - frame);
        for (int64_t k = 0; k < frames; ++k) {
            out[2 * (frame + k)] = left[k];
            out[2 * (frame + k) + 1] = right[k];
        }
    }

    SF_INFO info{};
    info.channels = 2;
    info.samplerate = static_cast<int>(kRate);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(outPath.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "cannot write %s: %s\n", outPath.c_str(), sf_strerror(nullptr));
        return 1;
    }
    sf_writef_float(file, out.data(), totalFrames);
    sf_close(file);
    std::printf("rendered %d bars (%.1f s) to %s\n", bars, totalFrames / kRate, outPath.c_str());
    return 0;
}
