#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/rspl/HalfBandFilter.h"
#include "platform/rspl/InterpPack.h"
#include "platform/rspl/MipMapFlt.h"
#include "platform/rspl/ResamplerFlt.h"
#include "tests/platform/rspl/SpectrumAnalysis.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

namespace {

using rspltest::kPi;
using rspltest::Spectrum;
using rspltest::toDb;

constexpr double kRate = 44100.0;
constexpr int32_t kOctave = 65536;

const rspl::InterpPack& sharedInterp() {
    static const rspl::InterpPack pack;
    return pack;
}

// Builds a mip-map the way the sound engine does: the frames followed by as many zeros,
// 80 frames of padding on each side, 12 levels.
std::unique_ptr<rspl::MipMapFlt> makeMipMap(const std::vector<float>& frames, long pad = 80) {
    auto mm = std::make_unique<rspl::MipMapFlt>();
    std::vector<float> buffer(2 * frames.size(), 0.0f);
    std::copy(frames.begin(), frames.end(), buffer.begin());
    const long len = static_cast<long>(buffer.size());
    EXPECT_TRUE(mm->initSample(len, pad, pad, 12, rspl::kHalfBandCoefs41, 41));
    EXPECT_EQ(mm->fillSample(buffer.data(), len), 0);
    return mm;
}

std::vector<float> sine(double freqHz, long frames, double amplitude = 0.5) {
    std::vector<float> v(static_cast<size_t>(frames));
    for (long i = 0; i < frames; ++i) {
        v[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(2.0 * kPi * freqHz * i / kRate));
    }
    return v;
}

std::vector<float> noise(long frames, unsigned seed) {
    return skinthunder::test::uniformNoise(static_cast<size_t>(frames), 0.5f, seed);
}

// Output n frames in blocks of 32, the sound engine's chunk size.
std::vector<float> render(rspl::ResamplerFlt& rs, long n) {
    std::vector<float> out(static_cast<size_t>(n));
    for (long done = 0; done < n; done += 32) {
        rs.interpolateBlock(out.data() + done, std::min(32L, n - done));
    }
    return out;
}

double pitchFactor(int32_t pitch) {
    return std::exp2(pitch / 65536.0);
}

class ResamplerFltTest : public ::testing::Test {
protected:
    void bind(const rspl::MipMapFlt& mm, int32_t pitch, double start) {
        rs.setInterp(sharedInterp());
        rs.setSample(mm);
        rs.setPlaybackPos(start);
        rs.clearBuffers();
        rs.setPitch(pitch);
    }

    rspl::ResamplerFlt rs;
};

TEST_F(ResamplerFltTest, PitchZeroFromAWholeFrameReproducesTheSample) {
    const std::vector<float> data = noise(5000, 1);
    const auto mm = makeMipMap(data);
    bind(*mm, 0, 100.0);
    const std::vector<float> out = render(rs, 4000);
    for (long i = 0; i < 4000; ++i) {
        ASSERT_EQ(out[i], data[100 + i]) << "frame " << i;
    }
    EXPECT_DOUBLE_EQ(rs.getPlaybackPos(), 4100.0);
}

// The main quality figure: a sine played at a pitch must come out at the right frequency
// and level, with every other component (aliases, images, interpolation error) at least
// 60 dB down. When the pitched frequency would lie above the output Nyquist, the whole
// output must stay 60 dB below the input instead.
TEST_F(ResamplerFltTest, PitchedSinesAreCleanAndOutOfBandContentIsRemoved) {
    struct Case {
        double inHz;
        int32_t pitch;
        double start;
    };
    const Case cases[] = {
        {1000, 0, 1000.5},  // pitch 0 from between two frames
        {15000, 0, 1000.25},
        {1000, kOctave, 1000.0},
        {5000, kOctave, 1000.37},
        {15000, kOctave, 1000.0},  // 30 kHz: must not alias to 14.1 kHz
        {15000, kOctave, 1000.61},
        {1000, -kOctave, 1000.0},
        {5000, -kOctave, 1000.0},
        {15000, -kOctave, 1000.3},    // image at 14.55 kHz must be removed
        {5000, kOctave / 2, 1000.0},  // fractional octaves read level 0 with a narrower kernel
        {10000, kOctave / 2, 1000.0},
        {20000, kOctave / 2, 1000.0},  // 28.3 kHz: removed
        {3000, kOctave + 19661, 1000.0},
        {12000, -45875, 1000.0},
        {2000, 2 * kOctave, 1000.0},
        {9000, 5 * kOctave / 2, 1000.0},  // 50.9 kHz: removed
    };
    const long fftLen = 8192;
    const long frames = 3 * 44100;
    for (const Case& c : cases) {
        const auto mm = makeMipMap(sine(c.inHz, frames));
        bind(*mm, c.pitch, c.start);
        render(rs, 256);  // settle: leaves the start of the read
        const Spectrum spectrum(render(rs, fftLen));

        const double outHz = c.inHz * pitchFactor(c.pitch);
        const double binHz = kRate / fftLen;
        std::ostringstream label;
        label << c.inHz << " Hz at " << c.pitch / 65536.0 << " octave(s) -> " << outHz << " Hz";
        if (outHz < 0.5 * kRate) {
            const size_t bin = spectrum.peakNear(static_cast<size_t>(std::lround(outHz / binHz)), 2);
            const double wanted = spectrum.amplitudeAt(bin);
            const double worst = spectrum.worstAmplitudeExcept(static_cast<long>(bin), 8);
            const double spurDb = toDb(worst) - toDb(wanted);
            std::cout << "[ rspl ] " << label.str() << ": level " << toDb(wanted / 0.5) << " dB, worst other component "
                      << spurDb << " dB\n";
            EXPECT_NEAR(std::fabs(static_cast<double>(bin) * binHz - outHz), 0.0, binHz) << label.str();
            EXPECT_NEAR(toDb(wanted / 0.5), 0.0, 0.1) << label.str();
            EXPECT_LT(spurDb, -60.0) << label.str();
        } else {
            const double worst = spectrum.worstAmplitudeExcept(-1, 0);
            const double db = toDb(worst) - toDb(0.5);
            std::cout << "[ rspl ] " << label.str() << " (above Nyquist): strongest output " << db
                      << " dB below the input\n";
            EXPECT_LT(db, -60.0) << label.str();
        }
    }
}

TEST_F(ResamplerFltTest, PositionStaysExactOverLongRuns) {
    const auto mm = makeMipMap(noise(64, 2));
    const int32_t pitches[] = {0, kOctave, -kOctave, kOctave / 2, 12345, -40000, 3 * kOctave + 7};
    const long blockSizes[] = {32, 1, 17, 64, 200, 5};
    std::vector<float> out(256);
    for (const int32_t pitch : pitches) {
        bind(*mm, pitch, 10.25);
        long produced = 0;
        for (int b = 0; produced < 1000000; ++b) {
            const long n = std::min(blockSizes[b % 6], 1000000 - produced);
            rs.interpolateBlock(out.data(), n);
            produced += n;
        }
        const double expected = 10.25 + 1e6 * pitchFactor(pitch);
        // The step is rounded to 2^-32 frame once; nothing else may drift.
        EXPECT_NEAR(rs.getPlaybackPos(), expected, 1e6 * std::ldexp(1.0, -33) + 1e-9) << "pitch " << pitch;
        EXPECT_EQ(rs.getPitch(), pitch);
    }
}

// A pitch sweep across several octaves, changed every 32 frames as the voices do, must
// track a slow sine exactly: levels and kernels are aligned and swap without a jump.
TEST_F(ResamplerFltTest, PitchSweepsAcrossLevelsTrackTheSignal) {
    const double hz = 1500.0;
    const auto mm = makeMipMap(sine(hz, 8 * 44100));
    bind(*mm, -3 * kOctave / 2, 1000.0);
    std::vector<float> block(32);
    double worst = 0.0;
    int32_t pitch = -3 * kOctave / 2;
    int32_t delta = kOctave / 40;
    for (int b = 0; b < 640; ++b) {
        rs.setPitch(pitch);
        const double start = rs.getPlaybackPos();
        const double stepFrames = pitchFactor(pitch);
        rs.interpolateBlock(block.data(), 32);
        for (int i = 0; i < 32; ++i) {
            const double pos = start + i * stepFrames;
            const double ideal = 0.5 * std::sin(2.0 * kPi * hz * pos / kRate);
            worst = std::max(worst, std::fabs(block[i] - ideal));
        }
        pitch += delta;
        if (pitch >= 5 * kOctave / 2 || pitch <= -3 * kOctave / 2) {
            delta = -delta;
        }
    }
    std::cout << "[ rspl ] sweep -1.5 .. +2.5 octaves: worst error " << toDb(worst / 0.5) << " dB\n";
    EXPECT_LT(toDb(worst / 0.5), -60.0);
}

// When a pitch change selects another level and kernel, the output fades over from the
// old reading to the new one instead of jumping to it. At the first frame after the
// change all three resamplers below read the same position, so the difference between
// the two fixed ones is the jump a hard switch would make.
TEST_F(ResamplerFltTest, LevelChangeCrossfadesInsteadOfJumping) {
    const auto mm = makeMipMap(noise(40000, 3));
    const int32_t oldPitch = 0;                // level 0, full-band kernel
    const int32_t newPitch = kOctave + 62000;  // level 1, narrowest kernel
    const long fade = rspl::ResamplerFlt::kFadeLen;
    double hardJump = 0.0;
    double ourJump = 0.0;
    for (int trial = 0; trial < 20; ++trial) {
        bind(*mm, oldPitch, 500.0 + 731.3 * trial);
        render(rs, 96);
        rspl::ResamplerFlt oldReading;
        rspl::ResamplerFlt newReading;
        for (rspl::ResamplerFlt* r : {&oldReading, &newReading}) {
            r->setInterp(sharedInterp());
            r->setSample(*mm);
            r->setPlaybackPos(rs.getPlaybackPos());
        }
        oldReading.setPitch(oldPitch);
        newReading.setPitch(newPitch);
        rs.setPitch(newPitch);

        const std::vector<float> mixed = render(rs, 2 * fade);
        const std::vector<float> before = render(oldReading, 1);
        const std::vector<float> after = render(newReading, 2 * fade);
        hardJump += std::fabs(after[0] - before[0]);
        ourJump += std::fabs(mixed[0] - before[0]);
        // Once the fade is over the output is the new reading alone.
        for (long i = fade; i < 2 * fade; ++i) {
            ASSERT_EQ(mixed[i], after[i]) << "trial " << trial << " frame " << i;
        }
    }
    EXPECT_GT(hardJump / 20, 0.05);  // the readings differ clearly on a full-band signal
    EXPECT_LT(ourJump, 0.05 * hardJump);
}

// Pitch changes that cancel out between two blocks, or arrive in the middle of a fade,
// must neither stall nor disturb the output.
TEST_F(ResamplerFltTest, PitchChangesDuringAndBeforeFadesSettle) {
    const auto mm = makeMipMap(noise(20000, 6));
    rspl::ResamplerFlt steady;
    steady.setSample(*mm);
    steady.setInterp(sharedInterp());
    steady.setPlaybackPos(300.0);
    steady.setPitch(kOctave / 3);
    bind(*mm, kOctave / 3, 300.0);
    EXPECT_EQ(render(rs, 100), render(steady, 100));

    rs.setPitch(2 * kOctave);  // another level...
    rs.setPitch(kOctave / 3);  // ...withdrawn before any frame was produced
    EXPECT_EQ(render(rs, 200), render(steady, 200));

    // Three readings in quick succession, then back: the output ends on the last one.
    const int32_t pitches[] = {kOctave + 1000, 2 * kOctave + 5000, kOctave / 3};
    for (const int32_t p : pitches) {
        rs.setPitch(p);
        steady.setPitch(p);
        std::vector<float> block(20);
        rs.interpolateBlock(block.data(), 20);
        steady.interpolateBlock(block.data(), 20);
    }
    render(rs, rspl::ResamplerFlt::kFadeLen);
    render(steady, rspl::ResamplerFlt::kFadeLen);
    EXPECT_DOUBLE_EQ(rs.getPlaybackPos(), steady.getPlaybackPos());
    EXPECT_EQ(render(rs, 100), render(steady, 100));
}

TEST_F(ResamplerFltTest, PlaysSilenceOutsideTheSampleAndNeverReadsOutOfBounds) {
    const std::vector<float> data = noise(300, 4);
    const auto wide = makeMipMap(data, 80);
    const auto narrow = makeMipMap(data, 0);  // every read near an edge takes the safe path
    const double starts[] = {-1e9, -5000.0, -30.5, -3.0, 280.25, 590.0, 700.0, 5000.0, 1e9};
    const int32_t pitches[] = {0, kOctave, 3 * kOctave + 100, 11 * kOctave, -2 * kOctave, 16 * kOctave};
    rspl::ResamplerFlt other;
    for (const double start : starts) {
        for (const int32_t pitch : pitches) {
            bind(*wide, pitch, start);
            other.setInterp(sharedInterp());
            other.setSample(*narrow);
            other.setPlaybackPos(start);
            other.setPitch(pitch);
            const std::vector<float> a = render(rs, 256);
            const std::vector<float> b = render(other, 256);
            for (long i = 0; i < 256; ++i) {
                ASSERT_TRUE(std::isfinite(a[i]));
                ASSERT_NEAR(a[i], b[i], 1e-6) << "start " << start << " pitch " << pitch << " frame " << i;
            }
            // Up to one octave the kernels reach at most 40 original frames: past the zero
            // tail (twice the frames) and before the start there is nothing to hear.
            // (Deep levels legitimately spread a frame over thousands of original frames.)
            const double lastPos = start + 255 * pitchFactor(pitch);
            if (pitch <= kOctave && (start >= 2 * 300 + 40 || lastPos <= -40)) {
                for (long i = 0; i < 256; ++i) {
                    ASSERT_EQ(a[i], 0.0f) << "start " << start << " pitch " << pitch;
                }
            }
        }
    }
}

TEST_F(ResamplerFltTest, OneFrameSampleIsPlayable) {
    const auto mm = makeMipMap({0.8f});
    for (const int32_t pitch : {0, kOctave, 5 * kOctave + 1234, -kOctave, 12 * kOctave}) {
        bind(*mm, pitch, 0.0);
        const std::vector<float> out = render(rs, 64);
        if (pitch == 0) {
            EXPECT_EQ(out[0], 0.8f);
            EXPECT_EQ(out[1], 0.0f);
        }
        for (float v : out) {
            ASSERT_TRUE(std::isfinite(v)) << "pitch " << pitch;
            ASSERT_LE(std::fabs(v), 1.0f) << "pitch " << pitch;
        }
    }
}

TEST_F(ResamplerFltTest, WithoutAReadySamplePlaysSilenceAndAdvances) {
    rspl::MipMapFlt unfinished;
    ASSERT_TRUE(unfinished.initSample(100, 80, 80, 12, rspl::kHalfBandCoefs41, 41));
    const std::vector<float> half(50, 1.0f);
    unfinished.fillSample(half.data(), 50);
    bind(unfinished, kOctave, 0.0);
    std::vector<float> out(64, 1.0f);
    rs.interpolateBlock(out.data(), 64);
    EXPECT_EQ(out, std::vector<float>(64, 0.0f));
    EXPECT_DOUBLE_EQ(rs.getPlaybackPos(), 128.0);

    rs.removeSample();
    std::fill(out.begin(), out.end(), 1.0f);
    rs.interpolateBlock(out.data(), 64);
    EXPECT_EQ(out, std::vector<float>(64, 0.0f));
}

TEST_F(ResamplerFltTest, RealTimeCallsDoNotAllocate) {
    if (!skinthunder::test::AllocationCounter::isAvailable()) {
        GTEST_SKIP() << "allocation counting is unavailable in sanitizer builds";
    }
    const auto mm = makeMipMap(noise(10000, 5));
    bind(*mm, 0, 0.0);
    std::vector<float> out(512);
    skinthunder::test::AllocationCounter counter;
    for (int b = 0; b < 200; ++b) {
        rs.setPitch((b * 40503) % (8 * kOctave) - 3 * kOctave);
        if (b % 50 == 0) {
            rs.setPlaybackPos(b * 10.5);
            rs.clearBuffers();
        }
        rs.interpolateBlock(out.data(), 32 + (b % 5) * 100);
    }
    rs.setSample(*mm);
    rs.removeSample();
    EXPECT_EQ(counter.count(), 0u);
}

TEST(InterpPack, InterpolatesBetweenFramesWithAFlatPassBand) {
    const rspl::InterpPack& pack = sharedInterp();
    // A sine well inside the pass band, read at many fractional positions.
    for (const double cyclesPerFrame : {0.01, 0.2, 0.38}) {
        std::vector<float> table(400);
        for (size_t i = 0; i < table.size(); ++i) {
            table[i] = static_cast<float>(std::sin(2.0 * kPi * cyclesPerFrame * static_cast<double>(i)));
        }
        double worst = 0.0;
        for (int i = 0; i < 1000; ++i) {
            const double x = 100.0 + i * 0.1371;
            const long pos = static_cast<long>(std::floor(x));
            const float frac = static_cast<float>(x - pos);
            const double expected = std::sin(2.0 * kPi * cyclesPerFrame * x);
            worst = std::max(worst, std::fabs(pack.interpolate(table.data(), pos, frac) - expected));
        }
        EXPECT_LT(toDb(worst), -60.0) << cyclesPerFrame;
    }
    // Every kernel passes DC unchanged at any phase.
    const std::vector<float> ones(100, 1.0f);
    for (int k = 0; k < pack.getNbrKernels(); ++k) {
        for (const float frac : {0.0f, 0.3f, 0.999f}) {
            EXPECT_NEAR(pack.interpolate(ones.data(), 50, frac, k), 1.0f, 1e-5f) << "kernel " << k;
        }
    }
}

TEST(InterpPack, FindKernelNeverPicksACutOffAboveTheStep) {
    const rspl::InterpPack& pack = sharedInterp();
    EXPECT_EQ(pack.findKernel(0.5), 0);
    EXPECT_EQ(pack.findKernel(1.0), 0);
    EXPECT_EQ(pack.findKernel(2.0), pack.getNbrKernels() - 1);
    EXPECT_EQ(pack.findKernel(8.0), pack.getNbrKernels() - 1);
    for (double step = 1.0; step < 2.0; step += 0.00731) {
        const int k = pack.findKernel(step);
        EXPECT_LE(pack.getKernelCutoff(k), 1.0 / step + 1e-12) << step;
        if (k > 0) {
            EXPECT_GT(pack.getKernelCutoff(k - 1), 1.0 / step) << step;  // the widest such kernel
        }
    }
}

// The two channels of a stereo sample read in one pass give what two resamplers give:
// exactly with the plain interpolators, to rounding with the wide ones. Pitches across
// levels and kernels, changes that crossfade, and starts near the ends (where the kernel
// window leaves the padding).
TEST(StereoResampler, OnePassMatchesOneResamplerPerChannel) {
    const rspl::InterpPack plain(false);
    const std::vector<float> left = noise(3000, 11);
    const std::vector<float> right = noise(3000, 12);
    const auto leftMap = makeMipMap(left);
    const auto rightMap = makeMipMap(right);
    struct Case {
        double start;
        int32_t pitch;
        int32_t nextPitch;  // from frame 100 on
    };
    const Case cases[] = {
        {10.0, 0, 0},
        {10.25, -6554, -6554},
        {0.0, kOctave / 2, kOctave / 2 + 7000},
        {100.5, 3 * kOctave / 2, kOctave - 1},
        {-50.0, -3 * kOctave, 2 * kOctave},
        {5900.0, 11 * kOctave, 11 * kOctave},
        {2950.3, 4000, 4000},
    };
    for (const rspl::InterpPack* pack : {&plain, &sharedInterp()}) {
        for (const Case& c : cases) {
            rspl::ResamplerFlt both, one, other;
            both.setInterp(*pack);
            one.setInterp(*pack);
            other.setInterp(*pack);
            both.setSample(*leftMap, *rightMap);
            one.setSample(*leftMap);
            other.setSample(*rightMap);
            for (rspl::ResamplerFlt* r : {&both, &one, &other}) {
                r->setPlaybackPos(c.start);
                r->setPitch(c.pitch);
            }
            std::vector<float> l(300), r(300), expectedL(300), expectedR(300);
            for (long done = 0; done < 300; done += 50) {
                if (done == 100) {
                    for (rspl::ResamplerFlt* res : {&both, &one, &other}) {
                        res->setPitch(c.nextPitch);
                    }
                }
                both.interpolateBlock(l.data() + done, r.data() + done, 50);
                one.interpolateBlock(expectedL.data() + done, 50);
                other.interpolateBlock(expectedR.data() + done, 50);
            }
            const float tolerance = pack->wideAvailable() ? 2e-6f : 0.0f;
            for (size_t i = 0; i < l.size(); ++i) {
                ASSERT_NEAR(l[i], expectedL[i], tolerance) << "start " << c.start << " frame " << i;
                ASSERT_NEAR(r[i], expectedR[i], tolerance) << "start " << c.start << " frame " << i;
            }
            EXPECT_DOUBLE_EQ(both.getPlaybackPos(), one.getPlaybackPos());
        }
    }
}

// A run of frames is the frame-by-frame interpolation: exactly in the plain form, to
// rounding in the wide one; it stops before the first frame past the last position.
TEST(InterpPack, RunsMatchFrameByFrameInterpolation) {
    const rspl::InterpPack plain(false);
    std::vector<float> table(2000), table2(2000);
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<float>(std::sin(0.05 * i));
        table2[i] = static_cast<float>(std::cos(0.031 * i) * 0.7);
    }
    for (const int kernel : {0, 5, 16}) {
        for (const int level : {0, 2}) {
            const int64_t start = (int64_t(300) << 32) + 123456789;
            const int64_t step = int64_t(1.37 * 4294967296.0);
            std::vector<float> d(200), d2(200), w(200), w2(200);
            const long lastPos = 1000;
            const long done = plain.interpolateRun(table.data(), table2.data(), start, step, level, lastPos, kernel,
                                                   d.data(), d2.data(), 200);
            long expectedDone = 0;
            for (long i = 0; i < 200; ++i) {
                const int64_t levelPos = (start + i * step) >> level;
                if ((levelPos >> 32) > lastPos) {
                    break;
                }
                ++expectedDone;
                const auto frac32 = static_cast<uint32_t>(levelPos & 0xFFFFFFFF);
                const long whole = static_cast<long>(levelPos >> 32);
                ASSERT_EQ(d[i], plain.interpolateFix(table.data(), whole, frac32, kernel)) << i;
                ASSERT_EQ(d2[i], plain.interpolateFix(table2.data(), whole, frac32, kernel)) << i;
            }
            EXPECT_EQ(done, expectedDone) << "kernel " << kernel << " level " << level;
            const long wideDone = sharedInterp().interpolateRun(table.data(), table2.data(), start, step, level,
                                                                lastPos, kernel, w.data(), w2.data(), 200);
            EXPECT_EQ(wideDone, done);
            for (long i = 0; i < done; ++i) {
                ASSERT_NEAR(w[i], d[i], 2e-6f) << i;
                ASSERT_NEAR(w2[i], d2[i], 2e-6f) << i;
            }
        }
    }
}

// A step of exactly one frame of the level read, from a whole frame, copies the level's
// frames: that is what the kernel at phase 0 gives. From a fraction of a frame the
// kernel runs.
TEST_F(ResamplerFltTest, UnitStepsCopyWhatTheKernelWouldGive) {
    const std::vector<float> data = noise(4000, 21);
    const auto mm = makeMipMap(data);
    struct Case {
        int32_t pitch;
        int level;
        double start;
    };
    const Case cases[] = {{0, 0, 37.0}, {kOctave, 1, 74.0}, {2 * kOctave, 2, 148.0}, {0, 0, -90.0}};
    for (const Case& c : cases) {
        bind(*mm, c.pitch, c.start);
        const std::vector<float> out = render(rs, 200);
        const long first = static_cast<long>(c.start) >> c.level;
        const long half = sharedInterp().getKernelHalfLen(0);
        const long len = mm->getLevelLen(c.level);
        for (long i = 0; i < 200; ++i) {
            const long at = first + i;
            // Where the kernel window would leave the padding, the level reads zero anyway.
            const bool windowInside = at - half + 1 >= -80 && at + half < len + 80;
            const float kernel = windowInside ? sharedInterp().interpolateFix(mm->useTable(c.level), at, 0u, 0) : 0.0f;
            ASSERT_EQ(out[i], kernel) << "pitch " << c.pitch << " frame " << i;
        }
    }
    bind(*mm, 0, 37.5);
    const std::vector<float> between = render(rs, 10);
    EXPECT_NE(between[3], data[40]);
    EXPECT_NEAR(between[3], sharedInterp().interpolate(mm->useTable(0), 40, 0.5f), 1e-6f);
}

// Frames taken in place are exactly the frames the copy would give, from where it would
// read them, and the resampler moves on as if it had copied them; where the copy case
// does not hold (a fraction of a frame, another pitch, a crossfade, frames beyond the
// readable storage) nothing is taken and nothing changes.
TEST_F(ResamplerFltTest, FramesTakenInPlaceAreTheFramesACopyWouldGive) {
    const std::vector<float> data = noise(4000, 41);
    const auto mm = makeMipMap(data);
    const auto other = makeMipMap(noise(4000, 42));
    struct Case {
        int32_t pitch;
        int level;
        double start;
        long frames;
    };
    const Case cases[] = {{0, 0, 37.0, 256}, {kOctave, 1, 74.0, 100}, {0, 0, -80.0, 64}, {0, 0, 3900.0, 180}};
    for (const Case& c : cases) {
        bind(*mm, c.pitch, c.start);
        rspl::ResamplerFlt copying;
        copying.setInterp(sharedInterp());
        copying.setSample(*mm);
        copying.setPlaybackPos(c.start);
        copying.clearBuffers();
        copying.setPitch(c.pitch);
        std::vector<float> copied(static_cast<size_t>(c.frames));
        copying.interpolateBlock(copied.data(), c.frames);

        const float* second = reinterpret_cast<const float*>(1);
        const float* taken = rs.takeFramesInPlace(c.frames, second);
        ASSERT_NE(taken, nullptr) << "pitch " << c.pitch << " from " << c.start;
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(taken, mm->useTable(c.level) + (static_cast<long>(c.start) >> c.level));
        for (long i = 0; i < c.frames; ++i)
            ASSERT_EQ(taken[i], copied[static_cast<size_t>(i)]) << "frame " << i;
        EXPECT_EQ(rs.getPlaybackPos(), copying.getPlaybackPos());
    }

    // Two channels bound together: the second one's frames from the same place.
    rs.setInterp(sharedInterp());
    rs.setSample(*mm, *other);
    rs.setPlaybackPos(500.0);
    rs.clearBuffers();
    rs.setPitch(0);
    const float* second = nullptr;
    ASSERT_EQ(rs.takeFramesInPlace(32, second), mm->useTable(0) + 500);
    EXPECT_EQ(second, other->useTable(0) + 500);

    // Not the copy case: nothing taken, the position unchanged.
    const auto refused = [&](const char* why) {
        const double before = rs.getPlaybackPos();
        const float* unused = nullptr;
        EXPECT_EQ(rs.takeFramesInPlace(64, unused), nullptr) << why;
        EXPECT_EQ(rs.getPlaybackPos(), before) << why;
    };
    bind(*mm, 0, 37.5);
    refused("a fraction of a frame");
    bind(*mm, 12345, 37.0);
    refused("a pitch between octaves");
    bind(*mm, 0, static_cast<double>(mm->getLevelLen(0) + 80 - 63));  // the last 63 readable frames
    refused("frames beyond the readable storage");
    bind(*mm, kOctave, 74.0);
    std::vector<float> out(64);
    rs.interpolateBlock(out.data(), 64);
    rs.setPitch(0);  // another level: a crossfade starts
    refused("a crossfade");
}

// The position ahead is the position that many frames later, whatever the pitch.
TEST_F(ResamplerFltTest, PositionAheadIsWhereTheFramesLeadTo) {
    const auto mm = makeMipMap(noise(2000, 31));
    for (const int32_t pitch : {0, 12345, -kOctave, 3 * kOctave + 17}) {
        bind(*mm, pitch, 3.75);
        for (const long frames : {0L, 1L, 31L, 64L, 65L, 300L}) {
            const double ahead = rs.getPlaybackPosAfter(frames);
            std::vector<float> out(static_cast<size_t>(frames) + 1);
            rs.interpolateBlock(out.data(), frames);
            EXPECT_EQ(rs.getPlaybackPos(), ahead) << "pitch " << pitch << " frames " << frames;
        }
    }
}

}  // namespace
