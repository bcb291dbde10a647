// Cost of one 256-frame block of each drive effect on one strip at 44100 Hz, through the
// same entry points the slot dispatcher uses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/effects/RageclipEffect.h"
#include "engine/effects/FourBandFuzzEffect.h"
#include "engine/effects/DistofuzzEffect.h"
#include "engine/effects/OverdriveEffect.h"
#include "tests/support/Signals.h"

namespace {

constexpr int kBlock = 256;

// A drum-like test block: a decaying low tone plus noise, refreshed before every run so
// the effects never settle into silence.
std::vector<float> driveBenchInput() {
    skinthunder::test::UniformNoise noise(17, 0.3f);
    std::vector<float> v(kBlock);
    for (int n = 0; n < kBlock; ++n)
        v[n] = 0.6f * std::exp(-n / 120.0f) * std::sin(2.0f * 3.14159265f * 80.0f * n / 44100.0f) + noise.next();
    return v;
}

template <typename Run>
void runDriveBlock(benchmark::State& state, Run run) {
    const std::vector<float> input = driveBenchInput();
    std::vector<float> left(kBlock), right(kBlock);
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), left.begin());
        run(left.data(), right.data());
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_DriveOverdriveBlock256(benchmark::State& state) {
    skinthunder::OverdriveEffect effect;
    runDriveBlock(state, [&](float* l, float* r) { effect.process(l, r, kBlock, 0.7, 0.8); });
}

void BM_DriveFourBandFuzzBlock256(benchmark::State& state) {
    skinthunder::FourBandFuzzEffect effect;
    runDriveBlock(state, [&](float* l, float* r) { effect.processSlot(l, r, kBlock); });
}

void BM_DriveDistofuzzBlock256(benchmark::State& state) {
    skinthunder::DistofuzzEffect effect;
    runDriveBlock(state, [&](float* l, float* r) { effect.processSlot(l, r, kBlock, 0.5, 0.8); });
}

void BM_DriveRageclipBlock256(benchmark::State& state) {
    skinthunder::RageclipEffect effect;
    effect.prepare(44100.0);
    runDriveBlock(state, [&](float* l, float* r) { effect.processSlot(l, r, kBlock, 0.5, 0.5); });
}

}  // namespace

BENCHMARK(BM_DriveOverdriveBlock256);
BENCHMARK(BM_DriveFourBandFuzzBlock256);
BENCHMARK(BM_DriveDistofuzzBlock256);
BENCHMARK(BM_DriveRageclipBlock256);
