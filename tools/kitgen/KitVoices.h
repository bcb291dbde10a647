#pragma once

// Drum voices of the kit generator. Each renders one hit of `frames` values at `rate` Hz
// from oscillators, seeded noise and envelopes; frequencies and times are given as they
// should sound at that rate. The one-shot sounds and the loop phrases are built from
// these with different settings.

#include "tools/kitgen/KitDsp.h"

#include <array>
#include <vector>

namespace skinthunder::kitgen {

// Sine body whose pitch falls exponentially from startHz to endHz, with a noise click.
struct KickParams {
    double startHz = 180.0;
    double endHz = 50.0;
    double sweepMs = 30.0;     // time constant of the pitch fall
    double holdMs = 8.0;       // full level before the body starts to decay
    double decayMs = 60.0;     // body decay time constant
    double clickLevel = 0.3;   // high-passed noise burst at the start
    double clickMs = 1.5;
    double clickHz = 2500.0;
    double drive = 1.6;        // tanh saturation of the body, adds upper harmonics
};
Buffer renderKick(const KickParams& p, double rate, int frames, Rng& rng);

// Two drum-head modes with a short downward bend, plus band-limited noise for the wires
// and a bright snap at the start.
struct SnareParams {
    double toneHz = 190.0;
    double secondRatio = 1.593;  // second head mode relative to the first
    double secondLevel = 0.5;
    double toneDecayMs = 30.0;
    double bend = 0.25;          // the tone starts this fraction higher and settles
    double bendMs = 6.0;
    double toneLevel = 0.8;
    double noiseHighPassHz = 1800.0;
    double noiseLowPassHz = 9000.0;
    double noiseDecayMs = 55.0;
    double noiseLevel = 0.9;
    double snapHz = 4200.0;
    double snapMs = 3.0;
    double snapLevel = 0.5;
    double drive = 1.3;
};
Buffer renderSnare(const SnareParams& p, double rate, int frames, Rng& rng);

// Six square oscillators at inharmonic ratios, band-passed and high-passed, with some
// noise: a metallic hat or cymbal. The envelope is the sum of a short and a long decay.
struct MetalParams {
    double baseHz = 330.0;
    std::array<double, 6> ratios { { 1.0, 1.4471, 1.6170, 1.9265, 2.5028, 2.6637 } };
    double bandHz = 8000.0;
    double bandQ = 0.9;
    double highPassHz = 6000.0;
    double noiseLevel = 0.3;
    double attackMs = 0.3;
    double decayMs = 15.0;
    double longDecayMs = 120.0;
    double longMix = 0.0;        // share of the long decay in the envelope
    double chokeAtSeconds = -1.0; // when >= 0 the sound is cut off quickly from here on
};
Buffer renderMetal(const MetalParams& p, double rate, int frames, Rng& rng);

// Several short band-passed noise bursts followed by a decaying tail: a hand clap.
struct ClapParams {
    std::vector<double> burstMs { 0.0, 9.0, 18.5, 27.0 };
    std::vector<double> burstLevels { 0.75, 0.9, 0.8, 1.0 };
    double burstDecayMs = 2.8;
    double tailDecayMs = 22.0;
    double bandHz = 1250.0;
    double bandQ = 1.4;
    double brightHz = 2600.0;
    double brightMix = 0.45;
    double highPassHz = 650.0;
};
Buffer renderClap(const ClapParams& p, double rate, int frames, Rng& rng);

// A tuned drum: up to four membrane modes with their own levels and decays, a pitch bend
// at the start and a soft noise attack for the stick on the head.
struct TomParams {
    double baseHz = 150.0;
    std::array<double, 4> ratios { { 1.0, 1.593, 2.136, 2.296 } };
    std::array<double, 4> levels { { 1.0, 0.35, 0.18, 0.1 } };
    std::array<double, 4> decaysMs { { 70.0, 40.0, 25.0, 18.0 } };
    double bend = 0.3;
    double bendMs = 25.0;
    double attackNoiseLevel = 0.25;
    double attackNoiseHz = 3500.0;
    double attackNoiseMs = 6.0;
    double drive = 1.2;
};
Buffer renderTom(const TomParams& p, double rate, int frames, Rng& rng);

// Short resonant partials over a noise crack: rim shots, stick clicks and wood sounds.
struct KnockParams {
    std::array<double, 3> partialsHz { { 520.0, 1630.0, 230.0 } };
    std::array<double, 3> levels { { 1.0, 0.6, 0.35 } };
    std::array<double, 3> decaysMs { { 14.0, 8.0, 40.0 } };
    double crackHz = 3200.0;
    double crackQ = 1.2;
    double crackMs = 4.0;
    double crackLevel = 0.7;
    double drive = 1.5;
};
Buffer renderKnock(const KnockParams& p, double rate, int frames, Rng& rng);

// Beads in a shell: random grains whose density swells and fades, through a resonant
// band-pass and a high-pass.
struct ShakerParams {
    double swellMs = 18.0;       // density rises over this time
    double fallMs = 30.0;        // then decays with this time constant
    double density = 0.35;       // grains per frame at the peak of the swell
    double bandHz = 6500.0;
    double bandQ = 1.6;
    double highPassHz = 3500.0;
    double secondShakeMs = -1.0; // when >= 0 a weaker second shake starts here
    double secondShakeLevel = 0.4;
};
Buffer renderShaker(const ShakerParams& p, double rate, int frames, Rng& rng);

// A small mono room: four damped feedback combs in parallel followed by two all-passes.
class Room {
public:
    Room(double rate, double sizeScale, double feedback, double damping);
    double process(double x);

private:
    struct Comb {
        std::vector<double> line;
        size_t pos = 0;
        double store = 0.0;
    };
    struct AllPass {
        std::vector<double> line;
        size_t pos = 0;
    };
    std::array<Comb, 4> combs;
    std::array<AllPass, 2> allPasses;
    double feedback;
    double damping;
};

}  // namespace skinthunder::kitgen
