#pragma once

#include <array>

namespace skinthunder {

// One channel of the PHASER (PhaserEffect runs two: left sweeping 440..4000 Hz, right
// 420..2000 Hz). Six identical first-order allpass stages share one coefficient that a
// sine LFO sweeps between the two edge frequencies; the chain output is fed back onto
// the input and mixed with the dry signal, and the sum is scaled by 0.8.
// Holds no buffers (80 bytes); state is never cleared after construction, so a
// block without PHASER leaves it frozen where it was.
// Stage states and output samples below the smallest normal float are written as 0, so a
// decaying tail ends in exact zeros rather than lingering denormals.
class PhaserChannel {
public:
    static constexpr int kStages = 6;
    static constexpr double kTwoPi = 6.283180236816406;  // the LFO's angle per cycle
    static constexpr double kWrap = 6.28318;             // phase wraps by this much
    static constexpr double kDefaultRateHz = 0.5;

    // Rate 44100 Hz, sweep 440..1600 Hz, LFO 0.5 Hz, feedback 0.7, depth 1; all
    // states 0 and phase 0.
    PhaserChannel();

    // Sets the sample rate and the sweep range as fractions of half the rate
    // (dmin = minHz / (rate / 2), dmax = maxHz / (rate / 2)), and recomputes the LFO
    // increment for the new rate from the LFO rate last given to setRate (0.5 Hz when
    // none was), so a rate restored before prepare keeps sounding. A rate that is not
    // positive counts as 44100. Phase and states are kept.
    void setup(double rate, double minHz, double maxHz);

    // phaserrate: the LFO runs at v Hz (v clamped to 0..1): increment
    // = v / rate x 2 pi. The value is remembered for later setup calls.
    void setRate(double value);
    // phaserfeedback: feedback = v x 0.94 (v clamped to 0..1).
    void setFeedback(double value);
    // phaserdepth: depth = v (clamped to 0..1); depth 0 gives 0.8 x the input.
    void setDepth(double value);

    // Processes `count` samples of one channel in place.
    void process(float* buffer, int count);

    double sampleRate() const { return rate; }
    double lfoRateHz() const { return lfoRate; }
    double increment() const { return phaseIncrement; }
    double phase() const { return lfoPhase; }
    float sweepMin() const { return dmin; }
    float sweepMax() const { return dmax; }
    float feedback() const { return feedbackGain; }
    float depth() const { return depthGain; }
    // The stage coefficient (1 - d) / (1 + d) used for the last processed sample.
    float coefficient() const { return lastCoefficient; }

private:
    bool allStagesZero() const {
        for (float z : stages)
            if (z != 0.0f)
                return false;
        return true;
    }

    double rate = 44100.0;
    double lfoRate = kDefaultRateHz;
    double phaseIncrement = 0.0;
    double lfoPhase = 0.0;
    float dmin = 0.0f;
    float dmax = 0.0f;
    float feedbackGain = 0.7f;
    float depthGain = 1.0f;
    float feedbackState = 0.0f;
    float lastCoefficient = 0.0f;
    std::array<float, kStages> stages{};
};

}  // namespace skinthunder
