#pragma once

#include <array>
#include <cstdint>

#include "engine/EngineLimits.h"

namespace skinthunder {

class ParameterValues;
class Sample;

// What a voice reads of its strip for one call: the engine derives it from the strip's
// parameters, its current sample and the host tempo, and hands it to the voice with
// every start, render and release. The voice sees nothing else of the engine.
struct StripVoiceSettings {
    int32_t strip = 0;
    double gateTarget = 1.0;   // the mute/solo gate: 1 sounds, 0 silenced
    int32_t playMode = 0;      // 0 releases at note-off, 1 at the end point, 2 at the last frame
    bool useResampler = true;  // else the sample is read directly at whole frames
    bool stripLoops = false;   // loop on, a loop strip in strip mode (pad triggers still never loop)
    bool stretching = false;   // the pitch follows the host tempo; tune does not apply
    float pitchFactor = 1.0f;  // see stripPitchFactor
    int32_t outBus = 0;        // the bus the strip's Out index selects
};

// Where a voice adds its output in one call: the strip's two buffers and its scope
// buffer, for a bus of `channels` channels (1 or 2). A buffer marked fresh holds nothing of
// this block yet: the voice writes each of its first `count` frames instead of adding to
// it, zeros where it plays nothing, so the buffer need not be cleared first (the values
// are those of adding onto zeros).
struct VoiceOutput {
    float* left = nullptr;
    float* right = nullptr;
    float* scope = nullptr;
    int32_t channels = 2;
    bool freshBuffers = false;  // left and right
    bool freshScope = false;
};

// Each strip's pitch factor for its Pitch value, kept for the value it was worked out for,
// so that the power is taken again only when the value changes.
class PitchFactors {
public:
    PitchFactors();
    // 2^((24 x pitch - 12) / 12) in single precision.
    float of(int32_t strip, float pitch);

private:
    std::array<float, kStripCount> pitchFor;
    std::array<float, kStripCount> factor{};
};

// The settings of strip `strip` as its parameters, its current sample (which sets the
// natural tempo of a stretched loop), the state of every strip's solo (anySolo) and the
// host tempo give them now. `factors`, when given, keeps the pitch factors between calls.
StripVoiceSettings stripVoiceSettings(const ParameterValues& params, int32_t strip, const Sample* stripSample,
                                      bool anySolo, double tempo, PitchFactors* factors = nullptr);

// The strip's pitch factor F: when stretching, the host tempo over the natural tempo of
// the sample played as 4, 8, 16 or 32 beats (by its bar length); otherwise the Pitch
// parameter's +-12 semitones (in single precision).
float stripPitchFactor(const ParameterValues& params, int32_t strip, const Sample* stripSample, bool stretching,
                       double tempo, PitchFactors* factors = nullptr);

}  // namespace skinthunder
