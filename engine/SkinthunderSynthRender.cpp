// Block rendering: voices into strip buffers, effect slots, pan, de-click crossfade,
// mixing onto the output bus, the file preview and the master meter.

#include <algorithm>
#include <cmath>

#include "engine/Sample.h"
#include "engine/SkinthunderSynth.h"
#include "engine/StripEffects.h"
#include "engine/Voice.h"
#include "engine/effects/FadeTable.h"

namespace skinthunder {

namespace {

// Rendering flushes denormals to zero: decaying tails (reverbs, feedback filters,
// release envelopes) would otherwise crawl through the slow subnormal range.
class DenormalGuard {
public:
    DenormalGuard() {
#if defined(__SSE__) || defined(__x86_64__)
        saved = __builtin_ia32_stmxcsr();
        __builtin_ia32_ldmxcsr(saved | kFlushToZero | kDenormalsAreZero);
#endif
    }
    ~DenormalGuard() {
#if defined(__SSE__) || defined(__x86_64__)
        __builtin_ia32_ldmxcsr(saved);
#endif
    }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved = 0;
};

float largestMagnitude(const float* samples, int32_t count) {
    float peak = 0.0f;
    for (int32_t k = 0; k < count; ++k)
        peak = std::max(peak, std::fabs(samples[k]));
    return peak;
}

void addToPeak(std::atomic<float>& peak, float value) {
    peak.store(peak.load(std::memory_order_relaxed) + value, std::memory_order_relaxed);
}

}  // namespace

void SkinthunderSynth::renderBlock(float* const* channels, int32_t count, int32_t bus) {
    if (!channels || !channels[0])
        return;
    float* out0 = channels[0];
    float* out1 = (outputChannels == 2 && channels[1]) ? channels[1] : channels[0];

    // A block the buffers were not prepared for, or no block at all, is silence: the
    // outputs never keep stale memory and nothing is read or written out of bounds.
    if (count <= 0 || count > currentMaxBlockSize || !masterMix || bus < 0 || bus >= kBusCount) {
        if (count > 0) {
            std::fill(out0, out0 + count, 0.0f);
            std::fill(out1, out1 + count, 0.0f);
        }
        return;
    }

    DenormalGuard denormals;
    AudioSectionTracker::Scope section(audioSections);
    releasePendingStrips();

    std::fill(out0, out0 + count, 0.0f);
    std::fill(out1, out1 + count, 0.0f);
    for (auto& strip : stripBuffers) {
        std::fill(strip[0].get(), strip[0].get() + count, 0.0f);
        std::fill(strip[1].get(), strip[1].get() + count, 0.0f);
    }

    for (auto& voice : voices)
        voice->renderVoice(count, bus);

    // The strips of this bus: a strip belongs to the bus its sample's outBus names.
    std::array<bool, kStripCount> onBus{};
    for (int32_t s = 0; s < kStripCount; ++s) {
        const Sample* sample = stripSample(s);
        onBus[s] = sample && sample->outBus.load(std::memory_order_relaxed) == bus;
    }

    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        processEffectSlot(count, slot, onBus);

    if (outputChannels >= 2)
        for (int32_t s = 0; s < kStripCount; ++s)
            if (onBus[s])
                panStrip(s, count);

    for (int32_t s = 0; s < kStripCount; ++s) {
        if (!onBus[s])
            continue;
        FadeTable& fade = *crossfades[s];
        if (crossfadeArmed[s]) {
            fade.start(static_cast<float>(lastBusOut[s][0]), static_cast<float>(lastBusOut[s][1]));
            crossfadeArmed[s] = false;
        }
        fade.blendBlock(stripBuffers[s][0].get(), stripBuffers[s][1].get(), count);
    }

    for (int32_t s = 0; s < kStripCount; ++s)
        if (onBus[s])
            mixStrip(s, out0, out1, count);

    renderPreview(out0, out1, count, bus);

    float* mix = masterMix.get();
    for (int32_t k = 0; k < count; ++k)
        mix[k] += (out0[k] + out1[k]) * 0.5f;

    addToPeak(masterPeak[0], largestMagnitude(out0, count));
    addToPeak(masterPeak[1], largestMagnitude(out1, count));
}

void SkinthunderSynth::processEffectSlot(int32_t count, int32_t slot, const std::array<bool, kStripCount>& onBus) {
    for (int32_t s = 0; s < kStripCount; ++s) {
        if (!onBus[s])
            continue;
        if (params[param::kFxBypass + 16 * slot + s] != 0.0)
            continue;  // the slot runs only at a bypass value of exactly 0
        const Sample* sample = stripSample(s);
        EffectBlock block;
        block.left = stripBuffers[s][0].get();
        block.right = stripBuffers[s][1].get();
        block.count = count;
        block.channels = outputChannels;
        block.stripIdle = sample->voiceCount.load(std::memory_order_relaxed) == 0 || params[param::kMute + s] >= 0.5;
        block.tempo = transportState.tempo;
        effects[s]->process(slotType[slot][s], block);
    }
}

void SkinthunderSynth::panStrip(int32_t strip, int32_t count) {
    constexpr float kHalfPi = 3.14159265359f / 2.0f;
    const float pan = static_cast<float>(params[param::kPan + strip]);
    const float target[2] = {std::sin((1.0f - pan) * kHalfPi), std::cos((1.0f - pan) * kHalfPi)};
    const float c = panCoefficient;
    for (int32_t channel = 0; channel < 2; ++channel) {
        float state = panState[strip][channel];
        float* buffer = stripBuffers[strip][channel].get();
        for (int32_t k = 0; k < count; ++k) {
            state = c * state + (1.0f - c) * target[channel];
            buffer[k] *= state;
        }
        panState[strip][channel] = state;
    }
}

void SkinthunderSynth::mixStrip(int32_t strip, float* out0, float* out1, int32_t count) {
    static const float a = static_cast<float>(gateCoefficient());
    const float target = static_cast<float>(params[param::kMasterVolume]) * static_cast<float>(params[param::kVolume + strip]);
    const float* left = stripBuffers[strip][0].get();
    const float* right = stripBuffers[strip][1].get();
    float state = gainState[strip];
    // The smoother advances once per channel, twice per frame; on a mono bus both
    // channels add into the one output.
    for (int32_t k = 0; k < count; ++k) {
        state = a * state + (1.0f - a) * target;
        out0[k] += state * left[k];
        state = a * state + (1.0f - a) * target;
        out1[k] += state * right[k];
    }
    gainState[strip] = state;
    lastBusOut[strip] = {out0[count - 1], out1[count - 1]};
}

void SkinthunderSynth::renderPreview(float* out0, float* out1, int32_t count, int32_t bus) {
    if (!previewPlaying.load(std::memory_order_acquire))
        return;
    const Sample* preview = previewSample.load(std::memory_order_seq_cst);
    if (!preview || preview->frames == 0 || !preview->channel(0) ||
        preview->outBus.load(std::memory_order_relaxed) != bus)
        return;
    const float volume = static_cast<float>(params[param::kPreviewVolume]);
    const float gain = volume * volume;
    const double step = preview->rate / currentSampleRate;
    const float* left = preview->channel(0);
    const float* right = preview->channels == 2 && preview->channel(1) ? preview->channel(1) : left;
    for (int32_t k = 0; k < count; ++k) {
        if (previewPosition >= preview->frames) {
            previewPlaying.store(false, std::memory_order_release);
            return;
        }
        const auto index = static_cast<int32_t>(previewPosition);
        out0[k] += gain * left[index];
        out1[k] += gain * right[index];
        previewPosition += step;
    }
}

void SkinthunderSynth::releasePendingStrips() {
    const uint32_t strips = stripsToRelease.exchange(0, std::memory_order_acq_rel);
    if (!strips)
        return;
    for (int32_t note = 0; note < kNoteCount; ++note) {
        const int32_t strip = noteTable[note].load(std::memory_order_relaxed);
        if (strip < 0 || strip >= kStripCount || !(strips & (1u << strip)))
            continue;
        for (auto& voice : voices)
            voice->releaseVoice(note, 0, false);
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
