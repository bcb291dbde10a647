#include "engine/effects/ReverbNetwork.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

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
            lfos[c][i].reset();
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

void ReverbNetwork::process(float& left, float& right) {
    // Mono feed, delayed one sample (position 0 of the pre-delay line, no feedback).
    float m = preDelay.step((left + right) * 0.25f, 0.0f, 0.0f);

    // Band limiting: keep the first low-pass and subtract a second low-pass of it, which
    // removes the lows (a high-pass).
    m = lowpass.process(m, lowpassValue);
    const float h = highpass.process(m, highpassValue);
    m = m - h;

    const float b = feedback * 0.954f;
    float sum[2] = {0.0f, 0.0f};
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kLines; ++i) {
            const float position = 0.012f * lfos[c][i].tick() + b;
            const float y = lines[c][i].step(m, b, position);
            sum[c] += (i % 2 == 0) ? y : -y;
        }
    }

    for (int c = 0; c < 2; ++c)
        for (auto& stage : allpasses[c])
            sum[c] = stage.step(sum[c]);

    left = sum[0];
    right = sum[1];
}

}  // namespace skinthunder
