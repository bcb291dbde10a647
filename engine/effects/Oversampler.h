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

// Eight-times polyphase oversampler of one channel. Upsampling keeps the last eight
// input samples and computes each of the eight output phases from the eight taps that
// meet real samples; downsampling keeps the last 64 high-rate samples and evaluates the
// 64-tap sum only once per output sample, the other seven samples are just stored.
// The kernels are constant and shared by every instance: they are built once, on first
// construction, and never touched again.
class Oversampler {
public:
    static constexpr int kFactor = OversamplerKernel::kFactor;
    static constexpr int kTaps = OversamplerKernel::kTaps;

    // Binds the shared kernel (building it on the very first construction) and clears
    // the rings.
    Oversampler();

    // The kernel shared by all oversamplers. Built thread-safely on its first use; the
    // constructor makes that first use so the audio thread never builds it.
    static const OversamplerKernel& kernel();

    // Clears both rings and their write indices.
    void reset();

    // Pushes one input sample and writes the eight high-rate samples it spans into out:
    // out[j] = sum over k = 0..7 of ring[newest - k] x h[j + 8k], summed in order of k.
    // The loop runs over k outside and the eight phases inside, so the eight sums advance
    // side by side (and vectorise) while each keeps its order.
    void upsample(float input, float* out) {
        inputRing[inputWrite] = input;
        const float* h = taps->interpolator.data();
        float sum[kFactor] = {};
        for (int k = 0; k < kFactor; ++k) {
            const float x = inputRing[(inputWrite - k) & (kFactor - 1)];
            for (int j = 0; j < kFactor; ++j)
                sum[j] += x * h[j + kFactor * k];
        }
        for (int j = 0; j < kFactor; ++j)
            out[j] = sum[j];
        inputWrite = (inputWrite + 1) & (kFactor - 1);
    }

    // Takes eight high-rate samples and returns one output sample: the first sample is
    // pushed and the 64-tap sum taken with the newest sample on t[0]; the remaining seven
    // are only stored. The ring is kept newest-first and mirrored (every sample is stored
    // at p and p + 64), so the 64 samples of the sum always lie contiguously from the
    // write position; the sum runs in eight interleaved partial sums.
    float downsample(const float* in) {
        push(in[0]);
        const float* t = taps->decimator.data();
        const float* history = &decimatorRing[decimatorWrite];
        float partial[kFactor] = {};
        for (int m = 0; m < kTaps; m += kFactor)
            for (int l = 0; l < kFactor; ++l)
                partial[l] += history[m + l] * t[m + l];
        const float sum = ((partial[0] + partial[1]) + (partial[2] + partial[3])) +
                          ((partial[4] + partial[5]) + (partial[6] + partial[7]));
        for (int j = 1; j < kFactor; ++j)
            push(in[j]);
        return sum;
    }

    // True when a ring holds a value that is non-zero but below the smallest normal float.
    bool hasSubnormalState() const;

private:
    // Stores a sample as the newest: the write position moves down, so the sample k
    // steps older than the newest is at position + k.
    void push(float value) {
        decimatorWrite = (decimatorWrite - 1) & (kTaps - 1);
        decimatorRing[decimatorWrite] = value;
        decimatorRing[decimatorWrite + kTaps] = value;
    }

    const OversamplerKernel* taps;
    std::array<float, kFactor> inputRing{};
    std::array<float, 2 * kTaps> decimatorRing{};  // 64 samples, mirrored
    int inputWrite = 0;
    int decimatorWrite = 0;
};

}  // namespace skinthunder
