#pragma once

#include "engine/effects/DelayLine.h"
#include "engine/effects/Effect.h"
#include "engine/effects/FadeTable.h"
#include "engine/effects/FourPoleFilter.h"

namespace skinthunder {

// The DELAY effect of one strip: a stereo feedback delay with free or tempo-synced time.
//
// Per sample and channel the echo read from the DelayLine is scaled by the feedback
// (never above 0.95), added to the input and sent through the feedback path before it is
// written back: a FourPoleFilter low-pass (tone below the middle closes it), a three-state
// high-pass (tone above the middle opens it), a clamp to -1..1 and a DC blocker. The
// output mixes dry and echo (mix 0.5 gives both at full level), optionally ping-ponging
// the left echo between the sides. Volume, feedback, mix and tone are smoothed with a
// fixed one-pole (a = exp(-2 pi / 176.4), whatever the rate).
//
// Time changes are click-free through the lines' read crossfades; switching ping-pong
// blends the output from its last value over the 441-point FadeTable.
//
// Robustness:
// - the feedback path is sanitised: when it yields a non-finite value (a NaN or Inf
//   arrived in the input) 0 is written into the line instead and that channel's low-pass
//   and high-pass states are cleared, so the lines and filters never hold a NaN; the
//   remembered last outputs (the start of the ping-pong crossfade) are kept finite too;
// - parameter values that are not finite are ignored;
// - the smoothers are set to 0 once they decay below 1e-30, and output values below
//   1e-25 are written as 0, so neither the state nor the strip buffer settles on
//   denormal numbers.
// None of this changes the output for finite input at audible levels.
//
// The two lines (2 x 512 KB) are reserved by the constructor and take memory only as far
// as the delay writes them; nothing else allocates.
class DelayEffect final : public Effect {
public:
    // The parameters, in id order: delaymix, delayvol, delaytime, delayfdbk, delaytune,
    // delayping, delaysync.
    enum Parameter { kMix, kVolume, kTime, kFeedback, kTone, kPingPong, kSync, kParameterCount };

    // exp(-0.035618964582681656): the smoothers' fixed coefficient.
    static constexpr double kSmoothing = 0.9650079256358999;
    static constexpr double kMaxFeedback = 0.95;
    static constexpr int kMaxLength = DelayLine::kSize - 1;

    // Tone 0.5, volume 0.75, mix 0.5, feedback 0.25, ping-pong off, sync on with time
    // 0.5 (half a beat: 11025 samples at 120 BPM and 44100 Hz), smoothers and filters
    // cleared, every crossfade idle.
    DelayEffect();

    // Remembers the engine's rate for the tempo update of the next block (see process);
    // the delay itself takes the rate only there. The lines keep their echoes.
    void prepare(double sampleRate, int maxBlockSize) override;

    // Nothing: bypass and slot changes keep the echoes in the lines.
    void reset() override {}

    // The raw normalised value 0..1 of a parameter: mix, volume, feedback and tone are
    // stored; time goes to setDelayTime; ping-pong is on at 0.5 or more, and a change
    // starts the output crossfade from the last output samples, so the jump of the echo
    // between the sides does not click; sync is on at 0.5 or more, and then the time is
    // set again from the stored value. Values that are not finite are ignored.
    bool setParameter(int index, double value) override;

    // First follows the engine: when its rate (truncated), the host tempo or the samples
    // per beat (rate x 60 / tempo) differ from what the delay has, and rate and tempo are
    // positive, the delay takes the three and sets its time again from the stored value.
    // Then processes the block in place: with two channels left and right, otherwise the
    // left input only, its result written to both buffers.
    void process(const EffectBlock& block) override;
    void populateUsedStorage() override;

    // Computes the delay length from a time value 0..1 and passes it to setDelayLength.
    // Sync off: m + (4 beats - m) x value^3 samples, m = trunc(rate x 0.0078) (7.8 ms);
    // the stored value is the value. Sync on: k = trunc(10 x value) picks 1/32, 1/16,
    // 1/8, 1/4, 1/3, 1/2, 2/3, 1, 4/3, 2 or 4 beats and the stored value is k / 10.
    void setDelayTime(double value);
    // The time value last given to setDelayTime (quantised to tenths when sync is on);
    // the engine passes it back to setDelayTime after a tempo change.
    double storedDelayTime() const { return storedTime; }
    // Sets the delay length in samples when it differs from the present one: raised to
    // at least trunc(rate x 0.0078), stored, and given to both lines as their target
    // capped at 131071 (the lines cross over to it on their next read).
    void setDelayLength(int samples);

    // The feedback path's low-pass cutoff for a smoothed tone value:
    // max(0.01, (min(1, 1.95 x tone) x 0.75 + 0.25)^3); 0.015625 at tone 0, 1 (open)
    // from tone 1 / 1.95 upwards.
    static double toneLowPassCutoff(double toneValue);
    // The feedback path's high-pass coefficient: max(0, tone - 0.5)^2 x 0.375; 0 up to
    // the middle, 0.09375 at tone 1.
    static double toneHighPassCoefficient(double toneValue);

    // Inspection (tests, diagnostics).
    int delayLength() const { return length; }
    int sampleRate() const { return rate; }
    double tempo() const { return bpm; }
    double samplesPerBeat() const { return beatSamples; }
    bool syncOn() const { return sync; }
    bool pingPongOn() const { return pingPong; }
    // The ping-pong side switches every max(this, delay length) samples; it is
    // trunc(44100 x 0.05) = 2205, fixed at construction like the other crossfade
    // lengths, whatever the rate later given by setTempo.
    int minimumPingPongPeriod() const { return minPeriod; }
    const DelayLine& line(int channel) const { return lines[channel & 1]; }
    const FourPoleFilter& feedbackFilter(int channel) const { return lowPass[channel & 1]; }
    double smoothedFeedback() const { return feedbackS; }
    // True when no state of the effect (smoothers, filters, last outputs) is non-finite
    // or denormal. Does not scan the lines.
    bool stateIsHealthy() const;

private:
    static bool finite(double value);
    void setPingPong(double value);
    void setSync(double value);
    // The tempo update: sample rate (integer), host tempo in BPM and samples per beat
    // (rate x 60 / tempo). Values that are not positive and finite are ignored. The
    // caller then calls setDelayTime(storedDelayTime()).
    void setTempo(int sampleRate, double tempo, double samplesPerBeat);
    // Processes count frames in place (see process).
    void processFrames(float* left, float* right, int count, int channels);

    DelayLine lines[2];
    FourPoleFilter lowPass[2];
    double highPassState[2][3] = {};
    double dcState[2][3] = {};
    FadeTable outputFade;
    double lastOut[2] = {0.0, 0.0};

    int length = 0;
    double feedback = 0.25;
    double volume = 0.75;
    double mix = 0.5;
    double tone = 0.5;
    int rate = 44100;
    double bpm = 120.0;
    double beatSamples = 22050.0;
    bool sync = true;
    bool pingPong = false;
    bool side = false;
    double ramp = 0.0;
    double storedTime = 0.5;
    double volumeS = 0.0;
    double feedbackS = 0.0;
    double mixS = 0.0;
    double toneS = 0.0;
    int counter = 0;
    int minPeriod = 2205;
    // The engine's rate from prepare; the delay takes it with the next block.
    double engineRate = 44100.0;
};

}  // namespace skinthunder
