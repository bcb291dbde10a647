#include "engine/VoiceContext.h"

#include <cmath>

#include "engine/EngineLimits.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterValues.h"
#include "engine/Sample.h"

namespace skinthunder {

namespace {

// Only the last four strips can loop or stretch.
constexpr int32_t kFirstLoopStrip = kStripCount - 4;

// std::lround (halves away from zero) without the library call, for the parameter values
// this reads (finite, far inside the range of a long); the fraction x - trunc(x) is exact.
long roundHalfAway(double x) {
    if (!(std::fabs(x) < 2147483648.0))
        return std::lround(x);
    const auto whole = static_cast<long>(x);
    const double fraction = x - static_cast<double>(whole);
    return whole + (fraction >= 0.5 ? 1 : fraction <= -0.5 ? -1 : 0);
}

// The Pitch parameter's +-12 semitones as a factor, in single precision.
float pitchParameterFactor(float pitch) {
    return std::pow(2.0f, (24.0f * pitch - 12.0f) / 12.0f);
}

}  // namespace

PitchFactors::PitchFactors() {
    pitchFor.fill(std::nanf(""));
}

float PitchFactors::of(int32_t strip, float pitch) {
    if (!(pitchFor[strip] == pitch)) {
        pitchFor[strip] = pitch;
        factor[strip] = pitchParameterFactor(pitch);
    }
    return factor[strip];
}

StripVoiceSettings stripVoiceSettings(const ParameterValues& params, int32_t strip, const Sample* stripSample,
                                      bool anySolo, double tempo, PitchFactors* factors) {
    StripVoiceSettings settings;
    settings.strip = strip;
    const bool soloed = params[param::kSolo + strip] >= 0.5;
    const bool muted = params[param::kMute + strip] >= 0.5;
    settings.gateTarget = (anySolo ? soloed : !muted) ? 1.0 : 0.0;
    settings.playMode = static_cast<int32_t>(roundHalfAway(2.0 * params[param::kPlayMode + strip]));
    settings.useResampler = params[param::kResampleMode + strip] >= 0.5;
    const bool stripMode = strip >= kFirstLoopStrip && params[param::kStripMode + strip] >= 0.5;
    settings.stripLoops = stripMode && params[param::kLoop + strip] != 0.0;
    settings.stretching = stripMode && roundHalfAway(params[param::kStretchMode + strip]) == 0;
    settings.pitchFactor = stripPitchFactor(params, strip, stripSample, settings.stretching, tempo, factors);
    settings.outBus = static_cast<int32_t>(roundHalfAway((kBusCount - 1) * params[param::kOutIndex + strip]));
    return settings;
}

float stripPitchFactor(const ParameterValues& params, int32_t strip, const Sample* stripSample, bool stretching,
                       double tempo, PitchFactors* factors) {
    if (stretching && stripSample) {
        static constexpr int kBeats[4] = {4, 8, 16, 32};
        const long choice = roundHalfAway(3.0 * params[param::kBarLength + strip]);
        const int beats = (choice >= 0 && choice <= 3) ? kBeats[choice] : 4;
        const double natural = 60.0 / (static_cast<double>(stripSample->frames) / beats / stripSample->rate);
        // A stopped or tempo-less host (tempo 0) plays the loop at its own speed rather
        // than freezing the voice.
        if (natural > 0.0 && std::isfinite(natural) && tempo > 0.0)
            return static_cast<float>(tempo / natural);
        return 1.0f;
    }
    const float pitch = static_cast<float>(params[param::kPitch + strip]);
    return factors ? factors->of(strip, pitch) : pitchParameterFactor(pitch);
}

}  // namespace skinthunder
