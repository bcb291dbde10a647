/*
 * Defines the fixed set of scenarios that drive the plug-in through a Session and renders them.
 * Each Scenario holds a name, a block count, a setup function run once after the session opens,
 * and a beforeBlock callback called with the block index before each processBlock. Parameter
 * changes and notes therefore land at chosen blocks. The sound files some scenarios load are
 * generated here from pure functions of frame and channel, so every run feeds identical input.
 * referenceScenarios builds the list once, and renderScenario plays one scenario in a new session.
 */
#include "tools/reference/ReferenceScenarios.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/ParameterIds.h"
#include "tools/support/GeneratedSounds.h"

namespace skinthunder::reference {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Effect types as a slot's type parameter selects them: round(value x 11).
enum SlotEffect : int {
    kFilter = 1,
    kReverb,
    kSynthverb,
    kOverdrive,
    kFourBandFuzz,
    kDistofuzz,
    kRageclip,
    kChorus,
    kPhaser,
    kFlanger,
    kDelay,
};
// Used by blocks() to turn seconds into block counts.
constexpr double kBlocksPerSecond = Session::kSampleRate / Session::kBlockFrames;

int blocks(double seconds) {
    // Rounds up, so a scenario always renders at least the requested time.
    return static_cast<int>(std::ceil(seconds * kBlocksPerSecond));
}

// White noise in -1..1 as a pure function of frame and channel, so every generated file
// is the same on every run.
float noise(int frame, int channel, uint32_t seed) {
    // Hashes the frame, the channel and the seed together with multiply and xor-shift rounds.
    // Reading the 32 bits as signed and dividing by 2^31 gives a value in [-1, 1).
    uint32_t x = static_cast<uint32_t>(frame) * 2654435761u ^ (static_cast<uint32_t>(channel) + seed) * 2246822519u;
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return static_cast<float>(static_cast<int32_t>(x)) / 2147483648.0f;
}

// A sustained stereo sound: a different tone on each side, slow tremolo, a little noise.
float sustained(int frame, int channel, int rate) {
    const double t = static_cast<double>(frame) / rate;
    // Left: 220 Hz at 0.45 with a 3 Hz tremolo that swings the level between 0.6 and 1.0 of that.
    // Right: 331 Hz at 0.35 plus 1870 Hz at 0.1. With noise at 0.15, each side peaks at no more
    // than 0.6.
    const double tone = channel == 0 ? 0.45 * std::sin(2 * kPi * 220.0 * t) * (0.8 + 0.2 * std::sin(2 * kPi * 3 * t))
                                     : 0.35 * std::sin(2 * kPi * 331.0 * t + 0.3) + 0.1 * std::sin(2 * kPi * 1870 * t);
    return static_cast<float>(tone + 0.15 * noise(frame, channel, 7));
}

// A drum-like hit: a falling low tone and a noise burst, decaying; the sides differ.
float hit(int frame, int channel, int rate) {
    const double t = static_cast<double>(frame) / rate;
    // The phase is the integral of a frequency of 60 + 90 x exp(-30t) Hz, so the tone starts at
    // 150 Hz and falls toward 60 Hz, while the level decays as exp(-9t).
    const double body =
        0.7 * std::sin(2 * kPi * (60.0 * t + 90.0 * (1.0 - std::exp(-t * 30.0)) / 30.0)) * std::exp(-t * 9.0);
    // The right burst decays more slowly (rate 18 against 25) and uses its own noise, so the two
    // sides differ.
    const double burst = 0.5 * noise(frame, channel, 11) * std::exp(-t * (channel == 0 ? 25.0 : 18.0));
    return static_cast<float>(body + burst);
}

// The files the scenarios load, written into the session's scratch folder.
struct Files {
    std::string stereo44;  // 1.5 s stereo at 44100 Hz, sustained
    std::string mono48;    // 1.2 s mono at 48000 Hz, sustained
    std::string stereo22;  // 1.0 s stereo at 22050 Hz, sustained
    std::string hit44;     // 0.35 s stereo at 44100 Hz, a hit
};

bool writeFiles(Session& session, Files& files) {
    // The paths are set before any writing, so files is filled in even when a write fails.
    files.stereo44 = session.file("stereo44.wav");
    files.mono48 = session.file("mono48.wav");
    files.stereo22 = session.file("stereo22.wav");
    files.hit44 = session.file("hit44.wav");
    using tools::writeFloatWav;
    // The frame counts are the durations times the rates: 1.5 x 44100 = 66150, 1.2 x 48000 =
    // 57600, 1.0 x 22050 = 22050, 0.35 x 44100 = 15435. The && chain stops at the first failed
    // write.
    return writeFloatWav(files.stereo44, 2, 44100, 66150, [](int i, int c) { return sustained(i, c, 44100); }) &&
           writeFloatWav(files.mono48, 1, 48000, 57600, [](int i, int) { return sustained(i, 0, 48000); }) &&
           writeFloatWav(files.stereo22, 2, 22050, 22050, [](int i, int c) { return sustained(i, c, 22050); }) &&
           writeFloatWav(files.hit44, 2, 44100, 15435, [](int i, int c) { return hit(i, c, 44100); });
}

// Strip 16 starts as a looping, stretched break strip; these scenarios play it as a drum.
void plainStrip16(Session& session) {
    // Parameter ids are the strip's base id plus a zero-based strip index, so + 15 addresses strip
    // 16.
    session.parameter(param::kLoop + 15, 0.0);
    session.parameter(param::kStripMode + 15, 0.0);
}

// ---- the demo beat, as tools/demo renders it -----------------------------------------

void demoPatterns(Session& session, int loopStrip) {
    session.stepPattern(0, 16, {0, 6, 8, 10});
    session.stepPattern(1, 16, {4, 12});
    session.stepPattern(4, 16, {0, 2, 4, 6, 8, 10, 12});
    session.stepPattern(5, 16, {14});
    session.stepPattern(6, 16, {12});
    session.stepPattern(8, 16, {11});
    session.stepPattern(12, 16, {1, 3, 5, 7, 9, 11, 13, 15});
    // Only the strip that holds the turn gets the one-step pattern {0}; the other gets an empty
    // pattern, so just one of the two loop strips has a step.
    if (loopStrip == 13)
        session.stepPattern(13, 1, {0});
    else
        session.stepPattern(13, 1, {});
    if (loopStrip == 14)
        session.stepPattern(14, 1, {0});
    else
        session.stepPattern(14, 1, {});
}

Scenario demoBeat() {
    Scenario s;
    s.name = "demo-beat";
    // 8 bars x 4 beats x 0.5 s at 120 BPM x 44100 = 705600 frames, rounded up to whole blocks.
    s.blocks = (8 * 4 * 60 * 44100 / 120 + Session::kBlockFrames - 1) / Session::kBlockFrames;  // 8 bars
    s.setup = [](Session& session) {
        for (int strip : {13, 14}) {
            session.parameter(param::kLoop + strip, 1.0);
            session.parameter(param::kStripMode + strip, 1.0);
            session.parameter(param::kVolume + strip, 0.8);
        }
        session.parameter(param::kVolume + 5, 0.7);
        session.parameter(param::kMasterVolume, 0.6);
        session.transport().tempo = 120.0;
        session.transport().playing = true;
        return true;
    };
    s.beforeBlock = [](Session& session, int block) {
        // The loop strips take turns every four bars (16 beats).
        const double beats = block * static_cast<double>(Session::kBlockFrames) / Session::kSampleRate * 2.0;
        // For block 0 this is negative. Because the cast truncates toward zero, previousLoop would
        // still be 13, so block 0 is forced explicitly on the next lines to install the patterns
        // at all.
        const double previous = (block - 1) * static_cast<double>(Session::kBlockFrames) / Session::kSampleRate * 2.0;
        const int loopStrip = static_cast<int>(beats / 16.0) % 2 == 0 ? 13 : 14;
        const int previousLoop = static_cast<int>(previous / 16.0) % 2 == 0 ? 13 : 14;
        if (block == 0 || loopStrip != previousLoop)
            demoPatterns(session, loopStrip);
    };
    return s;
}

// ---- 24 voices --------------------------------------------------------------------------

struct VoiceSetup {
    bool resampler;
    bool ownRate;  // every strip plays the 44100 Hz file at its own pitch
    int buses;     // strips spread over this many buses
};

// The pitched layout cycles the 44100 Hz stereo, 48000 Hz mono and 22050 Hz stereo files by strip
// % 3, so rate conversion is exercised from all three. Notes 52 to 59 are mapped onto strips 1 to
// 8.
bool setUpVoices(Session& session, const VoiceSetup& setup) {
    Files files;
    if (!writeFiles(session, files))
        return false;
    const std::string* pitchedFiles[3] = {&files.stereo44, &files.mono48, &files.stereo22};
    for (int strip = 0; strip < 16; ++strip) {
        if (!session.loadSample(strip, setup.ownRate ? files.stereo44 : *pitchedFiles[strip % 3]))
            return false;
        session.parameter(param::kResampleMode + strip, setup.resampler ? 1.0 : 0.0);
        // Spreads the strips by strip % buses. With 4 buses, strips 0 to 15 get 0, 1/15, 2/15 and
        // 3/15 in turn.
        session.parameter(param::kOutIndex + strip, (strip % setup.buses) / 15.0);
        // Pitch 0.5 plays at the file's own rate; otherwise -12 .. +12 semitones in steps.
        session.parameter(param::kPitch + strip, setup.ownRate ? 0.5 : strip / 15.0);
    }
    plainStrip16(session);
    for (int note = 52; note < 60; ++note)
        session.assignNote(note, note - 52);
    return true;
}

Scenario voices(const std::string& name, VoiceSetup setup) {
    Scenario s;
    s.name = name;
    s.blocks = blocks(1.0);
    s.setup = [setup](Session& session) { return setUpVoices(session, setup); };
    s.beforeBlock = [setup](Session& session, int block) {
        if (block == 2)
            for (int note = 36; note < 60; ++note)
                session.noteOn(note, 0.3f + 0.025f * (note - 36), (note - 36) * 9);
        if (block == 90)
            for (int note = 36; note < 60; note += 5)
                session.noteOff(note, note);
        // The tune changes run only in the pitched variants, so the own-rate variants keep every
        // strip at the file's rate.
        if (!setup.ownRate && block == 60) {
            session.parameter(param::kTune, 0.6);  // the whole instrument a little higher
            session.parameter(param::kTuneRange, 0.5);
        }
        if (!setup.ownRate && block == 120)
            session.parameter(param::kTune, 0.45);
    };
    return s;
}

// ---- loop and stretch strips ----------------------------------------------------------

Scenario loopAndStretch() {
    Scenario s;
    s.name = "loop-stretch";
    s.blocks = blocks(2.0);
    s.setup = [](Session& session) {
        Files files;
        if (!writeFiles(session, files) || !session.loadSample(15, files.stereo44))
            return false;
        // Strip 13: a loop between 10 % and 60 % of its sound, not stretched, a little higher.
        session.parameter(param::kStripMode + 12, 1.0);
        session.parameter(param::kLoop + 12, 1.0);
        session.parameter(param::kStretchMode + 12, 1.0);
        session.parameter(param::kLoopStart + 12, 0.1);
        session.parameter(param::kLoopEnd + 12, 0.6);
        session.parameter(param::kPitch + 12, 0.6);
        // Strip 14: a one-bar loop stretched to the host tempo.
        session.parameter(param::kStripMode + 13, 1.0);
        session.parameter(param::kLoop + 13, 1.0);
        session.parameter(param::kBarLength + 13, 0.0);
        // Strip 15: stretched over two bars, no loop, read directly.
        session.parameter(param::kStripMode + 14, 1.0);
        session.parameter(param::kBarLength + 14, 1.0 / 3.0);
        session.parameter(param::kResampleMode + 14, 0.0);
        // Strip 16: its file looped and stretched over eight bars.
        session.parameter(param::kBarLength + 15, 1.0);
        session.transport().tempo = 120.0;
        return true;
    };
    s.beforeBlock = [](Session& session, int block) {
        if (block == 1)
            for (int note : {48, 49, 50, 51})
                session.noteOn(note, 0.9f, 17 * (note - 47));
        if (block == 60)
            session.playPad(12);  // a pad plays the loop strip's sound once through
        if (block == 120) {
            // The loop end and the tempo change together in one block, so the stretched strip must
            // follow both at once.
            session.parameter(param::kLoopEnd + 13, 0.5);
            session.transport().tempo = 90.0;
        }
        if (block == 200)
            session.noteOff(48, 100);
        if (block == 230)
            session.noteOff(49, 3);
        if (block == 260)
            session.noteOff(51, 250);
    };
    return s;
}

// ---- mixing, pan, gates, play modes ---------------------------------------------------

Scenario mixAndGates() {
    Scenario s;
    s.name = "mix-gates";
    s.blocks = blocks(1.6);
    s.setup = [](Session& session) {
        Files files;
        if (!writeFiles(session, files) || !session.loadSample(15, files.stereo44))
            return false;
        plainStrip16(session);
        for (int strip = 4; strip < 8; ++strip)
            session.parameter(param::kOutIndex + strip, 1.0 / 15.0);
        session.parameter(param::kVeloSens, 0.7);
        session.parameter(param::kPlayMode + 0, 0.5);  // ignores note-offs
        session.parameter(param::kPlayMode + 3, 1.0);  // plays to the sound's end
        session.parameter(param::kStart + 4, 0.1);
        session.parameter(param::kEnd + 4, 0.5);
        session.parameter(param::kResampleMode + 2, 0.0);
        return true;
    };
    s.beforeBlock = [](Session& session, int block) {
        if (block == 1)
            session.noteOn(51, 1.0f, 5);
        if (block == 10)
            session.previewFile(session.file("hit44.wav"));
        if (block % 10 == 0) {
            // Every tenth block the pan of strip 16 steps through these seven values in a cycle,
            // always with 64 as the last argument.
            static const double pans[] = {0.5, 0.0, 1.0, 0.3, 0.8, 0.5, 0.1};
            session.parameter(param::kPan + 15, pans[(block / 10) % 7], 64);
        }
        if (block % 20 == 3) {
            // Every 20 blocks from block 3, notes 36 to 43 are started and released in the same
            // block. The velocity rises 0.1 per step, and the start's last argument varies, e.g.
            // block 23 gives note 37 with 851 % 256 = 83, while the note-off always uses 200.
            const int note = 36 + (block / 20) % 8;
            session.noteOn(note, 0.2f + 0.1f * ((block / 20) % 8), (block * 37) % 256);
            session.noteOff(note, 200);
        }
        if (block % 7 == 0 && block > 100 && block < 140)
            session.noteOn(38, 0.7f, block % 256);  // a repeated note releases its last voice
        switch (block) {
            case 30:
                session.parameter(param::kVolume + 15, 0.2);
                break;
            case 60:
                session.parameter(param::kVolume + 15, 1.0);
                break;
            case 50:
                session.parameter(param::kMute + 1, 1.0);
                break;
            case 90:
                session.parameter(param::kMute + 1, 0.0);
                break;
            case 80:
                session.parameter(param::kMasterVolume, 0.5);
                break;
            case 120:
                session.parameter(param::kMasterVolume, 1.0);
                break;
            case 150:
                session.parameter(param::kSolo + 2, 1.0);
                break;
            case 200:
                session.parameter(param::kSolo + 2, 0.0);
                break;
            case 240:
                // The note-off for the note 51 started at block 1, so that strip's gate and play
                // mode are heard over most of the render.
                session.noteOff(51, 0);
                break;
            default:
                break;
        }
    };
    return s;
}

// ---- each effect in a slot ------------------------------------------------------------

struct Setting {
    int base;  // parameter block; strip 0's id
    double value;
};

struct EffectCase {
    const char* name;
    int type;
    std::vector<Setting> settings[3];
};

// Built once on first use. The three setting lists apply at blocks 0, 100 and 200. An empty first
// list leaves the effect at its defaults for the first stretch.
const std::vector<EffectCase>& effectCases() {
    using namespace param;
    static const std::vector<EffectCase> cases = {
        {"filter",
         kFilter,
         {{{kFilterType, 0.0}, {kFilterCutoff, 0.3}, {kFilterResonance, 0.5}},
          {{kFilterType, 0.5}, {kFilterCutoff, 0.6}, {kFilterResonance, 0.8}, {kFilterEnvelope, 0.5}},
          {{kFilterType, 1.0}, {kFilterCutoff, 0.2}, {kFilterResonance, 0.3}, {kFilterEnvelope, 1.0}}}},
        {"reverb",
         kReverb,
         {{},
          {{kReverbSize, 0.9}, {kReverbWet, 0.8}, {kReverbDry, 0.3}},
          {{kReverbLowCut, 0.3}, {kReverbHighCut, 0.7}, {kReverbSize, 0.4}}}},
        {"synthverb",
         kSynthverb,
         {{},
          {{kSynthverbWet, 1.0}, {kSynthverbSize, 0.9}, {kSynthverbFilter, 0.1}},
          {{kSynthverbDry, 0.2}, {kSynthverbSize, 0.2}, {kSynthverbFilter, 0.9}}}},
        {"overdrive",
         kOverdrive,
         {{}, {{kOverdriveGain, 1.0}, {kOverdriveDryWet, 1.0}}, {{kOverdriveGain, 0.2}, {kOverdriveDryWet, 0.8}}}},
        {"fourbandfuzz",
         kFourBandFuzz,
         {{},
          {{kFourBandFuzzLowDrive, 1.0}, {kFourBandFuzzLowMidDrive, 0.2}, {kFourBandFuzzHighMidDrive, 0.9}, {kFourBandFuzzHighDrive, 0.5}},
          {{kFourBandFuzzLowDrive, 0.1}, {kFourBandFuzzLowMidDrive, 0.8}, {kFourBandFuzzHighMidDrive, 0.3}, {kFourBandFuzzHighDrive, 1.0}}}},
        {"distofuzz", kDistofuzz, {{}, {{kDistofuzzDrive, 1.0}, {kDistofuzzGain, 0.3}}, {{kDistofuzzDrive, 0.2}, {kDistofuzzGain, 1.0}}}},
        {"rageclip", kRageclip, {{}, {{kRageclipDrive, 1.0}, {kRageclipTune, 0.1}}, {{kRageclipDrive, 0.3}, {kRageclipTune, 0.9}}}},
        {"chorus",
         kChorus,
         {{},
          {{kChorusMix, 1.0}, {kChorusDelay, 0.8}, {kChorusRate, 0.7}, {kChorusDepth, 0.5}, {kChorusSpread, 1.0}},
          {{kChorusMix, 0.3}, {kChorusDelay, 0.1}, {kChorusRate, 0.1}, {kChorusDepth, 1.0}, {kChorusSpread, 0.5}}}},
        {"phaser",
         kPhaser,
         {{},
          {{kPhaserRate, 1.0}, {kPhaserFeedback, 0.2}, {kPhaserDepth, 0.5}},
          {{kPhaserRate, 0.1}, {kPhaserFeedback, 1.0}, {kPhaserDepth, 1.0}}}},
        {"flanger",
         kFlanger,
         {{},
          {{kFlangerMix, 1.0},
           {kFlangerDelay, 0.5},
           {kFlangerRate, 0.8},
           {kFlangerDepth, 0.3},
           {kFlangerFeedback, 0.95}},
          {{kFlangerMix, 0.2},
           {kFlangerDelay, 0.9},
           {kFlangerRate, 0.05},
           {kFlangerDepth, 1.0},
           {kFlangerFeedback, 0.0}}}},
        {"delay",
         kDelay,
         {{},
          {{kDelaySync, 0.0},
           {kDelayTime, 0.3},
           {kDelayFeedback, 0.7},
           {kDelayMix, 0.8},
           {kDelayTone, 0.2},
           {kDelayPingPong, 1.0}},
          {{kDelaySync, 1.0}, {kDelayTime, 0.8}, {kDelayPingPong, 0.0}, {kDelayVolume, 1.0}, {kDelayTone, 0.9}}}},
    };
    return cases;
}

// Strip 1 plays a stereo hit through the effect, strip 2 (the built-in snare, no effect)
// plays beside it on the same bus. The effect runs with three settings in turn, is
// bypassed for a while, then moves from slot 1 to slot 3, and its tail rings out.
Scenario effect(const EffectCase& effectCase) {
    Scenario s;
    s.name = std::string("effect-") + effectCase.name;
    s.blocks = 450;
    s.setup = [type = effectCase.type](Session& session) {
        Files files;
        if (!writeFiles(session, files) || !session.loadSample(0, files.hit44))
            return false;
        // The slot's type value is the effect number divided by 11, which inverts the round(value
        // x 11) selection: kDelay becomes 11 / 11 = 1.0.
        session.parameter(param::kFxType + 0, type / 11.0);
        return true;
    };
    s.beforeBlock = [effectCase](Session& session, int block) {
        // The hit note starts at blocks 2, 42 and so on up to 282, eight times, and stops 30
        // blocks after each start. The note-offs keep coming after block 300 even though no new
        // note starts there.
        if (block % 40 == 2 && block < 300) {
            session.noteOn(36, 0.9f, (block * 37) % 256);
        }
        if (block % 40 == 32)
            session.noteOff(36, 11);
        // The second note starts at blocks 20, 100, 180 and 260.
        if (block % 80 == 20 && block < 300)
            session.noteOn(37, 0.6f, 100);
        const int settingAt[3] = {0, 100, 200};
        for (int k = 0; k < 3; ++k)
            if (block == settingAt[k])
                for (const Setting& setting : effectCase.settings[k])
                    session.parameter(setting.base, setting.value, 0);
        // The delay case has sync switched on by its third settings at block 200, so this tempo
        // change tests tempo-synced delay times.
        if (block == 220 && effectCase.type == kDelay)
            session.transport().tempo = 100.0;
        if (block == 260)
            session.parameter(param::kFxBypass + 0, 1.0);
        if (block == 290)
            session.parameter(param::kFxBypass + 0, 0.0);
        if (block == 320) {
            // Slot ids are 16 apart per slot, so + 32 is slot 3 of strip 1, the same layout heavy
            // uses with 16 x slot + strip.
            session.parameter(param::kFxType + 0, 0.0);
            session.parameter(param::kFxType + 32, effectCase.type / 11.0);
        }
    };
    return s;
}

// ---- the heavy case ---------------------------------------------------------------------

Scenario heavy() {
    // Reuses the pitched, resampled voices setup over 4 buses and wraps its setup, so the voices
    // are loaded before all 48 effect slots are set.
    Scenario s = voices("heavy", VoiceSetup{true, false, 4});
    s.blocks = blocks(1.5);
    const auto voiceSetup = s.setup;
    s.setup = [voiceSetup](Session& session) {
        if (!voiceSetup(session))
            return false;
        const int types[3] = {kFourBandFuzz, kReverb, kDelay};
        for (int slot = 0; slot < 3; ++slot)
            for (int strip = 0; strip < 16; ++strip)
                session.parameter(param::kFxType + 16 * slot + strip, types[slot] / 11.0);
        return true;
    };
    return s;
}

// Yields 19 scenarios: the demo beat, four voice layouts, loop-stretch, mix-gates, one per each of
// the 11 effect cases, and heavy.
std::vector<Scenario> makeScenarios() {
    std::vector<Scenario> all;
    all.push_back(demoBeat());
    all.push_back(voices("voices-own-rate-resampler", VoiceSetup{true, true, 16}));
    all.push_back(voices("voices-own-rate-direct", VoiceSetup{false, true, 4}));
    all.push_back(voices("voices-pitched-resampler", VoiceSetup{true, false, 16}));
    all.push_back(voices("voices-pitched-direct", VoiceSetup{false, false, 4}));
    all.push_back(loopAndStretch());
    all.push_back(mixAndGates());
    for (const EffectCase& effectCase : effectCases())
        all.push_back(effect(effectCase));
    all.push_back(heavy());
    return all;
}

}  // namespace

const std::vector<Scenario>& referenceScenarios() {
    // A function-local static, so the list is built once on first call and the same objects are
    // returned after that.
    static const std::vector<Scenario> all = makeScenarios();
    return all;
}

// Each render opens a new Session, so no state carries over from an earlier scenario. out is
// cleared first, and on failure error names the scenario.
bool renderScenario(const std::string& bundle, const Scenario& scenario, RenderedBuses& out, std::string& error) {
    out.clear();
    Session session;
    if (!session.open(bundle, error))
        return false;
    if (scenario.setup && !scenario.setup(session)) {
        error = scenario.name + ": the set-up failed";
        return false;
    }
    for (int block = 0; block < scenario.blocks; ++block) {
        // The callback runs before the block is processed, so changes made for block n take effect
        // in block n itself.
        if (scenario.beforeBlock)
            scenario.beforeBlock(session, block);
        if (!session.processBlock(out)) {
            error = scenario.name + ": the plug-in refused a block";
            return false;
        }
    }
    return true;
}

}  // namespace skinthunder::reference
