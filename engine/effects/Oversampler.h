#pragma once

#include <array>

namespace skinthunder {

// Evaluates the modified Bessel function I0 with the polynomial approximations of
// Abramowitz and Stegun (9.8.1 below 3.75, 9.8.2 above), good to about 2e-7 relative.
// The Kaiser window needs nothing better.
double besselI0(double x);

// Fills taps[0..n-1] with sin(a_i) / a_i for a_i = (i - n/2) x step (1 where |a_i| is
// below 1e-9). The sines come from the two-term recurrence s(i+1) = 2 cos(step) s(i) -
// s(i-1), so only two sines and one cosine are evaluated for the whole kernel.
void windowedSinc(float* taps, int n, double step);

// Multiplies taps[0..n-1] by a Kaiser window of shape beta centred between the two
// middle taps: w_i = I0(beta sqrt(1 - (2 (i - (n-1)/2) / (n-1))^2)) / I0(beta).
void kaiserWindow(float* taps, int n, double beta);

// The interpolation and decimation kernels of the eight-times oversampler: one
// 64-tap Kaiser-windowed sinc with its cut-off at a quarter of the 44100 Hz reference
// rate, normalised to unit sum for the decimator and scaled by 8 for the interpolator
// (zero stuffing leaves only one real sample in eight).
struct OversamplerKernel {
    static constexpr int kTaps = 64;
    static constexpr int kFactor = 8;
    static constexpr double kBeta = 6.4;

    std::array<float, kTaps> interpolator{};  // h, sum 8
    std::array<float, kTaps> decimator{};     // t, sum 1
    std::array<float, kTaps> windowed{};      // the windowed sinc before normalisation
    double windowedSum = 0.0;                 // S, the sum of the windowed taps
};

// Eight-times polyphase oversampler of one channel, run over blocks of up to kMaxBlock
// input samples. Upsampling keeps the last seven input samples and computes each of the
// eight output phases from the eight taps that meet real samples; downsampling keeps the
// last 63 high-rate samples and evaluates the 64-tap sum once per output sample (at the
// first of its eight high-rate samples). Both histories sit in front of the block in one
// contiguous buffer, so every sum reads consecutive samples.
// The kernels are constant and shared by every instance: they are built once, on first
// construction, and never touched again.
class Oversampler {
public:
    static constexpr int kFactor = OversamplerKernel::kFactor;
    static constexpr int kTaps = OversamplerKernel::kTaps;
    static constexpr int kMaxBlock = 64;

    // Binds the shared kernel (building it on the very first construction) and clears
    // the histories.
    Oversampler();

    // The kernel shared by all oversamplers. Built thread-safely on its first use; the
    // constructor makes that first use so the audio thread never builds it.
    static const OversamplerKernel& kernel();

    // Clears both histories.
    void reset();

    // Takes count (1..kMaxBlock) input samples, each times gain, and writes the 8 x count
    // high-rate samples they span into out: out[8 i + j] = sum over k = 0..7 of
    // x[i - k] gain x h[j + 8k], summed in order of k.
    void upsample(const float* in, float gain, int count, float* out);

    // Takes 8 x count (count 1..kMaxBlock) high-rate samples and writes count output
    // samples: out[i] = sum over k = 0..63 of t[k] x s[8 i - k], s[8 i] the newest.
    void downsample(const float* in, int count, float* out);

    // One sample each way (the block forms with count 1).
    void upsample(float input, float* out) { upsample(&input, 1.0f, 1, out); }
    float downsample(const float* in) {
        float out;
        downsample(in, 1, &out);
        return out;
    }

    // True when a history holds a value that is non-zero but below the smallest normal
    // float.
    bool hasSubnormalState() const;

    // True when both histories hold only zeros.
    bool resting() const;

    // Whether the wide form runs where the processor has it (see WideForm.h); both
    // forms give the same results.
    void allowWideForm(bool allow);

private:
    static constexpr int kInputHistory = kFactor - 1;
    static constexpr int kHighHistory = kTaps - 1;

    const OversamplerKernel* taps;
    bool wide;
    // Reversed decimator taps: reversed[m] = t[63 - m], so the sum for an output runs
    // forward over the 64 samples ending at its newest one.
    std::array<float, kTaps> reversed{};
    // The last input samples, then the block's; the last high-rate samples, then the
    // block's.
    std::array<float, kInputHistory + kMaxBlock> inputs{};
    std::array<float, kHighHistory + kFactor * kMaxBlock> highs{};
};

}  // namespace skinthunder
