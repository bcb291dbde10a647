#pragma once

#include "engine/effects/Effect.h"
#include "engine/effects/FourPoleFilter.h"
#include "engine/effects/LadderFilter.h"

namespace skinthunder {

// The FILTER effect of one strip: a resonant filter whose cutoff opens with the strip's
// own level. Three responses, chosen by the filtertype parameter (type = round(2 x value)):
//   0  four-pole ladder low-pass,
//   1  high-pass: input minus the low-pass of a FourPoleFilter,
//   2  ladder band-pass.
// Per sample: an envelope follower on the left input (10 ms attack, 250 ms release to
// 1 %), a smoothed squared cutoff (60 ms smoother) and a smoothed resonance (20 ms).
// The strip owns one FilterEffect; it keeps a ladder and a four-pole filter per channel
// so that switching type never allocates.
//
// Beyond its sound, the effect keeps itself healthy:
// - the envelope level and the resonance smoother, which decay geometrically towards
//   zero in silence, are set to zero once they fall below 1e-30 and 1e-15, so they
//   never settle on denormal numbers (the ladders flush their own stages);
// - a filter whose output goes non-finite (a NaN or Inf arrived in the input) has its
//   state cleared, and a non-finite envelope level restarts from 0, so one bad sample
//   cannot silence the strip for the rest of the session. Finite input never takes
//   these paths.
class FilterEffect final : public Effect {
public:
    static constexpr int kFlushSamples = 1024;

    // The parameters, in id order: filtertype, filtercutoff, filterres, filterenv.
    enum Parameter { kType, kCutoff, kResonance, kEnvelope, kParameterCount };

    // Builds the filters and prepares them for 44100 Hz, so the effect is usable even
    // before the engine's first prepare. The parameters start at the strip defaults:
    // low-pass, cutoff 1, resonance 0, envelope 0.
    FilterEffect();

    // Recomputes everything that depends on the sample rate (the engine's prepare):
    // envelope attack 0.01^(1 / (0.010 x R)) and release 0.01^(1 / (0.250 x R)), R the
    // rate truncated to an integer; cutoff smoother exp(-2 pi / (0.06 x rate)) and
    // resonance smoother exp(-2 pi / (0.02 x rate)), both states cleared; both ladders
    // re-initialised for the rate with input gain 2. The envelope level and the filter
    // stages are kept.
    void prepare(double sampleRate, int maxBlockSize) override;

    // Nothing: bypass and slot changes keep the filter state; only a type change flushes
    // the filters of the new type.
    void reset() override {}

    // Stores the raw normalised value. For the type: when the rounded type
    // round(2 x value) differs from the last one, the filters of the new type are cleared
    // so that the new response does not start from stale state (for type 0 or 2 both
    // ladders run 1024 samples of silence with their present mode and coefficients, for
    // type 1 both four-pole filters are zeroed) and true is returned: the strip's
    // de-click crossfade must be armed. Never allocates.
    bool setParameter(int index, double value) override;

    // Runs the effect in place. When the strip is idle (its sample plays in no voice, or
    // it is muted) the input gets an offset of 1e-6 that keeps the resting filters out of
    // denormal numbers. With fewer than two channels only the left filter runs and its
    // result is written to both buffers.
    void process(const EffectBlock& block) override;

    // Inspection (tests, diagnostics).
    double envelopeLevel() const { return level; }
    double attackFactor() const { return attack; }
    double releaseFactor() const { return release; }
    float cutoffSmoother() const { return cutoffA; }
    float resonanceSmoother() const { return resonanceA; }
    float cutoffState() const { return cutoffS; }
    float resonanceState() const { return resonanceS; }
    const LadderFilter& ladder(int channel) const { return ladders[channel & 1]; }
    const FourPoleFilter& fourPole(int channel) const { return fourPoles[channel & 1]; }
    // True when no state of the effect is non-finite or denormal.
    bool stateIsHealthy() const;

private:
    // The filter type changed from oldValue to newValue (see setParameter).
    bool changeType(double oldValue, double newValue);

    // A non-finite filter output clears that filter and becomes 0.
    float checkedLadderOutput(int channel, float y);
    // One high-pass sample of a channel's four-pole filter; a non-finite result clears
    // that filter and becomes 0.
    float fourPoleSample(int channel, float x, float cutoff, float resonance);

    double typeValue = 0.0;
    double cutoffValue = 1.0;
    double resonanceValue = 0.0;
    double envelopeValue = 0.0;
    double rate = 44100.0;
    double level = 0.0;
    double attack = 0.0;
    double release = 0.0;
    float cutoffA = 0.0f;
    float cutoffB = 0.0f;
    float cutoffS = 0.0f;
    float resonanceA = 0.0f;
    float resonanceB = 0.0f;
    float resonanceS = 0.0f;
    LadderFilter ladders[2];
    FourPoleFilter fourPoles[2];
};

}  // namespace skinthunder
