#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/rspl/HalfBandFilter.h"
#include "platform/rspl/InterpPack.h"
#include "platform/rspl/MipMapFlt.h"
#include "platform/rspl/ResamplerFlt.h"

namespace {

constexpr long kRate = 44100;

std::vector<float> noise(long frames)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> v(static_cast<size_t>(frames));
    for (float& x : v) {
        x = dist(rng);
    }
    return v;
}

// One channel as the sound engine lays it out: frames, then as many zeros.
std::vector<float> engineBuffer(long frames)
{
    std::vector<float> v = noise(frames);
    v.resize(static_cast<size_t>(2 * frames), 0.0f);
    return v;
}

// 256 output frames of a 10-second sample at a pitch given in 1/65536 octaves; the
// position wraps back before running off the end.
void BM_Interpolate256(benchmark::State& state)
{
    static const rspl::InterpPack interp;
    const long frames = 10 * kRate;
    const std::vector<float> buffer = engineBuffer(frames);
    rspl::MipMapFlt mm;
    mm.initSample(2 * frames, 80, 80, 12, rspl::kHalfBandCoefs41, 41);
    mm.fillSample(buffer.data(), 2 * frames);

    rspl::ResamplerFlt rs;
    rs.setInterp(interp);
    rs.setSample(mm);
    rs.setPitch(static_cast<int32_t>(state.range(0)));
    std::vector<float> out(256);
    for (auto _ : state) {
        if (rs.getPlaybackPos() > frames - 4096) {
            rs.setPlaybackPos(0.0);
        }
        rs.interpolateBlock(out.data(), 256);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_Interpolate256)
    ->ArgName("pitch")
    ->Arg(0)
    ->Arg(32768)    // +0.5 octave: level 0, narrowed kernel
    ->Arg(65536)    // +1 octave: level 1
    ->Arg(-65536);  // -1 octave

// The same while a level change crossfades on every block (the worst case: both
// readings are computed).
void BM_Interpolate256Crossfading(benchmark::State& state)
{
    static const rspl::InterpPack interp;
    const long frames = 10 * kRate;
    const std::vector<float> buffer = engineBuffer(frames);
    rspl::MipMapFlt mm;
    mm.initSample(2 * frames, 80, 80, 12, rspl::kHalfBandCoefs41, 41);
    mm.fillSample(buffer.data(), 2 * frames);

    rspl::ResamplerFlt rs;
    rs.setInterp(interp);
    rs.setSample(mm);
    std::vector<float> out(256);
    int32_t pitch = 65535;
    for (auto _ : state) {
        if (rs.getPlaybackPos() > frames - 4096) {
            rs.setPlaybackPos(0.0);
        }
        for (int i = 0; i < 8; ++i) {
            pitch = (pitch == 65535) ? 65537 : 65535;
            rs.setPitch(pitch);
            rs.interpolateBlock(out.data() + 32 * i, 32);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_Interpolate256Crossfading);

// Building the 12 levels of a 1-second sample the way a sample load does it.
void BM_BuildMipMap1s(benchmark::State& state)
{
    const std::vector<float> buffer = engineBuffer(kRate);
    for (auto _ : state) {
        rspl::MipMapFlt mm;
        mm.initSample(2 * kRate, 80, 80, 12, rspl::kHalfBandCoefs41, 41);
        mm.fillSample(buffer.data(), 2 * kRate);
        benchmark::DoNotOptimize(mm.useTable(11));
    }
}
BENCHMARK(BM_BuildMipMap1s)->Unit(benchmark::kMicrosecond);

void BM_BuildInterpPack(benchmark::State& state)
{
    for (auto _ : state) {
        rspl::InterpPack pack;
        benchmark::DoNotOptimize(&pack);
    }
}
BENCHMARK(BM_BuildInterpPack)->Unit(benchmark::kMillisecond);

}  // namespace
