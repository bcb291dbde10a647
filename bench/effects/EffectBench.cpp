// Cost of one 256-frame block of each effect on one strip at 44100 Hz, through the slot
// interface the engine dispatches to, with the parameter values given once (as the
// engine hands them over on change). The cases and their inputs keep the names and the
// signals of the earlier per-effect benchmarks, so the figures compare directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/effects/ChorusEffect.h"
#include "engine/effects/DelayEffect.h"
#include "engine/effects/DistofuzzEffect.h"
#include "engine/effects/FilterEffect.h"
#include "engine/effects/FlangerEffect.h"
#include "engine/effects/FourBandFuzzEffect.h"
#include "engine/effects/OverdriveEffect.h"
#include "engine/effects/PhaserEffect.h"
#include "engine/effects/RageclipEffect.h"
#include "engine/effects/ReverbEffect.h"
#include "engine/effects/SynthverbEffect.h"
#include "tools/support/NoiseSources.h"

namespace {

using skinthunder::Effect;
using skinthunder::EffectBlock;

constexpr int kBlock = 256;
constexpr double kRate = 44100.0;

using skinthunder::noise::Noise;
using skinthunder::noise::UniformNoise;

// A drum-like block: a decaying low tone plus noise (left and right from separate draws
// when `stereo`), copied in before every run so the effects never settle into silence.
struct DrumBlock {
    std::vector<float> left = std::vector<float>(kBlock);
    std::vector<float> right = std::vector<float>(kBlock);
    DrumBlock(unsigned seed, float hz, bool stereo) {
        UniformNoise noise(seed, 0.3f);
        for (int n = 0; n < kBlock; ++n) {
            const float tone = 0.6f * std::exp(-n / 120.0f) * std::sin(2.0f * 3.14159265f * hz * n / 44100.0f);
            left[n] = tone + noise.next();
            right[n] = stereo ? tone + noise.next() : 0.0f;
        }
    }
};

// 64 blocks of white noise, run in turn, so the effect works on a changing signal.
struct NoiseBlocks {
    static constexpr int kBlocks = 64;
    std::array<float, kBlock * kBlocks> left{};
    std::array<float, kBlock * kBlocks> right{};
    NoiseBlocks() {
        Noise noise(1);
        for (int i = 0; i < kBlock * kBlocks; ++i) {
            left[i] = 0.5f * noise.next();
            right[i] = 0.5f * noise.next();
        }
    }
};

const NoiseBlocks& noiseBlocks() {
    static const NoiseBlocks blocks;
    return blocks;
}

void setAll(Effect& fx, std::initializer_list<double> values) {
    int index = 0;
    for (double v : values)
        fx.setParameter(index++, v);
}

// Runs the prepared effect on a fixed drum block per iteration.
void runOnDrumBlock(benchmark::State& state, Effect& fx, const DrumBlock& input, int channels = 2) {
    std::vector<float> left(kBlock), right(kBlock);
    EffectBlock block;
    block.left = left.data();
    block.right = right.data();
    block.count = kBlock;
    block.channels = channels;
    for (auto _ : state) {
        std::copy(input.left.begin(), input.left.end(), left.begin());
        std::copy(input.right.begin(), input.right.end(), right.begin());
        fx.process(block);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// Runs the prepared effect on the noise blocks in turn.
void runOnNoise(benchmark::State& state, Effect& fx, int channels = 2) {
    std::array<float, kBlock> left{}, right{};
    EffectBlock block;
    block.left = left.data();
    block.right = right.data();
    block.count = kBlock;
    block.channels = channels;
    int n = 0;
    for (auto _ : state) {
        const int start = (n++ % NoiseBlocks::kBlocks) * kBlock;
        std::copy_n(noiseBlocks().left.begin() + start, kBlock, left.begin());
        std::copy_n(noiseBlocks().right.begin() + start, kBlock, right.begin());
        fx.process(block);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

template <typename T>
std::unique_ptr<T> prepared() {
    auto fx = std::make_unique<T>();
    fx->prepare(kRate, kBlock);
    return fx;
}

// ---- drive effects (mono, on a drum block)

void BM_DriveOverdriveBlock256(benchmark::State& state) {
    auto fx = prepared<skinthunder::OverdriveEffect>();
    setAll(*fx, {0.7, 0.8});
    runOnDrumBlock(state, *fx, DrumBlock(17, 80.0f, false));
}

// Argument: 1 lets the wide (AVX2) form run where the processor has it, 0 keeps the plain one.
void BM_DriveFourBandFuzzBlock256(benchmark::State& state) {
    auto fx = prepared<skinthunder::FourBandFuzzEffect>();
    fx->allowWideForm(state.range(0) != 0);
    runOnDrumBlock(state, *fx, DrumBlock(17, 80.0f, false));
}

void BM_DriveDistofuzzBlock256(benchmark::State& state) {
    auto fx = prepared<skinthunder::DistofuzzEffect>();
    setAll(*fx, {0.5, 0.8});
    runOnDrumBlock(state, *fx, DrumBlock(17, 80.0f, false));
}

void BM_DriveRageclipBlock256(benchmark::State& state) {
    auto fx = prepared<skinthunder::RageclipEffect>();
    setAll(*fx, {0.5, 0.5});
    runOnDrumBlock(state, *fx, DrumBlock(17, 80.0f, false));
}

// ---- FILTER and DELAY (on noise)

// Argument: filtertype value x 2 (0 low-pass, 1 high-pass, 2 band-pass).
void BM_FilterEffectBlock(benchmark::State& state) {
    auto fx = prepared<skinthunder::FilterEffect>();
    setAll(*fx, {static_cast<double>(state.range(0)) / 2.0, 0.6, 0.7, 0.5});
    runOnNoise(state, *fx);
}

// Arguments: channels (1 or 2), ping-pong (0 or 1).
void BM_DelayEffectBlock(benchmark::State& state) {
    auto fx = prepared<skinthunder::DelayEffect>();
    fx->setParameter(skinthunder::DelayEffect::kFeedback, 0.7);
    fx->setParameter(skinthunder::DelayEffect::kTone, 0.3);
    fx->setParameter(skinthunder::DelayEffect::kPingPong, static_cast<double>(state.range(1)));
    runOnNoise(state, *fx, static_cast<int>(state.range(0)));
}

// ---- reverbs and modulation (stereo, on a drum block, strip defaults)

// Argument: as for the four-band fuzz.
void BM_ReverbBlock256(benchmark::State& state) {
    auto fx = prepared<skinthunder::ReverbEffect>();
    fx->allowWideForm(state.range(0) != 0);
    runOnDrumBlock(state, *fx, DrumBlock(29, 90.0f, true));
}

void BM_SynthverbBlock256(benchmark::State& state) {
    auto fx = prepared<skinthunder::SynthverbEffect>();
    runOnDrumBlock(state, *fx, DrumBlock(29, 90.0f, true));
}

void BM_StChorusBlock256(benchmark::State& state) {
    auto fx = prepared<skinthunder::ChorusEffect>();
    setAll(*fx, {0.7, 0.4, 0.3, 0.12, 0.0});
    runOnDrumBlock(state, *fx, DrumBlock(29, 90.0f, true));
}

void BM_PhaserBlock256(benchmark::State& state) {
    auto fx = prepared<skinthunder::PhaserEffect>();
    setAll(*fx, {0.5, 0.7, 0.95});
    runOnDrumBlock(state, *fx, DrumBlock(29, 90.0f, true));
}

void BM_FlangerBlock256(benchmark::State& state) {
    auto fx = prepared<skinthunder::FlangerEffect>();
    setAll(*fx, {0.47, 0.1, 0.2, 0.9, 0.75});
    runOnDrumBlock(state, *fx, DrumBlock(29, 90.0f, true));
}

}  // namespace

BENCHMARK(BM_DriveOverdriveBlock256);
BENCHMARK(BM_DriveFourBandFuzzBlock256)->ArgName("wide")->Arg(1)->Arg(0);
BENCHMARK(BM_DriveDistofuzzBlock256);
BENCHMARK(BM_DriveRageclipBlock256);
BENCHMARK(BM_FilterEffectBlock)->ArgName("type")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_DelayEffectBlock)->ArgNames({"channels", "pingpong"})->Args({2, 0})->Args({2, 1})->Args({1, 0});
BENCHMARK(BM_ReverbBlock256)->ArgName("wide")->Arg(1)->Arg(0);
BENCHMARK(BM_SynthverbBlock256);
BENCHMARK(BM_StChorusBlock256);
BENCHMARK(BM_PhaserBlock256);
BENCHMARK(BM_FlangerBlock256);
