#pragma once

#include <cstdint>

namespace skinthunder {

// The voice envelope in ratio form: each stage moves value := coefficient x value + base.
// With the fixed constants the attack and decay each last one frame, so a voice sounds at
// full level from its first frame until a release, which falls to 0 in a set time.
struct Envelope {
    enum State : int32_t { kIdle = 0, kAttack = 1, kDecay = 2, kSustain = 3, kRelease = 4 };

    int32_t state = kIdle;
    double value = 0.0;
    double attackCoefficient = 0.0;
    double attackBase = 1.3;
    double decayCoefficient = 0.0;
    double decayBase = 0.9999;
    double sustainLevel = 1.0;
    double releaseCoefficient = 0.0;
    double releaseBase = 0.0;
    double releaseTargetRatio = 0.0001;
    double releaseTime = 0.01;  // seconds
    double releaseSamples = 0.0;

    // Sets the release stage for T samples: a release starting at 1.0 reaches 0 after T.
    void setReleaseStage(double samples);

    // Advances one frame; returns false when the envelope has become idle. Inline: the
    // voices call it for every frame outside a steady stretch.
    bool advance() {
        switch (state) {
            case kIdle:
                return false;
            case kAttack:
                value = attackCoefficient * value + attackBase;
                if (value >= 1.0) {
                    value = 1.0;
                    state = kDecay;
                }
                break;
            case kDecay:
                value = decayCoefficient * value + decayBase;
                if (sustainLevel >= value) {
                    value = sustainLevel;
                    state = kSustain;
                }
                break;
            case kRelease:
                value = releaseCoefficient * value + releaseBase;
                if (value <= 0.0) {
                    value = 0.0;
                    state = kIdle;
                }
                break;
            default:  // sustain holds its value
                break;
        }
        return true;
    }
};

// The stage coefficient and base for a time of T samples and target ratio r:
// coefficient = exp(-ln((1 + r) / r) / T) for T > 0, else 0; base = -r x (1 - coefficient).
struct EnvelopeStage {
    double coefficient;
    double base;
    EnvelopeStage(double samples, double ratio);
};

}  // namespace skinthunder
