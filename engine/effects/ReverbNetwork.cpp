#include "engine/effects/ReverbNetwork.h"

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
}

// ---------------------------------------------------------------- RandomSlopeLfo

void RandomSlopeLfo::reset() {
    state = 1;
    current = 0.0f;
    step = 1.0f / kShortestRamp;
    out = 0.0f;
}

void RandomSlopeLfo::tick(float* output, int count, float scale, float offset) {
    float value = current;
    float slopeNow = step;
    float smoothed = out;
    for (int n = 0; n < count; ++n) {
        if (value >= 1.0f || value <= 0.0f) {
            current = value;
            step = slopeNow;
            if (current >= 1.0f)
                step = -drawSlopeMagnitude();
            if (current <= 0.0f)
                step = drawSlopeMagnitude();
            slopeNow = step;
        }
        value += slopeNow;
        smoothed = (value + 5000.0f * smoothed) * (1.0f / 5001.0f);
        output[n] = scale * smoothed + offset;
    }
    current = value;
    step = slopeNow;
    out = smoothed;
}

float RandomSlopeLfo::drawSlopeMagnitude() {
    state = static_cast<std::int32_t>(static_cast<std::uint32_t>(state) * 16807u);
    // The generator's 31 bits scaled to (-22768, 0]; truncation towards zero.
    const double r = static_cast<double>(state & 0x7FFFFFFF) * -4.656612873077393e-10 * 22768.0;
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

void TwoPoleLowpass::process(const float* in, float* out, int count, float v) {
    if (v != cached)
        setControl(v);
    float px1 = x1, py1 = y1, px2 = x2, py2 = y2;
    for (int n = 0; n < count; ++n) {
        const float first = effectmath::flushDenormal((in[n] + px1) * p - k * py1);
        px1 = in[n];
        py1 = first;
        const float second = effectmath::flushDenormal((first + px2) * p - k * py2);
        px2 = first;
        py2 = second;
        out[n] = second;
    }
    x1 = px1;
    y1 = py1;
    x2 = px2;
    y2 = py2;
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

ReverbNetwork::ReverbNetwork() {
    pool.reserve(static_cast<std::size_t>(totalFloats(kReservedRate)));
    build(kDefaultRate);
}

void ReverbNetwork::build(int rate) {
    if (rate <= 0)
        rate = kDefaultRate;
    builtRate = rate;

    // assign() reuses the reserved capacity: no allocation up to kReservedRate.
    pool.assign(static_cast<std::size_t>(totalFloats(rate)), 0.0f);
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
    for (auto& channel : lines)
        for (auto& line : channel)
            line.clear();
    for (auto& channel : allpasses)
        for (auto& stage : channel)
            stage.clear();
    lowpass.clear();
    highpass.clear();
}

void ReverbNetwork::runLines(int channel, const float* feed, const float* position, float feedbackGain, float* sum,
                             int count) {
    using Float4 = float __attribute__((vector_size(16)));
    using Int4 = std::int32_t __attribute__((vector_size(16)));
    const auto flush = [](Float4 v) {
        const Float4 magnitude = reinterpret_cast<Float4>(reinterpret_cast<Int4>(v) & 0x7fffffff);
        return reinterpret_cast<Float4>(reinterpret_cast<Int4>(v) & (magnitude < FLT_MIN ? Int4{} : Int4{} - 1));
    };
    auto& group = lines[channel];
    float* const storage = pool.data();
    Float4 span, previous;
    Int4 size, base, write;
    for (int i = 0; i < kLines; ++i) {
        span[i] = static_cast<float>(group[i].size - 2);
        previous[i] = group[i].previousOutput;
        size[i] = group[i].size;
        base[i] = static_cast<std::int32_t>(group[i].buffer - storage);
        write[i] = group[i].writeIndex;
    }
    for (int n = 0; n < count; ++n) {
        // The step of ModulatedDelayLine, for the four lines at once.
        const Float4 delay = span * position[n] + 1.0f;
        const Int4 whole = __builtin_convertvector(delay, Int4);  // delay >= 1: truncation is floor
        Int4 a = write - whole;
        a += a < 0 ? size : Int4{};
        Int4 b = a - 1;
        b += b < 0 ? size : Int4{};
        const Float4 eta = 1.0f - (delay - __builtin_convertvector(whole, Float4));
        const Int4 at = base + a;
        const Int4 before = base + b;
        const Float4 newer{storage[at[0]], storage[at[1]], storage[at[2]], storage[at[3]]};
        const Float4 older{storage[before[0]], storage[before[1]], storage[before[2]], storage[before[3]]};
        const Float4 y = eta * newer + older - eta * previous;
        previous = flush(y);
        const Float4 stored = flush(y * feedbackGain + feed[n]);
        const Int4 slot = base + write;
        storage[slot[0]] = stored[0];
        storage[slot[1]] = stored[1];
        storage[slot[2]] = stored[2];
        storage[slot[3]] = stored[3];
        write += 1;
        write = write >= size ? Int4{} : write;
        sum[n] = ((y[0] - y[1]) + y[2]) - y[3];
    }
    for (int i = 0; i < kLines; ++i) {
        group[i].previousOutput = previous[i];
        group[i].writeIndex = write[i];
    }
}

void ReverbNetwork::preDelayBlock(const float* inLeft, const float* inRight, float* out, int count) {
    // The pre-delay is a two-sample ModulatedDelayLine read at position 0: D = 1, eta = 1,
    // so its step reduces to y = (newer + older) - previous y, where the slot at the
    // write index holds the older of the two stored samples. The same arithmetic, with
    // the two slots kept in registers.
    float* const slots = preDelay.buffer;
    const int write = preDelay.writeIndex;
    float older = slots[write];
    float newer = slots[1 - write];
    float previous = preDelay.previousOutput;
    for (int n = 0; n < count; ++n) {
        const float x = (inLeft[n] + inRight[n]) * 0.25f;
        const float y = (newer + older) - previous;
        previous = effectmath::flushDenormal(y);
        older = newer;
        newer = effectmath::flushDenormal(y * 0.0f + x);
        out[n] = y;
    }
    const int next = (write + count) & 1;
    slots[next] = older;
    slots[1 - next] = newer;
    preDelay.writeIndex = next;
    preDelay.previousOutput = previous;
}

void ReverbNetwork::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count) {
    const float b = feedback * 0.954f;

    // The mono feed, delayed one sample (position 0 of the pre-delay line, no feedback)
    // and band-limited: the first low-pass is kept and a second low-pass of it is
    // subtracted, which removes the lows. With it, the lines' common read position.
    float feed[kMaxBlock];
    preDelayBlock(inLeft, inRight, feed, count);
    lowpass.process(feed, feed, count, lowpassValue);
    float lows[kMaxBlock];
    highpass.process(feed, lows, count, highpassValue);
    for (int n = 0; n < count; ++n)
        feed[n] = feed[n] - lows[n];
    float position[kMaxBlock];
    modulator.tick(position, count, 0.012f, b);

    // Four lines per channel, summed with alternating signs, then each channel's sum
    // through its allpass chain.
    float sum[2][kMaxBlock];
    for (int c = 0; c < 2; ++c) {
        runLines(c, feed, position, b, sum[c], count);
        for (auto& stage : allpasses[c])
            stage.process(sum[c], count);
    }

    for (int n = 0; n < count; ++n) {
        outLeft[n] = sum[0][n];
        outRight[n] = sum[1][n];
    }
}

}  // namespace skinthunder
