/*
 * Builds test signals and checks them. uniformNoise fills a vector from UniformNoise, and
 * measureTone finds the amplitude and phase of one frequency in a stretch of samples. allFinite
 * and noSubnormals are gtest assertions, each in a mono and a stereo form, whose failure names the
 * first sample at fault.
 */
#include "tests/support/Signals.h"

namespace skinthunder::test {

namespace {

// Success when `ok` holds for every sample, otherwise a failure naming the first sample
// (and channel, when one is named) where it does not.
template <typename Predicate>
::testing::AssertionResult everySample(const std::vector<float>& samples, const char* channel,
                                       const char* what, Predicate ok) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!ok(samples[i]))
            return ::testing::AssertionFailure()
                   << "sample " << i << channel << " is " << what << " (" << samples[i] << ")";
    }
    return ::testing::AssertionSuccess();
}

// Checks the left channel first and the right only when the left passed, so when both fail the
// report names the left.
template <typename Predicate>
::testing::AssertionResult everyStereoSample(const std::vector<float>& left, const std::vector<float>& right,
                                             const char* what, Predicate ok) {
    ::testing::AssertionResult result = everySample(left, " of the left channel", what, ok);
    return result ? everySample(right, " of the right channel", what, ok) : result;
}

bool finite(float v) {
    return std::isfinite(v);
}

bool notSubnormal(float v) {
    return !isSubnormal(v);
}

}  // namespace

std::vector<float> uniformNoise(std::size_t length, float amplitude, unsigned seed) {
    UniformNoise source(seed, amplitude);
    std::vector<float> samples(length);
    for (float& v : samples)
        v = source.next();
    return samples;
}

// Correlates the N = to - from samples of [from, to) with a sine and a cosine of omega radians per
// sample. For A·sin(omega·n + phi) over whole periods, s comes to A·N/2·cos phi and c to A·N/2·sin
// phi, so 2/N·hypot gives A and atan2(c, s) gives phi. sin(omega·n) itself gives 1 and 0.
Tone measureTone(const std::vector<float>& signal, double omega, int from, int to) {
    double s = 0.0, c = 0.0;
    for (int n = from; n < to; ++n) {
        s += signal[n] * std::sin(omega * n);
        c += signal[n] * std::cos(omega * n);
    }
    const double scale = 2.0 / (to - from);
    return {std::hypot(s, c) * scale, std::atan2(c, s)};
}

::testing::AssertionResult allFinite(const std::vector<float>& samples) {
    return everySample(samples, "", "not finite", finite);
}

::testing::AssertionResult allFinite(const std::vector<float>& left, const std::vector<float>& right) {
    return everyStereoSample(left, right, "not finite", finite);
}

::testing::AssertionResult noSubnormals(const std::vector<float>& samples) {
    return everySample(samples, "", "subnormal", notSubnormal);
}

::testing::AssertionResult noSubnormals(const std::vector<float>& left, const std::vector<float>& right) {
    return everyStereoSample(left, right, "subnormal", notSubnormal);
}

}  // namespace skinthunder::test
