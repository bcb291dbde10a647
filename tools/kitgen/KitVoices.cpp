/*
 * Renders each drum voice sample by sample from its parameter struct: every render function
 * allocates `frames` values, builds its filters once, then for each frame computes the time t, the
 * envelopes and the oscillator phases and writes one output value. All randomness comes from the
 * caller's Rng, drawn in a fixed order per frame, so the same seed and parameters give the same
 * buffer. Room is a small reverb of four parallel damped comb lines followed by two all-pass
 * lines; the constructor sizes the lines, and process is then called once per frame.
 */
#include "tools/kitgen/KitVoices.h"

#include <algorithm>

namespace skinthunder::kitgen {

namespace {

// Frame 0 is t = 0, so every decay() envelope starts at exactly 1.
double seconds(int frame, double rate)
{
    return static_cast<double>(frame) / rate;
}

// Phase is a fraction of a cycle kept in [0, 1); floor wraps it even if hz / rate exceeds 1.
// Example: 0.98 plus 148 Hz at 28000 Hz gives 0.98529.
void advance(double& phase, double hz, double rate)
{
    phase += hz / rate;
    phase -= std::floor(phase);
}

// Sum of N decaying sine partials at time t: partial k has frequency hz[k] x scale, level
// levels[k] and decay time constant decaysMs[k]. Advances each partial's phase.
template <size_t N>
double decayingPartials(std::array<double, N>& phases, const std::array<double, N>& hz, double scale,
                        const std::array<double, N>& levels, const std::array<double, N>& decaysMs, double t,
                        double rate)
{
    double sum = 0.0;
    for (size_t k = 0; k < N; ++k) {
        // The sine reads the phase before it advances, so every partial starts at phase 0 and its
        // first value is 0.
        sum += levels[k] * std::sin(kTwoPi * phases[k]) * decay(t, decaysMs[k]);
        advance(phases[k], hz[k] * scale, rate);
    }
    return sum;
}

// Allocates each line of `lines` (anything with a `line` buffer) for its length in ms,
// at least one frame.
template <typename Line, size_t N>
void allocateLines(std::array<Line, N>& lines, const double (&lengthsMs)[N], double scale, double rate)
{
    for (size_t k = 0; k < N; ++k) {
        // Example: 23.3 ms at 44100 Hz with scale 1 gives floor(1027.53) = 1027 frames. The
        // minimum of one frame keeps the modulo in Room::process from dividing by zero.
        const auto length = static_cast<size_t>(std::floor(lengthsMs[k] * scale * rate / 1000.0));
        lines[k].line.assign(std::max<size_t>(length, 1), 0.0);
    }
}

}  // namespace

Buffer renderKick(const KickParams& p, double rate, int frames, Rng& rng)
{
    Buffer out(static_cast<size_t>(frames));
    Biquad clickFilter = Biquad::highPass(rate, p.clickHz, 0.7);
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        // The frequency falls from startHz towards endHz; for kick A (200 to 52 Hz, sweepMs 22) it
        // is 52 + 148 / e, about 106 Hz, at 22 ms.
        const double hz = p.endHz + (p.startHz - p.endHz) * decay(t, p.sweepMs);
        const double hold = p.holdMs / 1000.0;
        // During the hold the envelope is 1, and the decay restarts from 1 at the hold's end, so
        // there is no step.
        const double env = t < hold ? 1.0 : decay(t - hold, p.decayMs);
        // Saturating after the envelope: the loud start gets the most harmonics, the
        // tail stays close to a pure sine.
        const double body = saturate(std::sin(kTwoPi * phase) * env, p.drive);
        advance(phase, hz, rate);
        // One noise value per frame is drawn here, after the body, keeping the Rng order fixed.
        const double click = clickFilter.process(rng.bipolar()) * decay(t, p.clickMs);
        out[static_cast<size_t>(i)] = body + p.clickLevel * click;
    }
    return out;
}

Buffer renderSnare(const SnareParams& p, double rate, int frames, Rng& rng)
{
    Buffer out(static_cast<size_t>(frames));
    Biquad noiseHigh = Biquad::highPass(rate, p.noiseHighPassHz, 0.7);
    Biquad noiseLow = Biquad::lowPass(rate, p.noiseLowPassHz, 0.7);
    Biquad snapBand = Biquad::bandPass(rate, p.snapHz, 1.1);
    double phase1 = 0.0;
    double phase2 = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        // The bend scales both modes, starting at 1 + bend and falling to 1: with bend 0.3, 188 Hz
        // starts at 244.4 Hz.
        const double bend = 1.0 + p.bend * decay(t, p.bendMs);
        const double tone =
            (std::sin(kTwoPi * phase1) + p.secondLevel * std::sin(kTwoPi * phase2)) * decay(t, p.toneDecayMs);
        advance(phase1, p.toneHz * bend, rate);
        advance(phase2, p.toneHz * p.secondRatio * bend, rate);
        // One white value feeds both the wire filters and the snap band-pass, so they colour the
        // same noise.
        const double white = rng.bipolar();
        // rise() ramps the wires in over the first 0.6 ms.
        const double wires = noiseLow.process(noiseHigh.process(white)) * decay(t, p.noiseDecayMs) * rise(t, 0.6);
        const double snap = snapBand.process(white) * decay(t, p.snapMs);
        // Saturating the sum means loud wire noise also compresses the tone.
        out[static_cast<size_t>(i)] =
            saturate(p.toneLevel * tone + p.noiseLevel * wires + p.snapLevel * snap, p.drive);
    }
    return out;
}

Buffer renderMetal(const MetalParams& p, double rate, int frames, Rng& rng)
{
    Buffer out(static_cast<size_t>(frames));
    std::vector<SquareOsc> oscillators;
    for (double ratio : p.ratios)
        oscillators.emplace_back(rate, p.baseHz * ratio, rng.unit());
    Biquad band = Biquad::bandPass(rate, p.bandHz, p.bandQ);
    Biquad high1 = Biquad::highPass(rate, p.highPassHz, 0.7);
    Biquad high2 = Biquad::highPass(rate, p.highPassHz, 0.7);
    Biquad noiseHigh = Biquad::highPass(rate, p.highPassHz, 0.7);
    for (int i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        double squares = 0.0;
        for (SquareOsc& osc : oscillators)
            squares += osc.next();
        // Averaging rather than summing keeps the level from growing with the number of ratios.
        squares /= static_cast<double>(oscillators.size());
        // Two equal high-passes in series give a steeper cut than one.
        const double metal = high2.process(high1.process(band.process(squares)));
        const double hiss = noiseHigh.process(rng.bipolar());
        // A linear attack times a blend of the short and long decays; with longMix 0 only the
        // short decay is heard.
        double env = rise(t, p.attackMs) *
                     ((1.0 - p.longMix) * decay(t, p.decayMs) + p.longMix * decay(t, p.longDecayMs));
        // A negative chokeAtSeconds disables the choke; otherwise an extra 5 ms decay starts at
        // that time on top of the envelope.
        if (p.chokeAtSeconds >= 0.0 && t >= p.chokeAtSeconds)
            env *= decay(t - p.chokeAtSeconds, 5.0);
        out[static_cast<size_t>(i)] = env * (metal + p.noiseLevel * hiss);
    }
    return out;
}

Buffer renderClap(const ClapParams& p, double rate, int frames, Rng& rng)
{
    Buffer out(static_cast<size_t>(frames));
    Biquad band = Biquad::bandPass(rate, p.bandHz, p.bandQ);
    Biquad bright = Biquad::bandPass(rate, p.brightHz, p.bandQ);
    Biquad high = Biquad::highPass(rate, p.highPassHz, 0.7);
    // If the two vectors differ in length, the extra entries of the longer one are ignored.
    const size_t bursts = std::min(p.burstMs.size(), p.burstLevels.size());
    for (int i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        double env = 0.0;
        for (size_t b = 0; b < bursts; ++b) {
            const double start = p.burstMs[b] / 1000.0;
            if (t < start)
                continue;
            // The last burst carries the longer tail of the clap.
            const double tau = b + 1 == bursts ? p.tailDecayMs : p.burstDecayMs;
            // Envelopes of all bursts that have started add up; in clap G at 9 ms the bursts at 0
            // and 8.5 ms both contribute.
            env += p.burstLevels[b] * decay(t - start, tau);
        }
        // The envelope shapes the noise before the band-passes so every burst rings a little.
        const double excited = rng.bipolar() * env;
        const double shaped = band.process(excited) + p.brightMix * bright.process(excited);
        out[static_cast<size_t>(i)] = high.process(shaped);
    }
    return out;
}

Buffer renderTom(const TomParams& p, double rate, int frames, Rng& rng)
{
    Buffer out(static_cast<size_t>(frames));
    Biquad stick = Biquad::lowPass(rate, p.attackNoiseHz, 0.7);
    std::array<double, 4> modeHz {};
    // Only the first four ratios are used; the bend is applied later as the partials' scale.
    for (size_t k = 0; k < modeHz.size(); ++k)
        modeHz[k] = p.baseHz * p.ratios[k];
    std::array<double, 4> phases {};
    for (int i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        const double bend = 1.0 + p.bend * decay(t, p.bendMs);
        const double modes = decayingPartials(phases, modeHz, bend, p.levels, p.decaysMs, t, rate);
        const double attack = stick.process(rng.bipolar()) * decay(t, p.attackNoiseMs);
        out[static_cast<size_t>(i)] = saturate(modes + p.attackNoiseLevel * attack, p.drive);
    }
    return out;
}

Buffer renderKnock(const KnockParams& p, double rate, int frames, Rng& rng)
{
    Buffer out(static_cast<size_t>(frames));
    Biquad crack = Biquad::bandPass(rate, p.crackHz, p.crackQ);
    std::array<double, 3> phases {};
    for (int i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        const double ring = decayingPartials(phases, p.partialsHz, 1.0, p.levels, p.decaysMs, t, rate);
        const double noise = crack.process(rng.bipolar()) * decay(t, p.crackMs);
        out[static_cast<size_t>(i)] = saturate(ring + p.crackLevel * noise, p.drive);
    }
    return out;
}

Buffer renderShaker(const ShakerParams& p, double rate, int frames, Rng& rng)
{
    Buffer out(static_cast<size_t>(frames));
    Biquad band = Biquad::bandPass(rate, p.bandHz, p.bandQ);
    Biquad high = Biquad::highPass(rate, p.highPassHz, 0.7);
    // Zero before the shake starts, a quadratic swell from 0 to 1 over swellMs, then an
    // exponential fall from 1.
    const auto shake = [&p](double t) {
        if (t < 0.0)
            return 0.0;
        const double swell = p.swellMs / 1000.0;
        if (t < swell) {
            const double s = t / swell;
            return s * s;
        }
        return decay(t - swell, p.fallMs);
    };
    for (int i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        double density = shake(t);
        // A negative secondShakeMs disables the back-shake.
        if (p.secondShakeMs >= 0.0)
            density += p.secondShakeLevel * shake(t - p.secondShakeMs / 1000.0);
        density *= p.density;
        // Every frame a bead may hit the shell; the chance follows the shake's envelope.
        const double chance = rng.unit();
        // Both random values are drawn on every frame, even when no grain fires, so each frame
        // uses exactly two Rng draws.
        const double size = rng.bipolar();
        // A grain fires when the uniform draw is below the scaled envelope: at the swell's peak
        // with density 0.3, about 30% of frames.
        const double grain = chance < density ? size : 0.0;
        out[static_cast<size_t>(i)] = high.process(band.process(grain));
    }
    return out;
}

Room::Room(double rate, double sizeScale, double feedbackAmount, double dampingAmount)
    : feedback(feedbackAmount), damping(dampingAmount)
{
    // Comb lengths scale with sizeScale; the all-pass lengths stay fixed.
    static const double combMs[4] = { 23.3, 27.9, 31.7, 35.3 };
    static const double allPassMs[2] = { 5.1, 1.7 };
    allocateLines(combs, combMs, sizeScale, rate);
    allocateLines(allPasses, allPassMs, 1.0, rate);
}

double Room::process(double x)
{
    double sum = 0.0;
    for (Comb& c : combs) {
        const double delayed = c.line[c.pos];
        // store is a one-pole low-pass of the comb's output; damping 0.35 keeps 35% of its
        // previous value, so each pass round the loop loses more highs.
        c.store = delayed * (1.0 - damping) + c.store * damping;
        c.line[c.pos] = x + c.store * feedback;
        c.pos = (c.pos + 1) % c.line.size();
        // The comb's output is the undamped delayed value; only the fed-back part is damped.
        sum += delayed;
    }
    // Averaging the four combs keeps the sum near the input's level.
    double y = sum * 0.25;
    for (AllPass& a : allPasses) {
        const double delayed = a.line[a.pos];
        const double input = y + 0.5 * delayed;
        a.line[a.pos] = input;
        a.pos = (a.pos + 1) % a.line.size();
        // An all-pass with gain 0.5: it spreads the echoes in time and leaves the overall spectrum
        // flat.
        y = delayed - 0.5 * input;
    }
    return y;
}

}  // namespace skinthunder::kitgen
