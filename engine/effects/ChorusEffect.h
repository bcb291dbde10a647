#pragma once

#include "engine/effects/Effect.h"
#include "engine/effects/EffectStorage.h"

namespace skinthunder {

// ST CHORUS slot effect of one strip: each channel runs through its own delay line whose
// read position follows a sine LFO (the right LFO a quarter period ahead of the left),
// the delayed signal is mixed onto the direct one, and a mid/side stage widens the
// result by up to 2.05 x the side signal.
//
// The sine comes from one 65536-entry table (one period) shared by every instance,
// read with linear interpolation. Each instance owns two delay lines of a power of two
// above the longest delay at the rate, 2 x 0.152 s (8192 floats each at 44.1 kHz,
// 32768 at the 192 kHz limit), sized by prepare and taking memory only as far as they
// are written (EffectStorage). A restart zeroes lines that were written and never
// allocates, so it may run on the audio thread.
//
// The parameter smoothers (state = target x (1 - a) + a x state) keep their state in
// double precision: in single precision the recursion stalls about a hundred steps of
// the float grid short of its target (a gain of 1 would settle at 0.999994); in double
// it lands on the float target exactly. Smoother states and output samples below the
// smallest normal float are written as 0, so decaying tails end in exact zeros and never
// leave denormals behind for the next effect in the strip.
class ChorusEffect final : public Effect {
public:
    // The parameters, in id order: chorusmix, chorusdelay, chorusrate, chorusdepth,
    // chorusspread.
    enum Parameter { kMix, kDelay, kRate, kDepth, kSpread, kParameterCount };

    static constexpr int kTableSize = 65536;
    static constexpr int kLineSize = 32768;
    static constexpr double kMaxRate = 192000.0;

    // Rate 44100 Hz (clamped rate 44100), LFO 3 Hz, depth 0.12, delay 0.026 s, mix 0.7,
    // spread 0, smoother coefficient exp(-2 pi / 176.4), lines zero. Builds the shared
    // sine table on first use.
    ChorusEffect();

    ChorusEffect(const ChorusEffect&) = delete;
    ChorusEffect& operator=(const ChorusEffect&) = delete;

    // Sizes the lines for the rate truncated to whole Hz (main thread) and restarts the
    // effect there (see restart).
    void prepare(double sampleRate, int maxBlockSize) override;

    // A slot switched to ST CHORUS or its bypass changed: restarts at the present rate.
    void reset() override;

    // Maps the raw normalised value (clamped to 0..1): mix = chorusmix; delay time =
    // chorusdelay^2 x 0.15 + 0.002 s (the square in single precision); LFO rate =
    // chorusrate x 10 Hz; depth = chorusdepth; spread = chorusspread.
    bool setParameter(int index, double value) override;

    // Processes the block in place.
    void process(const EffectBlock& block) override;
    void populateUsedStorage() override { lines.populateIfUsed(); }

    double mix() const { return mixValue; }
    double delayTime() const { return delaySeconds; }
    double rateHz() const { return lfoRate; }
    double depth() const { return depthValue; }
    float spread() const { return spreadValue; }
    double sampleRateHz() const { return sampleRate; }
    double workingRate() const { return clampedRate; }
    double phase() const { return lfoPhase; }
    float smoothedDelay() const { return delaySmoothed; }
    double smootherCoefficient() const { return coefficient; }
    float smoothedMix() const { return static_cast<float>(mixSmoothed); }
    float smoothedDepth() const { return static_cast<float>(depthSmoothed); }
    float smoothedSpread() const { return static_cast<float>(spreadSmoothed); }
    // Samples of each line in use at the current rate (a power of two).
    int activeLineLength() const { return lineMask + 1; }

    // The shared table: entry i = sin(i x 9.58738e-5), one full period.
    static const float* sineTable();

private:
    // Restarts the effect for `rate` Hz: the working rate c is the rate limited to
    // 1..192000; write index, LFO phase and smoothed delay restart at 0; the delay lines
    // are zeroed; the depth, mix and spread smoothers restart at 0 with coefficient
    // exp(-2 pi / (0.02 x rate)). Parameters are kept.
    void restart(int rate);

    // Reserves the lines for the working rate when they are not that long already.
    void sizeLines(int rate);

    EffectStorage lines;  // left line, then right line, lineCapacity each
    int lineCapacity = 0;
    const float* table = nullptr;

    double sampleRate = 44100.0;
    double clampedRate = 44100.0;
    double inverseRate = 1.0 / 44100.0;
    float halfRate = 22050.0f;
    int lineMask = kLineSize - 1;
    int writeIndex = 0;

    double lfoPhase = 0.0;
    float delaySmoothed = 0.0f;

    double lfoRate = 3.0;
    double depthValue = 0.12;
    double delaySeconds = 0.026;
    double mixValue = 0.7;
    float spreadValue = 0.0f;

    double coefficient = 0.0;
    double depthSmoothed = 0.0;
    double mixSmoothed = 0.0;
    double spreadSmoothed = 0.0;
};

}  // namespace skinthunder
