/*
 * Maps the five REVERB parameters onto dry and wet gain targets and onto network settings, and
 * runs each block through the ReverbNetwork in chunks no longer than the network's block limit.
 * Construction and prepare both go through rebuild, which sizes the network for the rate and then
 * reapplies the stored raw size, low-pass and high-pass values, so parameters set before a rate
 * change survive it. Within a chunk, the gain smoothers and the noise are worked out first, then
 * the network runs, then the output is mixed.
 */
#include "engine/effects/ReverbEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

using effectmath::clamp01;
using effectmath::flushDenormal;

float ReverbEffect::taper(float v) {
    return (std::pow(20.0f, v) - 1.0f) / 19.0f;
}

float ReverbEffect::sizeFeedback(float v) {
    // At the default size 0.66, 20^0.34 is about 2.77, so S = (1 - 1.77 / 19) x 0.99, about 0.898;
    // v = 1 gives 0.99 and v = 0 gives 0.
    return (1.0f - (std::pow(20.0f, 1.0f - v) - 1.0f) / 19.0f) * 0.99f;
}

ReverbEffect::ReverbEffect() {
    // Raw size, low-pass and high-pass start at 0.66, 0.85 and 0.15 (member defaults);
    // the rebuild derives the network's values from them.
    dryTarget = taper(1.0f);
    wetTarget = taper(0.5f);
    rebuild(44100.0);
}

void ReverbEffect::prepare(double sampleRate, int) {
    if (sampleRate != builtRate)
        rebuild(sampleRate);
}

void ReverbEffect::rebuild(double rate) {
    builtRate = rate;
    int r = static_cast<int>(rate);
    if (r <= 0)
        r = 44100;
    net.build(r);
    seed = 1;
    // At 44100 Hz this is exp(-2 pi / 1323), about 0.99526 per sample.
    coefficient = std::exp(-6.2831855 / (r * 0.03));
    dryState = 0.0;
    wetState = 0.0;
    applyRawValues();
}

void ReverbEffect::applyRawValues() {
    net.setLowpassValue(taper(rawLowpass));
    net.setHighpassValue(taper(rawHighpass));
    net.setFeedback(sizeFeedback(rawSize));
}

void ReverbEffect::clear() {
    net.clear();
}

bool ReverbEffect::setParameter(int index, double value) {
    const float v = static_cast<float>(clamp01(value));
    switch (index) {
        case kDry:
            dryTarget = taper(v);
            break;
        case kWet:
            wetTarget = taper(v);
            break;
        case kSize:
            rawSize = v;
            net.setFeedback(sizeFeedback(rawSize));
            break;
        case kLowCut:
            rawLowpass = v;
            net.setLowpassValue(taper(rawLowpass));
            break;
        case kHighCut:
            rawHighpass = v;
            net.setHighpassValue(taper(rawHighpass));
            break;
        default:
            break;
    }
    return false;
}

void ReverbEffect::process(const EffectBlock& block) {
    // The block is split because processChunk's stack arrays hold at most kMaxBlock frames; the
    // last chunk takes whatever remains.
    for (int start = 0; start < block.count; start += ReverbNetwork::kMaxBlock)
        processChunk(block.left + start, block.right + start, std::min(ReverbNetwork::kMaxBlock, block.count - start));
}

void ReverbEffect::processChunk(float* left, float* right, int count) {
    const double a = coefficient;
    const double ac = 1.0 - coefficient;
    float dryL[ReverbNetwork::kMaxBlock] = {}, dryR[ReverbNetwork::kMaxBlock] = {};
    float dry[ReverbNetwork::kMaxBlock], wet[ReverbNetwork::kMaxBlock];
    for (int k = 0; k < count; ++k) {
        dryState = flushDenormal(dryTarget * ac + a * dryState);
        wetState = flushDenormal(wetTarget * ac + a * wetState);
        dry[k] = static_cast<float>(dryState);
        wet[k] = static_cast<float>(wetState);

        // The multiplication is done in unsigned arithmetic, so the product wraps modulo 2^32
        // instead of overflowing a signed value.
        seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) * 16807u);
        // The mask keeps the value non-negative before it is scaled, so the noise is never
        // negative.
        const float noise = static_cast<float>(seed & 0x7FFFFFFF) * 4.656613e-10f * 1e-9f;
        dryL[k] = left[k] + noise;
        dryR[k] = right[k] + noise;
    }

    float netL[ReverbNetwork::kMaxBlock], netR[ReverbNetwork::kMaxBlock];
    net.process(dryL, dryR, netL, netR, count);
    // A non-finite input would circulate in the network for good: the tail is dropped
    // once it has gone in (this chunk's output still shows it).
    if (effectmath::anyNonFinite(dryL, count) || effectmath::anyNonFinite(dryR, count))
        net.clear();

    for (int k = 0; k < count; ++k) {
        // The dry term takes the input with the noise already added, so the noise also reaches the
        // dry part of the output.
        left[k] = flushDenormal(netL[k] * wet[k] + dryL[k] * dry[k]);
        right[k] = flushDenormal(netR[k] * wet[k] + dryR[k] * dry[k]);
    }
}

}  // namespace skinthunder
