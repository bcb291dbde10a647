#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/rspl/HalfBandFilter.h"
#include "platform/rspl/InterpPack.h"
#include "platform/rspl/MipMapFlt.h"
#include "platform/rspl/ResamplerFlt.h"

namespace {

constexpr long kRate = 44100;

// One channel as the sound engine lays it out: frames of noise in -0.5..0.5, then as
// many zeros.
std::vector<float> engineBuffer(long frames) {
    std::vector<float> v(static_cast<size_t>(2 * frames), 0.0f);
    uint32_t state = 11;
    for (long i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        v[static_cast<size_t>(i)] = static_cast<float>(static_cast<int32_t>(state)) / 4294967296.0f;
    }
    return v;
}

// A 10-second sample in a 12-level mip-map (two for a stereo sample, read together),
// read by a resampler from the start.
struct LoadedResampler {
    static constexpr long kFrames = 10 * kRate;

    explicit LoadedResampler(bool stereo = false) {
        const std::vector<float> buffer = engineBuffer(kFrames);
        for (rspl::MipMapFlt* m : {&mm, &mm2}) {
            m->initSample(2 * kFrames, 80, 80, 12, rspl::kHalfBandCoefs41, 41);
            m->fillSample(buffer.data(), 2 * kFrames);
        }
        rs.setInterp(rspl::InterpPack::shared());
        if (stereo)
            rs.setSample(mm, mm2);
        else
            rs.setSample(mm);
    }

    LoadedResampler(const LoadedResampler&) = delete;
    LoadedResampler& operator=(const LoadedResampler&) = delete;

    // Moves the position back to the start before it runs off the end.
    void wrap() {
        if (rs.getPlaybackPos() > kFrames - 4096) {
            rs.setPlaybackPos(0.0);
        }
    }

    rspl::MipMapFlt mm;
    rspl::MipMapFlt mm2;
    rspl::ResamplerFlt rs;
};

// 256 output frames of a 10-second sample at a pitch given in 1/65536 octaves, mono or
// both channels of a stereo sample in one pass; the position wraps back before running
// off the end. At whole octaves (0, +1) the step is one frame of the level read and the
// frames are copied; elsewhere every frame is a kernel's convolution.
void interpolate256(benchmark::State& state, bool stereo) {
    LoadedResampler loaded(stereo);
    rspl::ResamplerFlt& rs = loaded.rs;
    rs.setPitch(static_cast<int32_t>(state.range(0)));
    std::vector<float> out(256), out2(256);
    for (auto _ : state) {
        loaded.wrap();
        rs.interpolateBlock(out.data(), out2.data(), 256);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(out2.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}

void BM_Interpolate256(benchmark::State& state) {
    interpolate256(state, false);
}
void BM_Interpolate256Stereo(benchmark::State& state) {
    interpolate256(state, true);
}

BENCHMARK(BM_Interpolate256)
    ->ArgName("pitch")
    ->Arg(0)        // the sample's own rate: copied
    ->Arg(-6554)    // -0.1 octave: level 0, full-band kernel
    ->Arg(32768)    // +0.5 octave: level 0, narrowed kernel
    ->Arg(65536)    // +1 octave: level 1, copied
    ->Arg(98304)    // +1.5 octaves: level 1, narrowed kernel
    ->Arg(-65536);  // -1 octave: level 0, full-band kernel
BENCHMARK(BM_Interpolate256Stereo)->ArgName("pitch")->Arg(0)->Arg(-6554)->Arg(32768)->Arg(98304);

// The same while a level change crossfades on every block (the worst case: both
// readings are computed).
void BM_Interpolate256Crossfading(benchmark::State& state) {
    LoadedResampler loaded;
    rspl::ResamplerFlt& rs = loaded.rs;
    std::vector<float> out(256);
    int32_t pitch = 65535;
    for (auto _ : state) {
        loaded.wrap();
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

// The 12 levels of a 1-second sample as a sample load builds them: over the sample's own
// buffer (its frames and as many zeros, padded), stored only as far as they are not zero.
void BM_BuildMipMap1s(benchmark::State& state) {
    std::vector<float> buffer(80, 0.0f);
    const std::vector<float> frames = engineBuffer(kRate);
    buffer.insert(buffer.end(), frames.begin(), frames.end());
    buffer.resize(buffer.size() + 80, 0.0f);
    for (auto _ : state) {
        rspl::MipMapFlt mm;
        mm.initLevels(buffer.data() + 80, 2 * kRate, kRate, 80, 80, 12, rspl::kHalfBandCoefs41, 41);
        benchmark::DoNotOptimize(mm.useTable(11));
    }
}
BENCHMARK(BM_BuildMipMap1s)->Unit(benchmark::kMicrosecond);

// The same levels built from a copy of the whole buffer, zero tail and all.
void BM_BuildMipMap1sCopied(benchmark::State& state) {
    const std::vector<float> buffer = engineBuffer(kRate);
    for (auto _ : state) {
        rspl::MipMapFlt mm;
        mm.initSample(2 * kRate, 80, 80, 12, rspl::kHalfBandCoefs41, 41);
        mm.fillSample(buffer.data(), 2 * kRate);
        benchmark::DoNotOptimize(mm.useTable(11));
    }
}
BENCHMARK(BM_BuildMipMap1sCopied)->Unit(benchmark::kMicrosecond);

void BM_BuildInterpPack(benchmark::State& state) {
    for (auto _ : state) {
        rspl::InterpPack pack;
        benchmark::DoNotOptimize(&pack);
    }
}
BENCHMARK(BM_BuildInterpPack)->Unit(benchmark::kMillisecond);

}  // namespace
