#include "tools/kitgen/KitDesign.h"

#include "tools/kitgen/KitVoices.h"

#include <cstdint>

namespace skinthunder::kitgen {

namespace {

constexpr double kHitPeak = 0.9;
constexpr double kLoopRate = 44100.0;

int msToFrames(double ms, double rate)
{
    return static_cast<int>(std::lround(ms * rate / 1000.0));
}

// The common last steps of every one-shot: no DC, a short fade-in against a start
// click, a raised-cosine fade-out to exactly 0 and the peak set to kHitPeak.
Buffer finishHit(Buffer x, double rate, double fadeOutMs)
{
    removeDc(x, rate, 12.0);
    fadeHead(x, 4);
    fadeTail(x, msToFrames(fadeOutMs, rate));
    normalisePeak(x, kHitPeak);
    x.back() = 0.0;
    return x;
}

std::uint64_t soundSeed(KitSoundId id)
{
    return 0x51A7C0DE00000000ULL + static_cast<std::uint64_t>(id) * 0x1000193ULL;
}

// --- one-shots --------------------------------------------------------------------
//
// Each one-shot is designed for its sound's design rate (kitSoundInfos), given as `rate`.

// A: a punchy kick heard at 28 kHz. The body sweeps from 200 Hz down to 52 Hz within the
// first few tens of milliseconds, holds briefly and then decays so that it has died away
// by the end of its 146 ms; the saturation gives it some upper harmonics to cut through
// small speakers, the noise click gives the beater.
Buffer kickA(double rate, int frames, Rng& rng)
{
    KickParams p;
    p.startHz = 200.0;
    p.endHz = 52.0;
    p.sweepMs = 22.0;
    p.holdMs = 12.0;
    p.decayMs = 50.0;
    p.clickLevel = 0.55;
    p.clickMs = 1.5;
    p.clickHz = 3000.0;
    p.drive = 2.0;
    return finishHit(renderKick(p, rate, frames, rng), rate, 25.0);
}

// B: a snare at 25.5 kHz: two head modes around 188 and 300 Hz with a short downward
// bend, plus wire noise band-limited to 1.7..9.5 kHz that outlasts the tone, and a snap.
Buffer snareB(double rate, int frames, Rng& rng)
{
    SnareParams p;
    p.toneHz = 188.0;
    p.secondRatio = 1.593;
    p.secondLevel = 0.55;
    p.toneDecayMs = 32.0;
    p.bend = 0.3;
    p.bendMs = 5.0;
    p.toneLevel = 0.9;
    p.noiseHighPassHz = 1700.0;
    p.noiseLowPassHz = 9500.0;
    p.noiseDecayMs = 48.0;
    p.noiseLevel = 2.0;
    p.snapHz = 4500.0;
    p.snapMs = 3.0;
    p.snapLevel = 0.8;
    p.drive = 1.4;
    return finishHit(renderSnare(p, rate, frames, rng), rate, 30.0);
}

// C: a rim shot: a hard crack around 3.4 kHz over short shell partials (487 and 1712 Hz)
// and the head's lower ring at 215 Hz.
Buffer rimC(double rate, int frames, Rng& rng)
{
    KnockParams p;
    p.partialsHz = { { 487.0, 1712.0, 215.0 } };
    p.levels = { { 1.0, 0.55, 0.45 } };
    p.decaysMs = { { 16.0, 9.0, 45.0 } };
    p.crackHz = 3400.0;
    p.crackQ = 1.0;
    p.crackMs = 3.5;
    p.crackLevel = 2.0;
    p.drive = 1.8;
    return finishHit(renderKnock(p, rate, frames, rng), rate, 30.0);
}

// D: an electronic tom, played at 28 kHz (148 Hz, a mid tom) and at 14 kHz (74 Hz with
// twice the decay, a floor tom). Membrane modes with a pitch bend at the start.
Buffer tomD(double rate, int frames, Rng& rng)
{
    TomParams p;
    p.baseHz = 148.0;
    p.ratios = { { 1.0, 1.593, 2.136, 2.296 } };
    p.levels = { { 1.0, 0.3, 0.15, 0.08 } };
    p.decaysMs = { { 62.0, 35.0, 22.0, 16.0 } };
    p.bend = 0.35;
    p.bendMs = 20.0;
    p.attackNoiseLevel = 0.45;
    p.attackNoiseHz = 3000.0;
    p.attackNoiseMs = 5.0;
    p.drive = 1.4;
    return finishHit(renderTom(p, rate, frames, rng), rate, 25.0);
}

// E: a closed hi-hat at 25.5 kHz: six inharmonic squares from 331 Hz up, band-passed
// at 8.2 kHz and high-passed at 6.5 kHz with some noise, 13 ms decay.
Buffer closedHatE(double rate, int frames, Rng& rng)
{
    MetalParams p;
    p.baseHz = 331.0;
    p.bandHz = 8200.0;
    p.bandQ = 0.8;
    p.highPassHz = 6500.0;
    p.noiseLevel = 0.35;
    p.attackMs = 0.2;
    p.decayMs = 13.0;
    return finishHit(renderMetal(p, rate, frames, rng), rate, 15.0);
}

// F: an open hat / crash-like cymbal at 28 kHz with a different set of ratios, a short
// bright attack and a long 210 ms wash, faded out over the last 90 ms.
Buffer openHatF(double rate, int frames, Rng& rng)
{
    MetalParams p;
    p.baseHz = 349.0;
    p.ratios = { { 1.0, 1.3127, 1.5319, 2.0741, 2.7113, 3.1589 } };
    p.bandHz = 9000.0;
    p.bandQ = 0.7;
    p.highPassHz = 5200.0;
    p.noiseLevel = 0.3;
    p.attackMs = 0.5;
    p.decayMs = 40.0;
    p.longDecayMs = 210.0;
    p.longMix = 0.7;
    return finishHit(renderMetal(p, rate, frames, rng), rate, 90.0);
}

// G: a hand clap: four noise bursts 8..9 ms apart ringing through band-passes at 1.2 and
// 2.5 kHz, the last one with a 16 ms tail.
Buffer clapG(double rate, int frames, Rng& rng)
{
    ClapParams p;
    p.burstMs = { 0.0, 8.5, 17.5, 26.0 };
    p.burstLevels = { 0.7, 0.85, 0.8, 1.0 };
    p.burstDecayMs = 2.6;
    p.tailDecayMs = 16.0;
    p.bandHz = 1200.0;
    p.bandQ = 1.5;
    p.brightHz = 2500.0;
    p.brightMix = 0.45;
    p.highPassHz = 600.0;
    return finishHit(renderClap(p, rate, frames, rng), rate, 12.0);
}

// H: a stick click: bright, very short partials (1870, 2960 Hz) over a 1.5 ms tick.
Buffer clickH(double rate, int frames, Rng& rng)
{
    KnockParams p;
    p.partialsHz = { { 1870.0, 2960.0, 940.0 } };
    p.levels = { { 1.0, 0.6, 0.3 } };
    p.decaysMs = { { 9.0, 6.0, 14.0 } };
    p.crackHz = 5200.0;
    p.crackQ = 1.5;
    p.crackMs = 1.5;
    p.crackLevel = 0.8;
    p.drive = 1.3;
    return finishHit(renderKnock(p, rate, frames, rng), rate, 10.0);
}

// I: a rounder, more acoustic tom, tuned for 18.666 kHz (205 Hz, a high tom) and heard a
// fourth lower (154 Hz, a low tom) at 14 kHz. Four membrane modes, a gentle bend and the
// stick's noise.
Buffer tomI(double rate, int frames, Rng& rng)
{
    TomParams p;
    p.baseHz = 205.0;
    p.ratios = { { 1.0, 1.593, 2.136, 2.653 } };
    p.levels = { { 1.0, 0.55, 0.35, 0.2 } };
    p.decaysMs = { { 85.0, 45.0, 30.0, 20.0 } };
    p.bend = 0.22;
    p.bendMs = 30.0;
    p.attackNoiseLevel = 0.5;
    p.attackNoiseHz = 2500.0;
    p.attackNoiseMs = 7.0;
    p.drive = 1.3;
    return finishHit(renderTom(p, rate, frames, rng), rate, 30.0);
}

// J: a clap-snare layer: a higher, tighter snare (235 Hz) under three quick clap bursts.
Buffer clapSnareJ(double rate, int frames, Rng& rng)
{
    SnareParams s;
    s.toneHz = 235.0;
    s.secondRatio = 1.47;
    s.secondLevel = 0.5;
    s.toneDecayMs = 22.0;
    s.bend = 0.25;
    s.bendMs = 4.0;
    s.toneLevel = 0.8;
    s.noiseHighPassHz = 2300.0;
    s.noiseLowPassHz = 11000.0;
    s.noiseDecayMs = 60.0;
    s.noiseLevel = 2.2;
    s.snapHz = 5000.0;
    s.snapMs = 2.5;
    s.snapLevel = 0.9;
    s.drive = 1.4;
    Buffer snare = renderSnare(s, rate, frames, rng);

    ClapParams c;
    c.burstMs = { 0.0, 7.0, 14.0 };
    c.burstLevels = { 0.8, 0.9, 1.0 };
    c.burstDecayMs = 2.4;
    c.tailDecayMs = 30.0;
    c.bandHz = 1600.0;
    c.bandQ = 1.3;
    c.brightHz = 3200.0;
    c.brightMix = 0.5;
    c.highPassHz = 800.0;
    Buffer clap = renderClap(c, rate, frames, rng);
    normalisePeak(snare, 1.0);
    normalisePeak(clap, 1.0);

    Buffer mix(static_cast<size_t>(frames));
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] = 0.7 * snare[i] + 0.8 * clap[i];
    return finishHit(mix, rate, 25.0);
}

// K: a shaker: a grain cloud that swells over 22 ms and falls away, then a weaker
// back-shake at 70 ms, through a resonant band-pass at 6.8 kHz.
Buffer shakerK(double rate, int frames, Rng& rng)
{
    ShakerParams p;
    p.swellMs = 22.0;
    p.fallMs = 28.0;
    p.density = 0.3;
    p.bandHz = 6800.0;
    p.bandQ = 1.8;
    p.highPassHz = 4000.0;
    p.secondShakeMs = 70.0;
    p.secondShakeLevel = 0.45;
    return finishHit(renderShaker(p, rate, frames, rng), rate, 20.0);
}

// --- loops ------------------------------------------------------------------------
//
// The loop strips repitch a bar of 4 beats onto the host tempo, so at common tempos
// (about 120..140 BPM) these phrases play 0.6..0.75 times as fast as written. The loop
// voices are therefore tuned somewhat higher and brighter than the one-shots: they still
// sound right at their own tempo and land in a natural range when slowed down.

enum class LoopVoice { Kick, Snare, ClosedHat, OpenHat, Rim, Shaker };

struct LoopHit {
    LoopVoice voice;
    double step;        // position in sixteenths from the start of the bar
    double level;
    double lengthSteps; // open hats: choked after this many sixteenths
};

struct LoopPattern {
    std::vector<LoopHit> hits;
    double swing;       // 0.5 is straight; odd sixteenths move later for larger values
    double roomSend;    // share of snares and rims sent to the room
};

// A loop voice's last step: a raised-cosine fade over its last fadeMs, ending at 0.
Buffer fadedOut(Buffer x, double fadeMs)
{
    fadeTail(x, msToFrames(fadeMs, kLoopRate));
    return x;
}

Buffer loopVoice(LoopVoice voice, double lengthSeconds, Rng& rng)
{
    const double rate = kLoopRate;
    switch (voice) {
    case LoopVoice::Kick: {
        KickParams p;
        p.startHz = 240.0;
        p.endHz = 68.0;
        p.sweepMs = 20.0;
        p.holdMs = 18.0;
        p.decayMs = 70.0;
        p.clickLevel = 0.45;
        p.clickMs = 1.0;
        p.clickHz = 3500.0;
        p.drive = 2.2;
        return fadedOut(renderKick(p, rate, msToFrames(400.0, rate), rng), 40.0);
    }
    case LoopVoice::Snare: {
        SnareParams p;
        p.toneHz = 245.0;
        p.secondRatio = 1.593;
        p.secondLevel = 0.55;
        p.toneDecayMs = 35.0;
        p.bend = 0.3;
        p.bendMs = 5.0;
        p.toneLevel = 0.9;
        p.noiseHighPassHz = 1900.0;
        p.noiseLowPassHz = 12000.0;
        p.noiseDecayMs = 75.0;
        p.noiseLevel = 2.0;
        p.snapHz = 5500.0;
        p.snapMs = 3.0;
        p.snapLevel = 0.8;
        p.drive = 1.4;
        return fadedOut(renderSnare(p, rate, msToFrames(350.0, rate), rng), 40.0);
    }
    case LoopVoice::ClosedHat:
    case LoopVoice::OpenHat: {
        MetalParams p;
        p.baseHz = 420.0;
        p.bandHz = 10500.0;
        p.bandQ = 0.8;
        p.highPassHz = 8000.0;
        p.noiseLevel = 0.35;
        p.attackMs = 0.2;
        p.decayMs = voice == LoopVoice::OpenHat ? 45.0 : 16.0;
        p.longDecayMs = 170.0;
        p.longMix = voice == LoopVoice::OpenHat ? 0.65 : 0.0;
        p.chokeAtSeconds = voice == LoopVoice::OpenHat ? lengthSeconds : -1.0;
        const double total = voice == LoopVoice::OpenHat ? lengthSeconds + 0.05 : 0.15;
        return fadedOut(renderMetal(p, rate, msToFrames(total * 1000.0, rate), rng), 10.0);
    }
    case LoopVoice::Rim: {
        KnockParams p;
        p.partialsHz = { { 560.0, 1850.0, 260.0 } };
        p.levels = { { 1.0, 0.55, 0.4 } };
        p.decaysMs = { { 14.0, 8.0, 35.0 } };
        p.crackHz = 3800.0;
        p.crackQ = 1.0;
        p.crackMs = 2.5;
        p.crackLevel = 1.1;
        p.drive = 1.8;
        return fadedOut(renderKnock(p, rate, msToFrames(160.0, rate), rng), 20.0);
    }
    case LoopVoice::Shaker: {
        ShakerParams p;
        p.swellMs = 9.0;
        p.fallMs = 16.0;
        p.density = 0.25;
        p.bandHz = 7500.0;
        p.bandQ = 1.6;
        p.highPassHz = 5000.0;
        return fadedOut(renderShaker(p, rate, msToFrames(110.0, rate), rng), 15.0);
    }
    }
    return Buffer(1, 0.0);
}

// Renders the pattern twice in a row and keeps the second bar, so that the tails that
// cross the bar line (and the room's reverb) are already present at the start: the bar
// loops without a gap in its decays.
Buffer renderLoop(const LoopPattern& pattern, int frames, std::uint64_t seed)
{
    const double stepFrames = static_cast<double>(frames) / 16.0;
    const size_t total = static_cast<size_t>(frames) * 2;
    Buffer dry(total, 0.0);
    Buffer send(total, 0.0);
    for (int bar = 0; bar < 2; ++bar) {
        for (size_t h = 0; h < pattern.hits.size(); ++h) {
            const LoopHit& hit = pattern.hits[h];
            Rng rng(seed ^ (static_cast<std::uint64_t>(bar) << 32) ^ (static_cast<std::uint64_t>(h) * 0x9E3779B9ULL));
            // A little life: levels vary by a few percent, hats and shakers by a fraction of
            // a millisecond in time; kicks and snares stay on the grid.
            const double level = hit.level * (1.0 + 0.05 * rng.bipolar());
            double step = hit.step;
            const bool odd = static_cast<long>(std::floor(step)) % 2 == 1 && step == std::floor(step);
            if (odd)
                step += 2.0 * (pattern.swing - 0.5);
            double jitterMs = 0.0;
            if (hit.voice == LoopVoice::ClosedHat || hit.voice == LoopVoice::Shaker)
                jitterMs = 0.6 * rng.bipolar();
            const long at = std::lround((bar * 16.0 + step) * stepFrames + jitterMs * kLoopRate / 1000.0);
            const double lengthSeconds = hit.lengthSteps * stepFrames / kLoopRate;
            Buffer sound = loopVoice(hit.voice, lengthSeconds, rng);
            normalisePeak(sound, 1.0);
            mixInto(dry, sound, at, level);
            if (hit.voice == LoopVoice::Snare || hit.voice == LoopVoice::Rim)
                mixInto(send, sound, at, level * pattern.roomSend);
        }
    }

    Room room(kLoopRate, 1.0, 0.72, 0.35);
    Buffer mix(total);
    for (size_t i = 0; i < total; ++i)
        mix[i] = dry[i] + room.process(send[i]);
    removeDc(mix, kLoopRate, 12.0);

    // Gentle bus saturation glues the hits together and tames the kick's peaks.
    normalisePeak(mix, 1.0);
    for (double& v : mix)
        v = saturate(v, 1.6);

    Buffer out(mix.begin() + frames, mix.end());
    fadeHead(out, 32);
    fadeTail(out, msToFrames(2.0, kLoopRate));
    normalisePeak(out, kHitPeak);
    out.back() = 0.0;
    return out;
}

// L: a straight, busy break: kicks on 1 and 3 with pick-ups, snares on 2 and 4 with ghost
// notes, accented eighth hats with sixteenth fills and an open hat into the next bar.
LoopPattern patternL()
{
    using V = LoopVoice;
    LoopPattern p;
    p.swing = 0.5;
    p.roomSend = 0.35;
    p.hits = {
        { V::Kick, 0, 1.0, 0 },     { V::Kick, 3, 0.55, 0 },    { V::Kick, 8, 0.95, 0 },
        { V::Kick, 10, 0.8, 0 },    { V::Snare, 4, 0.9, 0 },    { V::Snare, 12, 0.9, 0 },
        { V::Snare, 7, 0.2, 0 },    { V::Snare, 9, 0.16, 0 },   { V::Snare, 15, 0.28, 0 },
        { V::ClosedHat, 0, 0.3, 0 }, { V::ClosedHat, 2, 0.2, 0 }, { V::ClosedHat, 4, 0.28, 0 },
        { V::ClosedHat, 5, 0.1, 0 }, { V::ClosedHat, 6, 0.2, 0 }, { V::ClosedHat, 8, 0.3, 0 },
        { V::ClosedHat, 10, 0.2, 0 }, { V::ClosedHat, 11, 0.1, 0 }, { V::ClosedHat, 12, 0.28, 0 },
        { V::ClosedHat, 13, 0.1, 0 }, { V::OpenHat, 14, 0.24, 2 },
    };
    return p;
}

// M: a swung groove: kick on 1 with a late push and the "and" of 3, snares on 2 and 4 with
// ghosts, rim clicks, eighth hats with an open hat on the "and" of 2, and a shaker on
// every sixteenth carrying the swing.
LoopPattern patternM()
{
    using V = LoopVoice;
    LoopPattern p;
    p.swing = 0.58;
    p.roomSend = 0.45;
    p.hits = {
        { V::Kick, 0, 1.0, 0 },      { V::Kick, 7, 0.65, 0 },     { V::Kick, 10, 0.9, 0 },
        { V::Snare, 4, 0.9, 0 },     { V::Snare, 12, 0.9, 0 },    { V::Snare, 3, 0.15, 0 },
        { V::Snare, 9, 0.18, 0 },    { V::Snare, 15, 0.24, 0 },   { V::Rim, 11, 0.35, 0 },
        { V::Rim, 13, 0.22, 0 },     { V::ClosedHat, 0, 0.26, 0 }, { V::ClosedHat, 2, 0.18, 0 },
        { V::ClosedHat, 4, 0.24, 0 }, { V::OpenHat, 6, 0.2, 2 },   { V::ClosedHat, 8, 0.26, 0 },
        { V::ClosedHat, 10, 0.18, 0 }, { V::ClosedHat, 12, 0.24, 0 }, { V::ClosedHat, 14, 0.18, 0 },
    };
    for (int s = 0; s < 16; ++s)
        p.hits.push_back({ V::Shaker, static_cast<double>(s), s % 2 == 0 ? 0.12 : 0.08, 0 });
    return p;
}

}  // namespace

const std::array<KitSoundInfo, kKitSoundCount>& kitSoundInfos()
{
    static const std::array<KitSoundInfo, kKitSoundCount> infos { {
        { KitSoundId::A, 'A', "kick", 28000.0 },
        { KitSoundId::B, 'B', "snare", 25500.0 },
        { KitSoundId::C, 'C', "rimshot", 28000.0 },
        { KitSoundId::D, 'D', "tom-electronic", 28000.0 },
        { KitSoundId::E, 'E', "closed-hat", 25500.0 },
        { KitSoundId::F, 'F', "open-hat", 28000.0 },
        { KitSoundId::G, 'G', "clap", 28000.0 },
        { KitSoundId::H, 'H', "stick-click", 28000.0 },
        { KitSoundId::I, 'I', "tom-acoustic", 18666.0 },
        { KitSoundId::J, 'J', "clap-snare", 28000.0 },
        { KitSoundId::K, 'K', "shaker", 28000.0 },
        { KitSoundId::L, 'L', "loop-straight", 44100.0 },
        { KitSoundId::M, 'M', "loop-swung", 44100.0 },
    } };
    return infos;
}

const std::array<KitStripUse, 15>& kitStripUses()
{
    using K = KitSoundId;
    static const std::array<KitStripUse, 15> uses { {
        { 0, K::A, 28000.0, 1.0 },   { 1, K::B, 25500.0, 1.0 },   { 2, K::C, 28000.0, 1.0 },
        { 3, K::D, 28000.0, 1.0 },   { 4, K::E, 25500.0, 1.0 },   { 5, K::F, 28000.0, 0.4 },
        { 6, K::G, 28000.0, 1.0 },   { 7, K::H, 28000.0, 1.0 },   { 8, K::I, 18666.0, 0.82 },
        { 9, K::J, 28000.0, 1.0 },   { 10, K::I, 14000.0, 0.82 }, { 11, K::D, 14000.0, 1.0 },
        { 12, K::K, 28000.0, 0.4 },  { 13, K::L, 44100.0, 0.35 }, { 14, K::M, 44100.0, 0.35 },
    } };
    return uses;
}

Buffer designKitSound(KitSoundId id)
{
    const int frames = builtInKitSoundFrames(id);
    const double rate = kitSoundInfos()[static_cast<size_t>(id)].designRate;
    Rng rng(soundSeed(id));
    switch (id) {
    case KitSoundId::A: return kickA(rate, frames, rng);
    case KitSoundId::B: return snareB(rate, frames, rng);
    case KitSoundId::C: return rimC(rate, frames, rng);
    case KitSoundId::D: return tomD(rate, frames, rng);
    case KitSoundId::E: return closedHatE(rate, frames, rng);
    case KitSoundId::F: return openHatF(rate, frames, rng);
    case KitSoundId::G: return clapG(rate, frames, rng);
    case KitSoundId::H: return clickH(rate, frames, rng);
    case KitSoundId::I: return tomI(rate, frames, rng);
    case KitSoundId::J: return clapSnareJ(rate, frames, rng);
    case KitSoundId::K: return shakerK(rate, frames, rng);
    case KitSoundId::L: return renderLoop(patternL(), frames, soundSeed(id));
    case KitSoundId::M: return renderLoop(patternM(), frames, soundSeed(id));
    case KitSoundId::Count: break;
    }
    return Buffer();
}

}  // namespace skinthunder::kitgen
