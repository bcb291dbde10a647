#include "engine/effects/ReverbNetwork.h"

#include "engine/effects/WideForm.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace skinthunder {

namespace {

constexpr int kDefaultRate = 44100;
constexpr float kMainStretch = 1.008f;
constexpr float kLeftAllpassScale = 0.105f;
constexpr float kRightAllpassScale = 0.1f;
constexpr int kFirstAllpassLength = 3;  // allpasses use len_3 .. len_7

// Length in ms of main line `line` of `channel`: the left line of even lines and the
// right line of odd lines are stretched by 1.008 so the two channels decorrelate.
float mainLineMs(int channel, int line) {
    const bool stretched = (channel == 0) == (line % 2 == 0);
    const float ms = ReverbNetwork::lengthMs(line);
    return stretched ? ms * kMainStretch : ms;
}

float allpassMs(int channel, int stage) {
    const float ms = ReverbNetwork::lengthMs(kFirstAllpassLength + stage);
    return ms * (channel == 0 ? kLeftAllpassScale : kRightAllpassScale);
}

}  // namespace

// ---------------------------------------------------------------- ModulatedDelayLine

void ModulatedDelayLine::attach(float* storage, int length) {
    buffer = storage;
    size = length;
    writeIndex = 0;
    previousOutput = 0.0f;
}

void ModulatedDelayLine::clear() {
    std::fill(buffer, buffer + size, 0.0f);
    clearState();
}

void ModulatedDelayLine::clearState() {
    if (!std::isfinite(previousOutput))
        previousOutput = 0.0f;  // a trace of the tail, but never a NaN or an infinity
}

// ---------------------------------------------------------------- RandomSlopeLfo

void RandomSlopeLfo::reset() {
    state = 1;
    current = 0.0f;
    step = 1.0f / kShortestRamp;
    out = 0.0f;
}

float RandomSlopeLfo::drawSlopeMagnitude(std::int32_t& seed) {
    seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) * 16807u);
    // The generator's 31 bits scaled to (-22768, 0]; truncation towards zero.
    const double r = static_cast<double>(seed & 0x7FFFFFFF) * -4.656612873077393e-10 * 22768.0;
    const int spread = static_cast<int>(r);
    return 1.0f / static_cast<float>(22188 - spread);
}

// ---------------------------------------------------------------- ReverbAllpass

void ReverbAllpass::attach(float* storage, int length) {
    buffer = storage;
    size = length;
    index = 0;
}

void ReverbAllpass::process(float* samples, int count) {
    using Float4 = float __attribute__((vector_size(16)));
    using Int4 = std::int32_t __attribute__((vector_size(16)));
    const auto flush = [](Float4 v) {
        const Float4 magnitude = reinterpret_cast<Float4>(reinterpret_cast<Int4>(v) & 0x7fffffff);
        return reinterpret_cast<Float4>(reinterpret_cast<Int4>(v) & (magnitude < FLT_MIN ? Int4{} : Int4{} - 1));
    };
    int n = 0;
    while (n < count) {
        // A run of consecutive slots up to the end of the buffer or of the block.
        const int run = std::min(count - n, size - index);
        float* slots = buffer + index;
        float* x = samples + n;
        int k = 0;
        for (; k + 4 <= run; k += 4) {
            Float4 in, out;
            std::memcpy(&in, x + k, sizeof in);
            std::memcpy(&out, slots + k, sizeof out);
            const Float4 stored = flush(out * kGain + in);
            std::memcpy(slots + k, &stored, sizeof stored);
            const Float4 y = out - kGain * stored;
            std::memcpy(x + k, &y, sizeof y);
        }
        for (; k < run; ++k) {
            const float out = slots[k];
            const float stored = effectmath::flushDenormal(out * kGain + x[k]);
            slots[k] = stored;
            x[k] = out - kGain * stored;
        }
        n += run;
        index += run;
        if (index >= size)
            index = 0;
    }
}

void ReverbAllpass::clear() {
    std::fill(buffer, buffer + size, 0.0f);
    index = 0;
}

// ---------------------------------------------------------------- TwoPoleLowpass

void TwoPoleLowpass::setRate(int rate) {
    const float r = static_cast<float>(rate > 0 ? rate : kDefaultRate);
    q = std::min(44100.0f / r, 1.0f);
    cached = -1.0f;
}

void TwoPoleLowpass::setControl(float v) {
    cached = v;
    const float f = (v * q) * (v * q);
    k = 3.6f * f - 1.6f * f * f - 1.0f;
    p = (k + 1.0f) * 0.5f;
}

void TwoPoleLowpass::clear() {
    x1 = y1 = x2 = y2 = 0.0f;
}

// ---------------------------------------------------------------- ReverbNetwork

float ReverbNetwork::lengthMs(int j) {
    return 82.0f / std::pow(2.0f, static_cast<float>(8 - j) / 9.0f);
}

int ReverbNetwork::lengthSamples(int rate, float ms) {
    return nextPrime(static_cast<int>(static_cast<float>(rate) * ms / 1000.0f));
}

int ReverbNetwork::nextPrime(int n) {
    int m = std::max(n, 2);
    for (;; ++m) {
        bool prime = true;
        for (int d = 2; static_cast<long long>(d) * d <= m; ++d) {
            if (m % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime)
            return m;
    }
}

int ReverbNetwork::totalFloats(int rate) {
    int total = 0;
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kLines; ++i)
            total += lengthSamples(rate, mainLineMs(c, i));
        for (int j = 0; j < kAllpasses; ++j)
            total += lengthSamples(rate, allpassMs(c, j));
    }
    return total;
}

ReverbNetwork::ReverbNetwork() : wide(effectmath::wideFormAvailable()) {
    build(kDefaultRate);
}

void ReverbNetwork::allowWideForm(bool allow) {
    wide = allow && effectmath::wideFormAvailable();
}

void ReverbNetwork::build(int rate) {
    if (rate <= 0)
        rate = kDefaultRate;
    builtRate = rate;

    // A pool of exactly the rate's size: a lower rate gives memory back.
    pool.resize(static_cast<std::size_t>(totalFloats(rate)));
    float* next = pool.data();
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kLines; ++i) {
            const int n = lengthSamples(rate, mainLineMs(c, i));
            lines[c][i].attach(next, n);
            next += n;
        }
        for (int j = 0; j < kAllpasses; ++j) {
            const int n = lengthSamples(rate, allpassMs(c, j));
            allpasses[c][j].attach(next, n);
            next += n;
        }
    }

    preDelayNominal = nextPrime(rate);
    preDelayStorage.fill(0.0f);
    preDelay.attach(preDelayStorage.data(), static_cast<int>(preDelayStorage.size()));

    modulator.reset();
    lowpass.setRate(rate);
    highpass.setRate(rate);
    lowpass.clear();
    highpass.clear();
    feedback = 0.5f;
}

void ReverbNetwork::clear() {
    preDelay.clear();
    // The pool holds every line and allpass: zeroed in one go, and only when something
    // ran through it since it was last zero (an unused reverb stays untouched).
    pool.clear();
    for (auto& channel : lines)
        for (auto& line : channel)
            line.clearState();
    for (auto& channel : allpasses)
        for (auto& stage : channel)
            stage.clearState();
    lowpass.clear();
    highpass.clear();
}

namespace {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));
using Float8 = float __attribute__((vector_size(32)));
using Int8 = std::int32_t __attribute__((vector_size(32)));

// The eight main lines side by side (lanes 0..3 the left lines, 4..7 the right): the
// step of ModulatedDelayLine for each, with the lines' storage addressed from one base.
// Written for vectors F (floats) and I (integers) of 4 lanes (the plain form, one group
// per channel) or 8 lanes (the wide form, one group): the same lane arithmetic either way.
template <typename F, typename I>
struct LineBank {
    static constexpr int kLanes = static_cast<int>(sizeof(F) / sizeof(float));
    static constexpr int kGroups = 8 / kLanes;

    F span[kGroups], previous[kGroups];
    I size[kGroups], base[kGroups], write[kGroups];

    // Values below the smallest normal float become 0 (in place: a 32-byte vector is
    // not returned, whose calling convention differs between the two forms).
    [[gnu::always_inline]] static void flush(F& v) {
        const F magnitude = reinterpret_cast<F>(reinterpret_cast<I>(v) & 0x7fffffff);
        v = reinterpret_cast<F>(reinterpret_cast<I>(v) & (magnitude < FLT_MIN ? 0 : -1));
    }

    [[gnu::always_inline]] void run(float* storage, const float* feed, const float* position, float feedbackGain,
                                    float* sumLeft, float* sumRight, int count) {
        for (int n = 0; n < count; ++n) {
            float y[8];
            for (int g = 0; g < kGroups; ++g) {
                const F delay = span[g] * position[n] + 1.0f;
                const I whole = __builtin_convertvector(delay, I);  // delay >= 1: truncation is floor
                I a = write[g] - whole;
                a += a < 0 ? size[g] : I{};
                I b = a - 1;
                b += b < 0 ? size[g] : I{};
                const F eta = 1.0f - (delay - __builtin_convertvector(whole, F));
                const I at = base[g] + a;
                const I before = base[g] + b;
                F newer, older;
                for (int l = 0; l < kLanes; ++l) {
                    newer[l] = storage[at[l]];
                    older[l] = storage[before[l]];
                }
                const F out = eta * newer + older - eta * previous[g];
                previous[g] = out;
                flush(previous[g]);
                F stored = out * feedbackGain + feed[n];
                flush(stored);
                const I slot = base[g] + write[g];
                for (int l = 0; l < kLanes; ++l)
                    storage[slot[l]] = stored[l];
                write[g] += 1;
                write[g] = write[g] >= size[g] ? I{} : write[g];
                std::memcpy(y + kLanes * g, &out, sizeof out);
            }
            sumLeft[n] = ((y[0] - y[1]) + y[2]) - y[3];
            sumRight[n] = ((y[4] - y[5]) + y[6]) - y[7];
        }
    }
};

}  // namespace

template <typename F, typename I>
[[gnu::always_inline]] inline void ReverbNetwork::runBank(const float* feed, const float* position, float feedbackGain,
                                                          float* sumLeft, float* sumRight, int count) {
    using Bank = LineBank<F, I>;
    float* const storage = pool.data();
    Bank bank;
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kLines; ++i) {
            const ModulatedDelayLine& line = lines[c][i];
            const int lane = kLines * c + i;
            const int g = lane / Bank::kLanes;
            const int l = lane % Bank::kLanes;
            bank.span[g][l] = static_cast<float>(line.size - 2);
            bank.previous[g][l] = line.previousOutput;
            bank.size[g][l] = line.size;
            bank.base[g][l] = static_cast<std::int32_t>(line.buffer - storage);
            bank.write[g][l] = line.writeIndex;
        }
    }
    bank.run(storage, feed, position, feedbackGain, sumLeft, sumRight, count);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kLines; ++i) {
            const int lane = kLines * c + i;
            lines[c][i].previousOutput = bank.previous[lane / Bank::kLanes][lane % Bank::kLanes];
            lines[c][i].writeIndex = bank.write[lane / Bank::kLanes][lane % Bank::kLanes];
        }
    }
}

void ReverbNetwork::runLinesPlain(const float* feed, const float* position, float feedbackGain, float* sumLeft,
                                  float* sumRight, int count) {
    runBank<Float4, Int4>(feed, position, feedbackGain, sumLeft, sumRight, count);
}

SKINTHUNDER_TARGET_WIDE void ReverbNetwork::runLinesWide(const float* feed, const float* position, float feedbackGain,
                                                         float* sumLeft, float* sumRight, int count) {
    runBank<Float8, Int8>(feed, position, feedbackGain, sumLeft, sumRight, count);
}

void ReverbNetwork::feedBlock(const float* inLeft, const float* inRight, float feedbackGain, float* feed,
                              float* position, int count) {
    using effectmath::flushDenormal;
    // Every recursion of the feed in one loop, its state in registers, so the processor
    // overlaps them. The arithmetic is that of the parts' own steps:
    // - the pre-delay, a two-sample ModulatedDelayLine read at position 0 (D = 1,
    //   eta = 1): y = (newer + older) - previous y, where the slot at the write index
    //   holds the older of the two stored samples; it then stores y x 0 + x, which for a
    //   finite y is x;
    // - the two TwoPoleLowpass filters; the second one's output is subtracted;
    // - the RandomSlopeLfo, whose output gives the read position.
    float* const slots = preDelay.buffer;
    const int write = preDelay.writeIndex;
    float older = slots[write];
    float newer = slots[1 - write];
    float previous = preDelay.previousOutput;

    if (lowpassValue != lowpass.cached)
        lowpass.setControl(lowpassValue);
    if (highpassValue != highpass.cached)
        highpass.setControl(highpassValue);
    const float lp = lowpass.p, lk = lowpass.k, hp = highpass.p, hk = highpass.k;
    float lx1 = lowpass.x1, ly1 = lowpass.y1, lx2 = lowpass.x2, ly2 = lowpass.y2;
    float hx1 = highpass.x1, hy1 = highpass.y1, hx2 = highpass.x2, hy2 = highpass.y2;

    float value = modulator.current;
    float slope = modulator.step;
    float smoothed = modulator.out;
    std::int32_t seed = modulator.state;

    for (int n = 0; n < count; ++n) {
        const float x = (inLeft[n] + inRight[n]) * 0.25f;
        const float y = (newer + older) - previous;
        previous = flushDenormal(y);
        older = newer;
        newer = flushDenormal(x);
        if (!(y - y == 0.0f))  // y is not finite: y x 0 is NaN
            newer = flushDenormal(y * 0.0f + x);

        const float first = flushDenormal((y + lx1) * lp - lk * ly1);
        lx1 = y;
        ly1 = first;
        const float kept = flushDenormal((first + lx2) * lp - lk * ly2);
        lx2 = first;
        ly2 = kept;
        const float lowFirst = flushDenormal((kept + hx1) * hp - hk * hy1);
        hx1 = kept;
        hy1 = lowFirst;
        const float lows = flushDenormal((lowFirst + hx2) * hp - hk * hy2);
        hx2 = lowFirst;
        hy2 = lows;
        feed[n] = kept - lows;

        if (value >= 1.0f)
            slope = -RandomSlopeLfo::drawSlopeMagnitude(seed);
        if (value <= 0.0f)
            slope = RandomSlopeLfo::drawSlopeMagnitude(seed);
        value += slope;
        smoothed = (value + 5000.0f * smoothed) * (1.0f / 5001.0f);
        position[n] = 0.012f * smoothed + feedbackGain;
    }

    const int next = (write + count) & 1;
    slots[next] = older;
    slots[1 - next] = newer;
    preDelay.writeIndex = next;
    preDelay.previousOutput = previous;
    lowpass.x1 = lx1;
    lowpass.y1 = ly1;
    lowpass.x2 = lx2;
    lowpass.y2 = ly2;
    highpass.x1 = hx1;
    highpass.y1 = hy1;
    highpass.x2 = hx2;
    highpass.y2 = hy2;
    modulator.current = value;
    modulator.step = slope;
    modulator.out = smoothed;
    modulator.state = seed;
}

void ReverbNetwork::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count) {
    pool.markWritten();
    const float b = feedback * 0.954f;

    // The mono feed, delayed one sample (position 0 of the pre-delay line, no feedback)
    // and band-limited: the first low-pass is kept and a second low-pass of it is
    // subtracted, which removes the lows. With it, the lines' common read position.
    float feed[kMaxBlock];
    float position[kMaxBlock];
    feedBlock(inLeft, inRight, b, feed, position, count);

    // Four lines per channel, summed with alternating signs, then each channel's sum
    // through its allpass chain.
    float sum[2][kMaxBlock];
    if (wide)
        runLinesWide(feed, position, b, sum[0], sum[1], count);
    else
        runLinesPlain(feed, position, b, sum[0], sum[1], count);
    for (int c = 0; c < 2; ++c)
        for (auto& stage : allpasses[c])
            stage.process(sum[c], count);

    for (int n = 0; n < count; ++n) {
        outLeft[n] = sum[0][n];
        outRight[n] = sum[1][n];
    }
}

}  // namespace skinthunder
