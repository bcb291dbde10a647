// Cost of one 256-frame stereo block of REVERB, SYNTHVERB, ST CHORUS, PHASER and FLANGER
// on one strip at 44100 Hz, through the entry points the slot dispatcher uses (including
// the per-block parameter updates of ST CHORUS and FLANGER), with the strip defaults.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/effects/ChorusEffect.h"
#include "engine/effects/SynthverbEffect.h"
#include "engine/effects/FlangerEffect.h"
#include "engine/effects/PhaserEffect.h"
#include "engine/effects/ReverbEffect.h"
#include "tests/support/Signals.h"

namespace {

using skinthunder::test::processInPlace;

constexpr int kBlock = 256;
constexpr int kRate = 44100;

// A drum-like stereo block (decaying tone plus noise), copied in before every run so
// the effects always work on signal rather than settled silence.
struct ReverbModulationInput {
    std::vector<float> left = std::vector<float>(kBlock);
    std::vector<float> right = std::vector<float>(kBlock);
    ReverbModulationInput() {
        skinthunder::test::UniformNoise noise(29, 0.3f);
        for (int n = 0; n < kBlock; ++n) {
            const float tone = 0.6f * std::exp(-n / 120.0f)
                               * std::sin(2.0f * 3.14159265f * 90.0f * n / kRate);
            left[n] = tone + noise.next();
            right[n] = tone + noise.next();
        }
    }
};

template <typename Run>
void runStereoBlock(benchmark::State& state, Run run) {
    const ReverbModulationInput input;
    std::vector<float> left(kBlock), right(kBlock);
    for (auto _ : state) {
        std::copy(input.left.begin(), input.left.end(), left.begin());
        std::copy(input.right.begin(), input.right.end(), right.begin());
        run(left.data(), right.data());
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_ReverbBlock256(benchmark::State& state) {
    auto effect = std::make_unique<skinthunder::ReverbEffect>();
    effect->rebuild(kRate);
    runStereoBlock(state, [&](float* l, float* r) { effect->process(l, r, kBlock); });
}

void BM_SynthverbBlock256(benchmark::State& state) {
    auto effect = std::make_unique<skinthunder::SynthverbEffect>();
    effect->clear();
    runStereoBlock(state, [&](float* l, float* r) { processInPlace(*effect, l, r, kBlock); });
}

void BM_StChorusBlock256(benchmark::State& state) {
    auto effect = std::make_unique<skinthunder::ChorusEffect>();
    effect->reset(kRate);
    runStereoBlock(state, [&](float* l, float* r) {
        effect->setParameters(0.7, 0.4, 0.3, 0.12, 0.0);
        processInPlace(*effect, l, r, kBlock);
    });
}

void BM_PhaserBlock256(benchmark::State& state) {
    skinthunder::PhaserEffect left;
    skinthunder::PhaserEffect right;
    left.setup(kRate, 440.0, 4000.0);
    right.setup(kRate, 420.0, 2000.0);
    for (auto* p : {&left, &right}) {
        p->setRate(0.5);
        p->setFeedback(0.7);
        p->setDepth(0.95);
    }
    runStereoBlock(state, [&](float* l, float* r) {
        left.process(l, kBlock);
        right.process(r, kBlock);
    });
}

void BM_FlangerBlock256(benchmark::State& state) {
    auto effect = std::make_unique<skinthunder::FlangerEffect>();
    effect->prepare(kRate);
    runStereoBlock(state, [&](float* l, float* r) {
        effect->setParameters(0.47, 0.1, 0.2, 0.9, 0.75);
        processInPlace(*effect, l, r, kBlock);
    });
}

}  // namespace

BENCHMARK(BM_ReverbBlock256);
BENCHMARK(BM_SynthverbBlock256);
BENCHMARK(BM_StChorusBlock256);
BENCHMARK(BM_PhaserBlock256);
BENCHMARK(BM_FlangerBlock256);
