// Block rendering: voices into strip buffers, effect slots, pan, de-click crossfade,
// mixing onto the output bus, the file preview and the master meter.
//
// The work follows what sounds. Each call renders one bus: only the voices and strips of
// that bus are touched, so over the 16 calls of a block every strip is rendered once. A
// strip whose buffer receives nothing in a call (no voice, no running effect, no fade) is
// silent: it is not cleared, panned or mixed, and its pan and gain smoothers only advance
// while they have not settled, so it comes back exactly as it would have. A smoother has
// settled when one more step leaves it unchanged; from then on its gain is a constant.

#include <algorithm>
#include <cmath>

#include "engine/BlockMath.h"
#include "engine/EffectType.h"
#include "engine/Sample.h"
#include "engine/SkinthunderSynth.h"
#include "engine/StripEffects.h"
#include "engine/Voice.h"
#include "engine/effects/FadeTable.h"

namespace skinthunder {

namespace {

// Rendering flushes denormals to zero: decaying tails (reverbs, feedback filters,
// release envelopes) would otherwise crawl through the slow subnormal range. The mode is
// switched on (and back off at the end of the call) only once there is arithmetic to do.
class DenormalGuard {
public:
    DenormalGuard() = default;
    ~DenormalGuard() {
#if defined(__SSE__) || defined(__x86_64__)
        if (engaged && (saved & kModes) != kModes)
            __builtin_ia32_ldmxcsr(saved);
#endif
    }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

    void engage() {
        if (engaged)
            return;
        engaged = true;
#if defined(__SSE__) || defined(__x86_64__)
        saved = __builtin_ia32_stmxcsr();
        // Hosts often run with both modes on already; then the control register stays as it is.
        if ((saved & kModes) != kModes)
            __builtin_ia32_ldmxcsr(saved | kModes);
#endif
    }

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    static constexpr unsigned kModes = kFlushToZero | kDenormalsAreZero;
    bool engaged = false;
    unsigned saved = 0;
};

// A smoother that went non-finite (a non-finite target reached it) starts again from its
// target: once the target is finite again, so is the smoother.
inline float finiteOr(float state, float target) {
    return std::isfinite(state) ? state : target;
}

// The largest magnitude a strip hands the mix. Far above anything its voices and effects
// make of real files (every chain of three effects at extreme settings stays below 1000
// from full-scale input; 24 voices of it at most 24 times that), and low enough that
// the 16 strips together stay far from the float limit on any bus.
constexpr float kStripCeiling = 1.0e6f;

// The strip gain smoother's coefficient (the mute gate's), in the float the mix computes
// in; set when the module loads, so the audio thread never initialises it.
const float kGainSmoothing = static_cast<float>(gateCoefficient());

// Calls f(strip) for every strip of the mask, in strip order.
template <typename F>
void forEachStrip(uint32_t mask, F f) {
    for (; mask != 0; mask &= mask - 1)
        f(static_cast<int32_t>(__builtin_ctz(mask)));
}

void addToPeak(std::atomic<float>& peak, float value) {
    peak.store(peak.load(std::memory_order_relaxed) + value, std::memory_order_relaxed);
}

}  // namespace

bool SkinthunderSynth::renderBlock(float* const* channels, int32_t count, int32_t bus) {
    if (!channels || !channels[0])
        return false;
    float* out0 = channels[0];
    float* out1 = (outputChannels == 2 && channels[1]) ? channels[1] : channels[0];

    // A block the buffers were not prepared for, or no block at all, is silence: the
    // outputs never keep stale memory and nothing is read or written out of bounds.
    if (count <= 0 || count > currentMaxBlockSize || !masterMix || bus < 0 || bus >= kBusCount) {
        if (count > 0) {
            std::fill(out0, out0 + count, 0.0f);
            std::fill(out1, out1 + count, 0.0f);
        }
        return false;
    }

    // A bus no voice plays on, whose strips are all silent and at rest, in a block with
    // nothing else to do, is only its zeros: no sample is looked at and no strip rendered.
    if (busAtRest(bus)) {
        std::fill(out0, out0 + count, 0.0f);
        std::fill(out1, out1 + count, 0.0f);
        forEachStrip(planStrips[bus], [&](int32_t s) { lastBusOut[s] = {0.0, 0.0}; });
        return false;
    }

    DenormalGuard denormals;
    AudioSectionTracker::Scope section(audioSections);
    releasePendingStrips();

    // The bus is zeroed only when something would add to it; the first strip mixed in
    // one pass writes it instead (as onto zeros), and a bus nothing reaches gets its zeros
    // at the end.
    bool busWritten = false;
    const auto zeroBus = [&]() {
        if (busWritten)
            return;
        std::fill(out0, out0 + count, 0.0f);
        std::fill(out1, out1 + count, 0.0f);
        busWritten = true;
    };

    // The strips of this bus: a strip belongs to the bus its sample's outBus names.
    updateBusPlan();
    const StripMask onBus = planStrips[bus];

    if (planVoices[bus] & activeVoices)
        denormals.engage();
    StripMask sounding = renderVoices(count, bus);

    // Effects run on every strip of the bus with a slot that holds one and is not
    // bypassed, on silence too: their tails keep ringing.
    StripMask withEffects = 0;
    forEachStrip(onBus, [&](int32_t s) {
        if (slotsRun(s))
            withEffects |= 1u << s;
    });
    if (withEffects) {
        denormals.engage();
        StripFlags strips{};
        forEachStrip(withEffects, [&](int32_t s) {
            strips[s] = true;
            if (!(sounding & (1u << s)))
                clearStripBuffer(s);
        });
        sounding |= withEffects;
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            processEffectSlot(count, slot, strips);
    }
    forEachStrip(sounding, [&](int32_t s) { boundStrip(s, count); });

    // Pan, fade and mix each strip in strip order. A strip that is silent and at rest
    // only records the bus's last frame (where a later fade of it would start from); a
    // bus whose strips are all silent and at rest only needs its zeros. The last strip,
    // mixed in one pass and with no preview to follow, also takes the bus's midpoint into
    // the master mix and its peaks in that pass.
    const int32_t lastStrip = onBus ? 31 - __builtin_clz(onBus) : -1;
    const bool previewFollows = previewPlaying.load(std::memory_order_relaxed);
    block::BusMidpoint midpoint{masterMix.get(), masterMixDirtyFrames == 0, {0.0f, 0.0f}};
    bool midpointTaken = false;
    forEachStrip(onBus, [&](int32_t s) {
        const StripMask bit = 1u << s;
        if (!(sounding & bit) && stripAtRest(s)) {
            lastBusOut[s] = busWritten ? std::array<double, 2>{out0[count - 1], out1[count - 1]}
                                       : std::array<double, 2>{0.0, 0.0};
            return;
        }
        denormals.engage();
        block::BusMidpoint* const fused = s == lastStrip && !previewFollows ? &midpoint : nullptr;
        if ((sounding & bit) && panAndMixSteady(s, out0, out1, count, !busWritten, fused)) {
            busWritten = true;
            midpointTaken = fused != nullptr;
            return;
        }
        zeroBus();
        if (outputChannels >= 2)
            panStrip(s, count, sounding & bit);
        FadeTable& fade = *crossfades[s];
        if (crossfadeArmed[s]) {
            fade.start(static_cast<float>(lastBusOut[s][0]), static_cast<float>(lastBusOut[s][1]));
            crossfadeArmed[s] = false;
        }
        if (fade.running()) {
            // The fade falls from the bus's last level also into a silent strip.
            if (!(sounding & bit)) {
                clearStripBuffer(s);
                sounding |= bit;
            }
            fade.blendBlock(stripBuffers[s][0].get(), stripBuffers[s][1].get(), count);
        }
        mixStrip(s, out0, out1, count, sounding & bit);
    });
    // A strip buffer its first voice wrote afresh may still hold an earlier, longer block
    // beyond this one's frames.
    forEachStrip(sounding, [&](int32_t s) { stripDirtyFrames[s] = std::max(stripDirtyFrames[s], count); });

    bool busSounds = (sounding & onBus) != 0;
    // The same reading of the preview as the fused midpoint's above: a preview that starts
    // now plays from the next block.
    if (previewFollows) {
        denormals.engage();
        zeroBus();
        busSounds = renderPreview(out0, out1, count, bus) || busSounds;
    }
    zeroBus();

    // A bus nothing reached is all zeros: it adds nothing to the master mix or the meter.
    if (!busSounds)
        return false;
    if (!midpointTaken)
        block::addMidpointWithPeaks(masterMix.get(), out0, out1, count, midpoint.fresh, midpoint.peaks[0],
                                    midpoint.peaks[1]);
    masterMixDirtyFrames = std::max(masterMixDirtyFrames, count);
    addToPeak(masterPeak[0], midpoint.peaks[0]);
    addToPeak(masterPeak[1], midpoint.peaks[1]);
    return true;
}

bool SkinthunderSynth::anySolo() const {
    for (int32_t s = 0; s < kStripCount; ++s)
        if (params[param::kSolo + s] > 0.5)
            return true;
    return false;
}

StripVoiceSettings SkinthunderSynth::voiceSettings(int32_t strip) const {
    return stripVoiceSettings(params, strip, stripSample(strip), anySolo(), transportState.tempo);
}

// Zeroes what an earlier call left in a strip's buffers, before this call writes them.
void SkinthunderSynth::clearStripBuffer(int32_t strip) {
    const int32_t frames = std::min(stripDirtyFrames[strip], currentMaxBlockSize);
    if (frames > 0) {
        std::fill(stripBuffers[strip][0].get(), stripBuffers[strip][0].get() + frames, 0.0f);
        std::fill(stripBuffers[strip][1].get(), stripBuffers[strip][1].get() + frames, 0.0f);
    }
    stripDirtyFrames[strip] = 0;
}

// Whether the bus plan stands (no voice started, no sample published since it was worked
// out) and gives the bus no voice, only strips that run no effect and are at rest, with no
// strip to release and no preview playing. Reads no sample.
bool SkinthunderSynth::busAtRest(int32_t bus) {
    if (planStale || slotsPublished.load(std::memory_order_seq_cst) != planSlotsPublished ||
        (planVoices[bus] & activeVoices) != 0 || stripsToRelease.load(std::memory_order_relaxed) != 0 ||
        previewPlaying.load(std::memory_order_relaxed))
        return false;
    bool resting = true;
    forEachStrip(planStrips[bus], [&](int32_t s) { resting = resting && !slotsRun(s) && stripAtRest(s); });
    return resting;
}

// Works out which strips and voices each bus renders, when that may have changed since
// the last time: a strip belongs to the bus its current sample's outBus names, a voice to
// the bus its own sample's outBus names. Voices that no longer sound leave the active set.
void SkinthunderSynth::updateBusPlan() {
    // A sample published after this read is seen by the next call at the latest.
    const uint32_t published = slotsPublished.load(std::memory_order_seq_cst);
    if (!planStale && published == planSlotsPublished)
        return;
    planSlotsPublished = published;
    planStrips.fill(0);
    planVoices.fill(0);
    for (int32_t s = 0; s < kStripCount; ++s) {
        const Sample* sample = slots[s].load(std::memory_order_seq_cst);
        const int32_t bus = sample ? sample->outBus.load(std::memory_order_relaxed) : -1;
        if (bus >= 0 && bus < kBusCount)
            planStrips[bus] |= 1u << s;
    }
    for (uint32_t pending = activeVoices; pending != 0; pending &= pending - 1) {
        const int32_t v = __builtin_ctz(pending);
        const Voice& voice = *voices[v];
        if (!voice.isActive() || !voice.boundSample()) {
            activeVoices &= ~(1u << v);
            continue;
        }
        const int32_t bus = voice.boundSample()->outBus.load(std::memory_order_relaxed);
        if (bus >= 0 && bus < kBusCount)
            planVoices[bus] |= 1u << v;
    }
    planStale = false;
}

// Every voice whose sample plays on this bus, in voice order, into its strip's buffers.
// Returns the strips written.
SkinthunderSynth::StripMask SkinthunderSynth::renderVoices(int32_t count, int32_t bus) {
    StripMask sounding = 0;
    const uint32_t onBus = planVoices[bus] & activeVoices;
    if (onBus == 0)
        return sounding;
    // Filled strip by strip as the voices need them (`known`).
    StripVoiceSettings* const settings = voiceSettingsScratch.data();
    uint32_t known = 0;
    bool solo = false;
    bool soloKnown = false;
    for (uint32_t pending = onBus; pending != 0; pending &= pending - 1) {
        const int32_t v = __builtin_ctz(pending);
        Voice* voice = voices[v].get();
        if (!voice->isActive() || !voice->boundSample()) {
            activeVoices &= ~(1u << v);
            continue;
        }
        const Sample* sample = voice->boundSample();
        if (sample->frames == 0) {
            voice->resetVoice();
            activeVoices &= ~(1u << v);
            continue;
        }
        const int32_t s = sample->strip;
        if (s < 0 || s >= kStripCount)
            continue;
        if (!(known & (1u << s))) {
            if (!soloKnown) {
                solo = anySolo();
                soloKnown = true;
            }
            settings[s] = stripVoiceSettings(params, s, stripSample(s), solo, transportState.tempo, &pitchFactors);
            known |= 1u << s;
        }
        // The strip's first voice in this call writes its buffers (and, first in the block,
        // its scope) rather than adding to them: they need no clearing.
        const bool firstVoice = !(sounding & (1u << s));
        const VoiceOutput output{stripBuffers[s][0].get(), stripBuffers[s][1].get(), stripScopes[s].get(),
                                 outputChannels, firstVoice, scopeDirtyFrames[s] == 0};
        sounding |= 1u << s;
        voice->renderVoice(count, settings[s], output);
        scopeDirtyFrames[s] = std::max(scopeDirtyFrames[s], count);
        if (!voice->isActive())
            activeVoices &= ~(1u << v);
    }
    return sounding;
}

// Whether any slot of the strip holds an effect and is not bypassed (the slot runs only
// at a bypass value of exactly 0).
bool SkinthunderSynth::slotsRun(int32_t strip) const {
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if (params[param::kFxBypass + kStripCount * slot + strip] != 0.0)
            continue;
        const int32_t type = slotType[slot][strip];
        if (type > kNoFx && type < kEffectTypeCount)
            return true;
    }
    return false;
}

void SkinthunderSynth::processEffectSlot(int32_t count, int32_t slot, const std::array<bool, kStripCount>& onBus) {
    for (int32_t s = 0; s < kStripCount; ++s) {
        if (!onBus[s])
            continue;
        if (params[param::kFxBypass + kStripCount * slot + s] != 0.0)
            continue;  // the slot runs only at a bypass value of exactly 0
        const Sample* sample = stripSample(s);
        EffectBlock block;
        block.left = stripBuffers[s][0].get();
        block.right = stripBuffers[s][1].get();
        block.count = count;
        block.channels = outputChannels;
        block.stripIdle = sample->voiceCount.load(std::memory_order_relaxed) == 0 || params[param::kMute + s] >= 0.5;
        block.tempo = transportState.tempo;
        effects[s]->process(slot, block);
    }
}

// A strip hands the mix only finite values within kStripCeiling: a block of it holding
// anything else is silence. Sane files never come near the ceiling; a float file may hold
// finite values near the float limit, which two voices add up to infinity, or absurd
// ones, and they must not reach the host. The effects forget such values by themselves
// (they recover from non-finite input, and their tails of huge ones fall below the
// ceiling), so the strip sounds again with a sane file.
void SkinthunderSynth::boundStrip(int32_t strip, int32_t count) {
    float* left = stripBuffers[strip][0].get();
    float* right = stripBuffers[strip][1].get();
    if (block::withinBound(left, right, count, kStripCeiling))
        return;
    std::fill(left, left + count, 0.0f);
    std::fill(right, right + count, 0.0f);
}

// The pan gains for the strip's Pan value (computed again only when it changes).
const std::array<float, 2>& SkinthunderSynth::panGains(int32_t strip) {
    constexpr float kHalfPi = 3.14159265359f / 2.0f;
    const float pan = static_cast<float>(params[param::kPan + strip]);
    if (!(panTargetsFor[strip] == pan)) {
        panTargets[strip] = {std::sin((1.0f - pan) * kHalfPi), std::cos((1.0f - pan) * kHalfPi)};
        panTargetsFor[strip] = pan;
    }
    return panTargets[strip];
}

float SkinthunderSynth::gainTarget(int32_t strip) const {
    return static_cast<float>(params[param::kMasterVolume]) * static_cast<float>(params[param::kVolume + strip]);
}

// A silent strip is at rest when its smoothers have settled and no fade is due or running:
// rendering it then changes nothing.
bool SkinthunderSynth::stripAtRest(int32_t strip) {
    const float a = kGainSmoothing;
    const float gain = gainState[strip];
    if (!std::isfinite(gain) || a * gain + (1.0f - a) * gainTarget(strip) != gain)
        return false;
    if (outputChannels >= 2) {
        const float c = panCoefficient;
        const std::array<float, 2>& targets = panGains(strip);
        for (int32_t channel = 0; channel < 2; ++channel) {
            const float state = panState[strip][channel];
            if (!std::isfinite(state) || c * state + (1.0f - c) * targets[channel] != state)
                return false;
        }
    }
    return !crossfadeArmed[strip] && !crossfades[strip]->running();
}

// A sounding strip on a stereo bus whose pan and gain smoothers have settled and which no
// fade blends: panned and mixed in one pass, with the arithmetic of panStrip and mixStrip
// (onto zeros, without reading them, when the bus holds nothing yet; with a midpoint, the
// bus's share of the master mix and its peaks as well). False (nothing done) for any
// other strip.
bool SkinthunderSynth::panAndMixSteady(int32_t strip, float* out0, float* out1, int32_t count, bool freshBus,
                                       block::BusMidpoint* midpoint) {
    if (outputChannels < 2 || out0 == out1 || crossfadeArmed[strip] || crossfades[strip]->running())
        return false;
    const std::array<float, 2>& targets = panGains(strip);
    const float c = panCoefficient;
    float pan[2];
    for (int32_t channel = 0; channel < 2; ++channel) {
        pan[channel] = finiteOr(panState[strip][channel], targets[channel]);
        if (c * pan[channel] + (1.0f - c) * targets[channel] != pan[channel])
            return false;
    }
    const float a = kGainSmoothing;
    const float target = gainTarget(strip);
    const float gain = finiteOr(gainState[strip], target);
    if (a * gain + (1.0f - a) * target != gain)
        return false;
    block::panAndMix(out0, out1, stripBuffers[strip][0].get(), stripBuffers[strip][1].get(), pan[0], pan[1], gain,
                     count, freshBus, midpoint);
    panState[strip] = {pan[0], pan[1]};
    gainState[strip] = gain;
    lastBusOut[strip] = {out0[count - 1], out1[count - 1]};
    return true;
}

void SkinthunderSynth::panStrip(int32_t strip, int32_t count, bool sounding) {
    const std::array<float, 2>& targets = panGains(strip);
    const float c = panCoefficient;
    for (int32_t channel = 0; channel < 2; ++channel) {
        const float target = targets[channel];
        float state = finiteOr(panState[strip][channel], target);
        float* buffer = stripBuffers[strip][channel].get();
        if (c * state + (1.0f - c) * target == state) {
            if (sounding)
                block::scale(buffer, state, count);
            panState[strip][channel] = state;
            continue;
        }
        if (sounding) {
            for (int32_t k = 0; k < count; ++k) {
                state = c * state + (1.0f - c) * target;
                buffer[k] *= state;
            }
        } else {
            for (int32_t k = 0; k < count; ++k)
                state = c * state + (1.0f - c) * target;
        }
        panState[strip][channel] = state;
    }
}

void SkinthunderSynth::mixStrip(int32_t strip, float* out0, float* out1, int32_t count, bool sounding) {
    const float a = kGainSmoothing;
    const float target = gainTarget(strip);
    const float* left = stripBuffers[strip][0].get();
    const float* right = stripBuffers[strip][1].get();
    float state = finiteOr(gainState[strip], target);
    if (a * state + (1.0f - a) * target == state) {
        if (sounding) {
            // On a mono bus out1 is out0: each frame still gets left, then right.
            block::addScaled(out0, left, state, count);
            block::addScaled(out1, right, state, count);
        }
    } else if (sounding) {
        // The smoother advances once per channel, twice per frame; on a mono bus both
        // channels add into the one output.
        for (int32_t k = 0; k < count; ++k) {
            state = a * state + (1.0f - a) * target;
            out0[k] += state * left[k];
            state = a * state + (1.0f - a) * target;
            out1[k] += state * right[k];
        }
    } else {
        for (int32_t k = 0; k < 2 * count; ++k)
            state = a * state + (1.0f - a) * target;
    }
    gainState[strip] = state;
    lastBusOut[strip] = {out0[count - 1], out1[count - 1]};
}

bool SkinthunderSynth::renderPreview(float* out0, float* out1, int32_t count, int32_t bus) {
    if (!previewPlaying.load(std::memory_order_acquire))
        return false;
    const Sample* preview = previewSample.load(std::memory_order_seq_cst);
    if (!preview || preview->frames == 0 || !preview->channel(0) ||
        preview->outBus.load(std::memory_order_relaxed) != bus)
        return false;
    const float volume = static_cast<float>(params[param::kPreviewVolume]);
    const float gain = volume * volume;
    const double step = preview->rate / currentSampleRate;
    const float* left = preview->channel(0);
    const float* right = preview->channels == 2 && preview->channel(1) ? preview->channel(1) : left;
    for (int32_t k = 0; k < count; ++k) {
        if (previewPosition >= preview->frames) {
            previewPlaying.store(false, std::memory_order_release);
            return true;
        }
        const auto index = static_cast<int32_t>(previewPosition);
        out0[k] += gain * left[index];
        out1[k] += gain * right[index];
        previewPosition += step;
    }
    return true;
}

void SkinthunderSynth::releasePendingStrips() {
    if (stripsToRelease.load(std::memory_order_relaxed) == 0)
        return;
    const uint32_t strips = stripsToRelease.exchange(0, std::memory_order_acq_rel);
    if (!strips)
        return;
    for (int32_t note = 0; note < kNoteCount; ++note) {
        const int32_t strip = noteTable[note].load(std::memory_order_relaxed);
        if (strip < 0 || strip >= kStripCount || !(strips & (1u << strip)))
            continue;
        for (auto& voice : voices)
            if (voice->isActive() && voice->currentNote() == note && voice->boundStrip() >= 0)
                voice->releaseVoice(note, 0, false, voiceSettings(voice->boundStrip()));
    }
}

void SkinthunderSynth::endBlock(int32_t count) {
    pushMasterScope(count);
    pushStripScopes(count);
    // The tempo change of this block has now reached every bus.
    tempoChanged = false;
}

void SkinthunderSynth::takeMasterPeaks(float peaks[2]) {
    peaks[0] = masterPeak[0].exchange(0.0f, std::memory_order_relaxed);
    peaks[1] = masterPeak[1].exchange(0.0f, std::memory_order_relaxed);
}

}  // namespace skinthunder
