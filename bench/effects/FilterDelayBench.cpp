// Cost of one 256-frame block at 44100 Hz of the FILTER (per type) and the DELAY.
#include "engine/effects/DelayEffect.h"
#include "engine/effects/FilterEffect.h"
#include "tests/support/Signals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int kBlock = 256;

// A few blocks of white noise, so the effects work on a real signal every iteration.
struct NoiseBlocks {
    static constexpr int kBlocks = 64;
    std::array<float, kBlock * kBlocks> left{};
    std::array<float, kBlock * kBlocks> right{};
    NoiseBlocks() {
        skinthunder::test::Noise noise(1);
        for (int i = 0; i < kBlock * kBlocks; ++i) {
            left[i] = 0.5f * noise.next();
            right[i] = 0.5f * noise.next();
        }
    }
    // Copies block n (counting round the stored blocks) into the two channels.
    void copyBlock(int n, float* toLeft, float* toRight) const {
        const int start = (n % kBlocks) * kBlock;
        std::copy(left.begin() + start, left.begin() + start + kBlock, toLeft);
        std::copy(right.begin() + start, right.begin() + start + kBlock, toRight);
    }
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
        noise().copyBlock(n, left.data(), right.data());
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
        noise().copyBlock(n, left.data(), right.data());
        fx->process(io, io, kBlock, channels);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        ++n;
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_DelayEffectBlock)->ArgNames({"channels", "pingpong"})->Args({2, 0})->Args({2, 1})->Args({1, 0});

}  // namespace
