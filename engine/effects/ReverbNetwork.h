#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/effects/EffectMath.h"
#include "engine/effects/EffectStorage.h"

namespace skinthunder {

// Building blocks of the REVERB network. They do not own memory: the network keeps all
// delay storage in one pool and binds each block to its slice, so a rebuild for another
// sample rate only re-slices the pool. All arithmetic is single precision.
//
// Every value a block stores for a later sample (delay-line writes, interpolation and
// filter states) goes through a denormal flush: a value below the smallest normal float
// becomes 0. Normal signals are unaffected bit for bit. The slot's dither noise normally
// keeps every state far above that range, but a low-pass value of exactly 0 freezes the
// band limiter and blocks the noise; the decaying tail would then settle into denormals
// that stay for ever.

// A delay line read at a modulated position with first-order allpass interpolation.
// Used for the eight main lines of the network and for the one-sample pre-delay.
class ModulatedDelayLine {
public:
    // Binds the line to `length` floats of storage starting at `storage`. The write
    // index and the interpolation state restart at 0; the storage is not touched.
    void attach(float* storage, int length);

    // Zeroes the stored samples, then clearState. The write index and the interpolation
    // state stay, as a cleared reverb keeps its modulation running.
    void clear();
    // What clearing does besides the storage: a non-finite interpolation state restarts
    // at 0.
    void clearState();

    // One sample: reads at D = (N - 2) x position + 1 samples back (position 0 is one
    // sample, position 1 almost the whole line) with allpass interpolation
    // y = eta x buf[a] + buf[b] - eta x previous y, eta = 1 - frac(D); then writes
    // y x feedback + x. Returns y. `position` must stay in [0, 1) so that the read
    // never passes the write index.
    float step(float x, float feedback, float position);

    int length() const { return size; }
    int writePosition() const { return writeIndex; }
    float interpolationState() const { return previousOutput; }

private:
    friend class ReverbNetwork;  // runs four lines side by side over a block

    float* buffer = nullptr;
    int size = 0;
    int writeIndex = 0;
    float previousOutput = 0.0f;
};

// A slow random ramp between 0 and 1: the value climbs or falls with a slope drawn from
// a 16807 multiplicative generator each time it reaches an end (period between 22188 and
// 44955 samples per ramp), and the output follows the value through a one-pole smoother
// with a time constant of 5000 samples. It wobbles the read positions of the main lines.
class RandomSlopeLfo {
public:
    static constexpr float kShortestRamp = 22188.0f;

    // Fresh modulator: value 0, output 0, slope 1 / 22188, seed 1.
    void reset();

    // Advances one sample and returns the smoothed output.
    float tick();

    float output() const { return out; }
    float value() const { return current; }
    float slope() const { return step; }
    std::int32_t seed() const { return state; }

private:
    friend class ReverbNetwork;  // runs the modulator inside its feed loop

    // Draws a new slope magnitude 1 / (22188 + 0..22767) from the generator.
    float drawSlopeMagnitude() { return drawSlopeMagnitude(state); }
    static float drawSlopeMagnitude(std::int32_t& seed);

    std::int32_t state = 1;
    float current = 0.0f;
    float step = 1.0f / kShortestRamp;
    float out = 0.0f;
};

// A Schroeder allpass of fixed length with gain 0.68; five in series diffuse each
// output channel of the network.
class ReverbAllpass {
public:
    static constexpr float kGain = 0.68f;

    // Binds to `length` floats of storage; the index restarts at 0.
    void attach(float* storage, int length);
    // Zeroes the storage and restarts the index.
    void clear();
    // Restarts the index, the storage left as it is.
    void clearState() { index = 0; }
    // out = buf[i]; buf[i] = out x g + x; returns out - g x buf[i].
    float step(float x);

    // The same for count samples in place. count may not exceed the length: then no
    // sample of the block reads a slot the block has written, and runs of consecutive
    // slots go four at a time.
    void process(float* samples, int count);

    int length() const { return size; }

private:
    float* buffer = nullptr;
    int size = 0;
    int index = 0;
};

// Two identical cascaded first-order sections y = (x + x1) x p - k x y1, tuned by a
// control value v in 0..1: f = (v x q)^2, k = 3.6 f - 1.6 f^2 - 1, p = (k + 1) / 2,
// where q = min(44100 / rate, 1) keeps the cutoff at the same frequency above 44.1 kHz.
// DC gain is 1 and Nyquist is cancelled. The coefficients are recomputed (in single
// precision) only when the control value changes. v = 0 gives k = -1, p = 0: the filter
// then holds its last output.
// At v = 1 and 44.1 kHz or below the pole sits at -0.99999988, so the filter's exact
// response carries a tail at half the sample rate, about 1.2e-7 of the passing signal's
// accumulated Nyquist content, that takes minutes to decay.
class TwoPoleLowpass {
public:
    // Sets q for the rate (44100 when the rate is not positive) and forgets the cached
    // control value, so the next sample recomputes the coefficients.
    void setRate(int rate);
    // Zeroes both sections' states (the coefficients stay).
    void clear();
    // Filters one sample with control value v.
    float process(float x, float v);

    float rateFactor() const { return q; }
    float coefficientK() const { return k; }
    float coefficientP() const { return p; }

private:
    friend class ReverbNetwork;  // runs both filters inside its feed loop

    // Caches v and derives k and p from it.
    void setControl(float v);

    float q = 1.0f;
    float cached = -1.0f;
    float k = -1.0f;
    float p = 0.0f;
    float x1 = 0.0f, y1 = 0.0f;  // first section: previous input and output
    float x2 = 0.0f, y2 = 0.0f;  // second section
};

// The per-sample steps are defined here so that the network's loop can inline them.

inline float ModulatedDelayLine::step(float x, float feedback, float position) {
    const float delay = static_cast<float>(size - 2) * position + 1.0f;
    const int whole = static_cast<int>(delay);  // delay >= 1, so truncation is floor
    int a = writeIndex - whole;
    if (a < 0)
        a += size;
    int b = a - 1;
    if (b < 0)
        b += size;
    const float eta = 1.0f - (delay - static_cast<float>(whole));
    const float y = eta * buffer[a] + buffer[b] - eta * previousOutput;
    previousOutput = effectmath::flushDenormal(y);
    buffer[writeIndex] = effectmath::flushDenormal(y * feedback + x);
    if (++writeIndex >= size)
        writeIndex = 0;
    return y;
}

inline float RandomSlopeLfo::tick() {
    if (current >= 1.0f)
        step = -drawSlopeMagnitude();
    if (current <= 0.0f)
        step = drawSlopeMagnitude();
    current += step;
    out = (current + 5000.0f * out) * (1.0f / 5001.0f);
    return out;
}

inline float ReverbAllpass::step(float x) {
    const float out = buffer[index];
    const float stored = effectmath::flushDenormal(out * kGain + x);
    buffer[index] = stored;
    if (++index >= size)
        index = 0;
    return out - kGain * stored;
}

inline float TwoPoleLowpass::process(float x, float v) {
    if (v != cached)
        setControl(v);
    const float first = effectmath::flushDenormal((x + x1) * p - k * y1);
    x1 = x;
    y1 = first;
    const float second = effectmath::flushDenormal((first + x2) * p - k * y2);
    x2 = first;
    y2 = second;
    return second;
}

// The REVERB network for one sample rate: the mono feed (L + R) / 4 passes a one-sample
// pre-delay and a band limiter (a low-pass minus a second, lower low-pass), then feeds
// eight prime-length modulated lines that each feed back on themselves; four lines are
// summed with alternating signs per channel and diffused by a chain of five allpasses.
//
// Line lengths derive from len_j = 82 / 2^((8 - j) / 9) ms: main line i uses len_i (the
// left line of even i and the right line of odd i x 1.008), the left allpasses
// len_j x 0.105 and the right ones len_j x 0.1 for j = 3..7; a length of L ms is
// nextPrime(trunc(rate x L / 1000)) samples.
class ReverbNetwork {
public:
    static constexpr int kLines = 4;      // per channel
    static constexpr int kAllpasses = 5;  // per channel
    // Builds the network for 44100 Hz.
    ReverbNetwork();

    ReverbNetwork(const ReverbNetwork&) = delete;
    ReverbNetwork& operator=(const ReverbNetwork&) = delete;

    // Builds the network for `rate` Hz (44100 when not positive): new lengths, all
    // storage zero, fresh modulators and filters, feedback S = 0.5, filter values kept.
    // The pool is sized for the rate (about 83 KB at 44.1 kHz, 360 KB at 192 kHz) and
    // takes memory only as far as the network writes it (EffectStorage); this may
    // reserve memory: main thread only (construction and prepare).
    void build(int rate);

    // Zeroes every delay and allpass buffer (and the allpass indices) and both filters'
    // states; a pool nothing has written since it was last zero is left untouched. Modulators and the lines' interpolation states keep running; the latter
    // still hold the old tail's last outputs, so a faint trace of it (about 35 dB
    // below the uncleared tail) re-enters the cleared lines.
    void clear();

    // The most samples one call of the block form takes.
    static constexpr int kMaxBlock = 64;

    // count (1..kMaxBlock) stereo samples: the inputs are the dry signal, the outputs the
    // network's wet signal. The feed, the eight lines and the two allpass chains each run
    // over the whole block in turn, which gives the same result as running the network
    // sample by sample.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count);

    // One stereo sample in place.
    void process(float& left, float& right) { process(&left, &right, &left, &right, 1); }

    // S, the size feedback; each main line feeds back S x 0.954 and reads at about
    // S x 0.954 of its length.
    void setFeedback(float s) { feedback = s; }
    // Control value of the kept low-pass (0..1).
    void setLowpassValue(float v) { lowpassValue = v; }
    // Control value of the low-pass whose output is subtracted (0..1).
    void setHighpassValue(float v) { highpassValue = v; }

    float feedbackValue() const { return feedback; }
    float lowpassControl() const { return lowpassValue; }
    float highpassControl() const { return highpassValue; }
    int rate() const { return builtRate; }

    // Whether the wide form runs where the processor has it (see WideForm.h); both
    // forms give the same results.
    void allowWideForm(bool allow);

    // Nominal length of the pre-delay line: nextPrime(rate). The line is only ever read
    // one sample back (position 0, D = 1), which touches just the last two samples, so a
    // two-sample ring stands in for it with bit-identical output.
    int preDelayLength() const { return preDelayNominal; }
    int mainLineLength(int channel, int line) const { return lines[channel][line].length(); }
    int allpassLength(int channel, int stage) const { return allpasses[channel][stage].length(); }
    // The modulator of a main line. All eight start from the same seed and move in
    // lockstep, so one generator drives them all.
    const RandomSlopeLfo& lfo(int, int) const { return modulator; }
    // Floats held by the pool for the current rate.
    std::size_t storageFloats() const { return pool.size(); }
    // Whether the pool has been written since it was built or last cleared.
    bool storageWritten() const { return pool.written(); }
    // Main thread: see EffectStorage::populateIfUsed.
    void populateIfUsed() { pool.populateIfUsed(); }

    // len_j of the length table in ms (j = 0..8).
    static float lengthMs(int j);
    // Samples of a line of `ms` milliseconds at `rate`.
    static int lengthSamples(int rate, float ms);
    // Smallest m >= n (and >= 2) with no divisor from 2 to sqrt(m).
    static int nextPrime(int n);

private:
    static int totalFloats(int rate);
    // The mono feed (L + R) / 4 over a block through the pre-delay and the band limiter,
    // and the lines' common read position 0.012 x modulator + feedbackGain.
    void feedBlock(const float* inLeft, const float* inRight, float feedbackGain, float* feed, float* position,
                   int count);
    // The eight main lines over a block, side by side: each channel's sum[n] gets
    // y0 - y1 + y2 - y3 of its four lines' outputs for feed[n] at position[n]; the plain
    // and the wide form.
    void runLinesPlain(const float* feed, const float* position, float feedbackGain, float* sumLeft, float* sumRight,
                       int count);
    void runLinesWide(const float* feed, const float* position, float feedbackGain, float* sumLeft, float* sumRight,
                      int count);
    template <typename F, typename I>
    void runBank(const float* feed, const float* position, float feedbackGain, float* sumLeft, float* sumRight,
                 int count);

    EffectStorage pool;
    bool wide;
    int builtRate = 0;
    int preDelayNominal = 0;
    std::array<float, 2> preDelayStorage{};
    ModulatedDelayLine preDelay;
    std::array<std::array<ModulatedDelayLine, kLines>, 2> lines;
    RandomSlopeLfo modulator;
    std::array<std::array<ReverbAllpass, kAllpasses>, 2> allpasses;
    TwoPoleLowpass lowpass;
    TwoPoleLowpass highpass;
    float feedback = 0.5f;
    float lowpassValue = 0.0f;
    float highpassValue = 0.0f;
};

}  // namespace skinthunder
