#pragma once

#include <array>

#include "engine/effects/Effect.h"
#include "engine/effects/FuzzTransistorTable.h"

namespace skinthunder {

// The DISTOFUZZ effect of one strip: a circuit model of a three-transistor fuzz. A
// fifth-order input network, whose coefficients move with the drive and gain
// potentiometers, feeds three identical transistor stages in series; each stage is an
// input section, a resonant section, the transistor curve (FuzzTransistorTable) with a
// low-passed collector feedback, and an output high-pass that removes the bias.
// The model always runs with its 44100 Hz coefficients, whatever the engine's rate.
//
// Per strip the object holds only its coefficients and state (336 bytes); the
// transistor table is shared by all instances.
//
// At the ends of the drive range (drive exactly 0 or 1) the input network has a pole at
// the Nyquist frequency: its state can then carry an undamped alternating component,
// which the network's numerator cancels, so the output does not contain it.
class DistofuzzEffect final : public Effect {
public:
    static constexpr double kModelRate = 44100.0;
    static constexpr int kStages = 3;
    static constexpr int kNetworkOrder = 5;

    // The parameters, in id order: fuzzdrive, fuzzgain.
    enum Parameter { kDrive, kGain, kParameterCount };

    // Binds the shared transistor table (building it with the first instance), sets
    // drive 0.5 and gain 0.9 and runs init, so a fresh object is ready to process.
    DistofuzzEffect();

    // Runs init: the model keeps its 44100 Hz coefficients whatever the rate.
    void prepare(double sampleRate, int maxBlockSize) override;

    // Nothing: bypass and slot changes keep the circuit's state.
    void reset() override {}

    // drive := fuzzdrive; gain := fuzzgain x 0.9 + 0.1 (raw 0..1 values, stored in single
    // precision).
    bool setParameter(int index, double value) override;

    // Processes the left channel in place and copies it over the right one: the model
    // is mono and the right input is discarded. At the end of each block, states below
    // 1e-30 are cleared so that silent tails end in zeros rather than in the sub-normal
    // range; silence in leaves only a residue below -160 dB from the stages' bias loops.
    void process(const EffectBlock& block) override;

    // Loads the fixed 44100 Hz coefficients and clears all state, including the smoothed
    // potentiometer positions.
    void init();

    // Drive and gain as the model uses them (0..1; fuzzgain is mapped onto 0.1..1).
    float getDrive() const { return drive; }
    float getGain() const { return gain; }

    // The smoothed potentiometer positions (d follows 1 - drive, t follows 1 - gain).
    double drivePot() const { return potDrive; }
    double gainPot() const { return potGain; }

    // True when a state value is non-zero but below the smallest normal float, where it
    // would otherwise decay through the slow sub-normal range for ever.
    bool hasSubnormalState() const;

private:
    // One channel in place.
    void processChannel(float* buffer, int count);

    struct Stage {
        double previousInput = 0.0;  // e[n-1]
        double input = 0.0;          // s[n-1], input section
        double resonant1 = 0.0;      // r[n-1]
        double resonant2 = 0.0;      // r[n-2]
        double output1 = 0.0;        // o[n-1]
        double output2 = 0.0;        // o[n-2]
        double feedback = 0.0;       // f[n-1], collector feedback low-pass
        double highPass = 0.0;       // h[n-1], output high-pass
    };

    inline double processStage(Stage& stage, double e, double inputGain);
    void flushTinyState();

    const FuzzTransistorTable* table;
    float drive = 0.5f;
    float gain = 0.9f;
    double modelRate = kModelRate;
    double potDrive = 0.0;
    double potGain = 0.0;

    double kf = 0.0, af = 0.0;            // collector feedback low-pass (86 Hz)
    double hc = 0.0, kh = 0.0, ah = 0.0;  // output high-pass (31 Hz)
    double firstStageGain = 0.0;          // G1

    std::array<double, kNetworkOrder> network{};  // w[n-1] .. w[n-5]
    double networkOutput = 0.0;                   // v[n-1]
    std::array<Stage, kStages> stages{};
};

}  // namespace skinthunder
