/*
 * Sets the five coefficients of a direct-form-I section from a low-, band- or high-pass design, or
 * from one of two degenerate settings, and runs it sample by sample in double precision. Corners
 * at or beyond the ends of the range skip the trigonometry and select pass-through or silence.
 * After a block, the silent-tail checks compare the last two inputs and outputs against the
 * smallest normal float, so a filter whose input has stopped settles to exact zeros.
 */
#include "engine/effects/Biquad.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

namespace {

constexpr double kPi = 3.141592653589793;
// Threshold shared by finishBlock, endSilentTail and their zeroing loop.
constexpr double kSmallestNormalFloat = FLT_MIN;  // 2^-126

}  // namespace

void Biquad::setCoefficients(double b0, double b1, double b2, double a1, double a2) {
    cb0 = b0;
    cb1 = b1;
    cb2 = b2;
    ca1 = a1;
    ca2 = a2;
}

void Biquad::setPassThrough() {
    setCoefficients(1.0, 0.0, 0.0, 0.0, 0.0);
}

void Biquad::setSilence() {
    setCoefficients(0.0, 0.0, 0.0, 0.0, 0.0);
}

void Biquad::designLowPass(double u) {
    // std::min(1.0, NaN) yields 1.0, so a NaN corner passes everything here.
    u = std::min(1.0, u);
    if (u == 1.0) {
        setPassThrough();
        return;
    }
    if (u <= 0.0) {
        setSilence();
        return;
    }
    const double w = kPi * u;
    const double cw = std::cos(w);
    // With u = 0.5 the cosine is 0, giving b0 = b2 = 0.5k, b1 = k, a1 = 0 and a2 = (1 - alpha)k.
    const double alpha = 0.5 * std::sin(w) * std::pow(10.0, kShelfExponent);
    const double k = 1.0 / (1.0 + alpha);
    const double edge = (1.0 - cw) * 0.5 * k;
    setCoefficients(edge, (1.0 - cw) * k, edge, -2.0 * cw * k, (1.0 - alpha) * k);
}

void Biquad::designBandPass(double u, double q) {
    // std::max(0.0, NaN) yields 0.0, so a NaN or negative centre falls into the silence branch.
    u = std::max(0.0, u);
    if (!(u > 0.0 && u < 1.0)) {
        setSilence();
        return;
    }
    const double w = kPi * u;
    const double e = std::sin(w) / (2.0 * q);
    const double k = 1.0 / (1.0 + e);
    setCoefficients(e * k, 0.0, -e * k, -2.0 * std::cos(w) * k, (1.0 - e) * k);
}

void Biquad::designHighPass(double u) {
    u = std::min(1.0, u);
    // A NaN corner becomes 1.0 here too, so the high-pass silences it.
    if (u == 1.0) {
        setSilence();
        return;
    }
    if (u <= 0.0) {
        setPassThrough();
        return;
    }
    const double w = kPi * u;
    const double cw = std::cos(w);
    const double alpha = 0.5 * std::sin(w) * std::pow(10.0, kShelfExponent);
    const double k = 1.0 / (1.0 + alpha);
    const double edge = (1.0 + cw) * 0.5 * k;
    setCoefficients(edge, -(1.0 + cw) * k, edge, -2.0 * cw * k, (1.0 - alpha) * k);
}

void Biquad::clear() {
    x1 = x2 = y1 = y2 = 0.0;
}

void Biquad::process(const float* input, float* output, int count) {
    for (int i = 0; i < count; ++i)
        output[i] = static_cast<float>(tick(input[i]));
    finishBlock(output, count);
}

void Biquad::finishBlock(float* output, int count) {
    const bool inputSilent = x1 == 0.0 && x2 == 0.0;
    const bool outputTiny =
        (y1 != 0.0 || y2 != 0.0) && std::fabs(y1) < kSmallestNormalFloat && std::fabs(y2) < kSmallestNormalFloat;
    if (inputSilent && outputTiny) {
        // Walks back from the last sample and stops at the first one whose magnitude is a normal
        // float, so only the decayed tail is zeroed; a count of 0 skips the loop.
        for (int i = count - 1; i >= 0 && std::fabs(output[i]) < kSmallestNormalFloat; --i)
            output[i] = 0.0f;
        // With x1, x2, y1 and y2 all zero, further zero input yields exact zero output.
        y1 = y2 = 0.0;
    }
}

void Biquad::endSilentTail() {
    const bool inputSilent = x1 == 0.0 && x2 == 0.0;
    const bool outputTiny =
        (y1 != 0.0 || y2 != 0.0) && std::fabs(y1) < kSmallestNormalFloat && std::fabs(y2) < kSmallestNormalFloat;
    // The same test as finishBlock, but the caller's output array is left as it is.
    if (inputSilent && outputTiny)
        y1 = y2 = 0.0;
}

bool Biquad::hasSubnormalState() const {
    return effectmath::isSubnormal(y1) || effectmath::isSubnormal(y2);
}

}  // namespace skinthunder
