// Cost of one 256-frame block at 44100 Hz of the FILTER (per type) and the DELAY.
#include "engine/effects/DelayEffect.h"
#include "engine/effects/FilterEffect.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>

namespace {

constexpr int kBlock = 256;

// A few blocks of white noise, so the effects work on a real signal every iteration.
struct NoiseBlocks {
    static constexpr int kBlocks = 64;
    std::array<float, kBlock * kBlocks> left{};
    std::array<float, kBlock * kBlocks> right{};
    NoiseBlocks() {
        std::uint32_t state = 1;
        for (int i = 0; i < kBlock * kBlocks; ++i) {
            state = state * 1664525u + 1013904223u;
            left[i] = 0.5f * static_cast<float>(static_cast<std::int32_t>(state)) / 2147483648.0f;
            state = state * 1664525u + 1013904223u;
            right[i] = 0.5f * static_cast<float>(static_cast<std::int32_t>(state)) / 2147483648.0f;
        }
    }
    const float* blockLeft(int n) const { return left.data() + (n % kBlocks) * kBlock; }
    const float* blockRight(int n) const { return right.data() + (n % kBlocks) * kBlock; }
};

const NoiseBlocks& noise() {
    static const NoiseBlocks blocks;
    return blocks;
}

// Argument: filtertype value x 2 (0 low-pass, 1 high-pass, 2 band-pass).
void BM_FilterEffectBlock(benchmark::State& state) {
    const double type = static_cast<double>(state.range(0)) / 2.0;
    auto fx = std::make_unique<skinthunder::FilterEffect>();
    fx->prepare(44100.0);
    std::array<float, kBlock> left{};
    std::array<float, kBlock> right{};
    int n = 0;
    for (auto _ : state) {
        const float* srcL = noise().blockLeft(n);
        const float* srcR = noise().blockRight(n);
        for (int i = 0; i < kBlock; ++i) {
            left[i] = srcL[i];
            right[i] = srcR[i];
        }
        fx->process(left.data(), right.data(), kBlock, type, 0.6, 0.7, 0.5, false, 2);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        ++n;
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_FilterEffectBlock)->ArgName("type")->Arg(0)->Arg(1)->Arg(2);

// Arguments: channels (1 or 2), ping-pong (0 or 1).
void BM_DelayEffectBlock(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    auto fx = std::make_unique<skinthunder::DelayEffect>();
    fx->setFeedback(0.7);
    fx->setTone(0.3);
    fx->setPingPong(static_cast<double>(state.range(1)));
    std::array<float, kBlock> left{};
    std::array<float, kBlock> right{};
    float* io[2] = {left.data(), right.data()};
    int n = 0;
    for (auto _ : state) {
        const float* srcL = noise().blockLeft(n);
        const float* srcR = noise().blockRight(n);
        for (int i = 0; i < kBlock; ++i) {
            left[i] = srcL[i];
            right[i] = srcR[i];
        }
        fx->process(io, io, kBlock, channels);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        ++n;
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_DelayEffectBlock)->ArgNames({"channels", "pingpong"})->Args({2, 0})->Args({2, 1})->Args({1, 0});

}  // namespace
