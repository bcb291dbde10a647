#include "engine/Voice.h"

#include <algorithm>
#include <cmath>

#include "engine/ParameterIds.h"
#include "engine/Sample.h"
#include "engine/SkinthunderSynth.h"

namespace skinthunder {

namespace {

constexpr int32_t kMinResamplerRate = 22050;

}  // namespace

// The strip parameters a render call reads once.
struct Voice::StripView {
    int32_t strip = 0;
    bool anySolo = false;
    double gateTarget = 1.0;
    int32_t playMode = 0;
    bool useResampler = false;
    bool stripLoops = false;  // loop parameter, loop strip and strip mode; flags decide the rest
};

Voice::Voice(SkinthunderSynth& owner, const rspl::InterpPack& interpolators) : engine(owner) {
    for (rspl::ResamplerFlt& resampler : resamplers)
        resampler.setInterp(interpolators);
}

Voice::~Voice() = default;

void Voice::prepare(double sampleRate, int32_t maxBlockSize) {
    engineRate = static_cast<int32_t>(sampleRate);
    envelope.setReleaseStage(engineRate * 0.01);
    for (auto& buffer : renderBuffers) {
        buffer.reset(new float[static_cast<size_t>(std::max(maxBlockSize, 1))]);
        std::fill(buffer.get(), buffer.get() + std::max(maxBlockSize, 1), 0.0f);
    }
    renderBufferSize = maxBlockSize;
}

Voice::StripView Voice::readStrip() const {
    StripView view;
    view.strip = sample->strip;
    const int32_t s = view.strip;
    view.anySolo = engine.anySolo();
    const bool soloed = engine.parameter(param::kSolo + s) >= 0.5;
    const bool muted = engine.parameter(param::kMute + s) >= 0.5;
    view.gateTarget = (view.anySolo ? soloed : !muted) ? 1.0 : 0.0;
    view.playMode = static_cast<int32_t>(std::lround(2.0 * engine.parameter(param::kPlayMode + s)));
    view.useResampler = engine.parameter(param::kResampleMode + s) >= 0.5;
    view.stripLoops = engine.parameter(param::kLoop + s) != 0.0 && s >= 12 &&
                      engine.parameter(param::kStripMode + s) >= 0.5;
    return view;
}

bool Voice::isLooping(const StripView& view) const {
    return view.stripLoops && flags == 0;
}

void Voice::bindSample(Sample* stripSample) {
    sample = stripSample;
    sample->voiceCount.fetch_add(1, std::memory_order_relaxed);
    rateRatio = static_cast<double>(sample->rate) / engineRate;
    resamplerInUse = false;
    if (sample->frames != 0 && sample->mipMapsReady) {
        for (int k = 0; k < sample->channels; ++k) {
            resamplers[k].setSample(sample->mipMap(k));
            resamplers[k].setPlaybackPos(0.0);
            resamplers[k].clearBuffers();
        }
        resamplerInUse = true;
    }
}

void Voice::startVoice(int32_t noteNumber, int32_t velocity, int32_t offset) {
    startOffset = std::max(0, offset);
    releaseOffset = 0;
    releaseAt = -1;
    position = 0.0;
    envelope.state = Envelope::kAttack;
    envelope.value = 0.0;
    note = noteNumber;
    active = true;
    released = false;
    releasePending = false;
    velocityGain = velocity / 127.0;
    if (!sample)
        return;

    const StripView view = readStrip();
    if (view.gateTarget == 0.0)
        sample->muteGate.state = 0.0;

    position = sample->start.load(std::memory_order_relaxed);
    if (view.useResampler && resamplerInUse)
        for (int k = 0; k < sample->channels; ++k)
            resamplers[k].setPlaybackPos(position);

    const double outIndex = engine.parameter(param::kOutIndex + view.strip);
    sample->outBus.store(static_cast<int32_t>(std::lround(15.0 * outIndex)), std::memory_order_relaxed);
    sample->playPos.store(static_cast<int32_t>(position), std::memory_order_relaxed);

    engine.clearPositionReports(view.strip);
    reportsPosition = true;
}

// Loop strips in strip mode with stretch mode 0 follow the host tempo instead of their pitch.
bool Voice::isStretching(int32_t strip) const {
    return strip >= 12 && engine.parameter(param::kStripMode + strip) >= 0.5 &&
           std::lround(engine.parameter(param::kStretchMode + strip)) == 0;
}

float Voice::stripPitchFactor(int32_t strip) const {
    const bool stretching = isStretching(strip);
    const Sample* stripSample = engine.stripSample(strip);
    if (stretching && stripSample) {
        static constexpr int kBeats[4] = {4, 8, 16, 32};
        const long choice = std::lround(3.0 * engine.parameter(param::kBarLength + strip));
        const int beats = (choice >= 0 && choice <= 3) ? kBeats[choice] : 4;
        const double natural = 60.0 / (static_cast<double>(stripSample->frames) / beats / stripSample->rate);
        const double tempo = engine.transport().tempo;
        // A stopped or tempo-less host (tempo 0) plays the loop at its own speed rather
        // than freezing the voice.
        if (natural > 0.0 && std::isfinite(natural) && tempo > 0.0)
            return static_cast<float>(tempo / natural);
        return 1.0f;
    }
    const float pitch = static_cast<float>(engine.parameter(param::kPitch + strip));
    return std::pow(2.0f, (24.0f * pitch - 12.0f) / 12.0f);
}

void Voice::updatePitch() {
    const int32_t s = sample->strip;
    const double factor = stripPitchFactor(s);
    const bool stretching = isStretching(s);
    double transpose = 1.0;
    if (!stretching) {
        const int range = static_cast<int>(tuneRange * 11.0f + 1.0f);
        transpose = std::pow(2.0, range * 2.0 * (tune - 0.5) / 12.0);
    }
    step = factor * rateRatio * transpose;
}

void Voice::feedResampler(int32_t n) {
    if (n <= 0)
        return;
    const bool canRun = renderBuffers[0] && sample && resamplerInUse && engineRate >= kMinResamplerRate &&
                        sample->mipMap(0).isReady() &&
                        (sample->channels < 2 || sample->mipMap(1).isReady());
    if (!canRun) {
        // A chunk the resampler cannot produce is silence, never the previous block's data.
        if (renderBuffers[0] && writeOffset + n <= renderBufferSize)
            for (auto& buffer : renderBuffers)
                std::fill(buffer.get() + writeOffset, buffer.get() + writeOffset + n, 0.0f);
        writeOffset += kChunkSize;
        return;
    }

    const int32_t s = sample->strip;
    const float factor = stripPitchFactor(s);
    const bool stretching = isStretching(s);
    double transpose = 0.0;
    if (!stretching) {
        const int range = static_cast<int>(tuneRange * 11.0f + 1.0f);
        transpose = range * 2.0 * (tune - 0.5) * 5461.0;
    }
    const double pitch = std::log2(static_cast<float>(sample->rate) / static_cast<float>(engineRate)) * 65536.0 +
                         std::log2(factor) * 65536.0 + transpose;
    const int32_t fixedPitch = static_cast<int32_t>(std::clamp(pitch, -2147483647.0, 2147483647.0));

    const StripView view = readStrip();
    const bool looping = isLooping(view);
    const int32_t loopStart = sample->loopStart.load(std::memory_order_relaxed);
    const int32_t loopEnd = sample->loopEnd.load(std::memory_order_relaxed);
    for (int k = 0; k < sample->channels; ++k) {
        rspl::ResamplerFlt& resampler = resamplers[k];
        resampler.setPitch(fixedPitch);
        const double index = resampler.getPlaybackPos();
        float* destination = renderBuffers[k].get() + writeOffset;
        if (looping) {
            if (index >= loopEnd)
                resampler.setPlaybackPos(loopStart);
            resampler.interpolateBlock(destination, n);
        } else if (index > sample->frames) {
            std::fill(destination, destination + n, 0.0f);
        } else {
            resampler.interpolateBlock(destination, n);
        }
    }
    writeOffset += kChunkSize;
}

void Voice::renderVoice(int32_t count, int32_t bus) {
    if (!sample || !active)
        return;
    if (sample->frames == 0) {
        resetVoice();
        return;
    }
    if (sample->outBus.load(std::memory_order_relaxed) != bus)
        return;

    const StripView view = readStrip();
    const bool looping = isLooping(view);
    updatePitch();

    const bool stereo = sample->channels == 2;
    const float* direct[2] = {sample->channel(0), stereo ? sample->channel(1) : sample->channel(0)};
    const float* resampled[2] = {renderBuffers[0].get(), stereo ? renderBuffers[1].get() : renderBuffers[0].get()};
    if (!direct[0] || !direct[1] || !resampled[0])
        return;

    float* out[2] = {engine.stripBuffer(view.strip, 0), engine.stripBuffer(view.strip, 1)};
    float* scope = engine.stripScopeBuffer(view.strip);
    const double gain = sample->gain;
    Sample::MuteGate& gate = sample->muteGate;

    writeOffset = 0;
    for (int32_t j = startOffset; j < count; ++j) {
        // The direct read does not need the resampler's output, so it is not computed.
        if (view.useResampler && (j - startOffset) % kChunkSize == 0)
            feedResampler(std::min(count - writeOffset - startOffset, kChunkSize));

        if (looping) {
            const int32_t loopStart = sample->loopStart.load(std::memory_order_relaxed);
            const int32_t loopEnd = sample->loopEnd.load(std::memory_order_relaxed);
            if (position >= loopEnd) {
                position = position - loopEnd + loopStart;
                if (position >= loopEnd)
                    position = loopStart;
                if (releasePending && (view.playMode == 1 || view.playMode == 2))
                    releaseVoice(note, j, true);
            }
            if (position < 0.0)
                position = loopStart;
        } else {
            if (position >= sample->end.load(std::memory_order_relaxed))
                releaseVoice(note, j, true);
            if (position >= sample->frames) {
                resetVoice();
                break;
            }
        }

        if (releaseAt >= 0 && j >= releaseAt) {
            releaseAt = -1;
            if (envelope.state != Envelope::kIdle)
                envelope.state = Envelope::kRelease;
        }
        if (!envelope.advance()) {
            resetVoice();
            break;
        }

        gate.state = view.gateTarget * gate.weight + gate.state * gate.coefficient;
        const double level = velocityGain * gain * gate.state * envelope.value;
        const int32_t index = static_cast<int32_t>(position);
        for (int32_t c = 0; c < channels && c < 2; ++c) {
            const float source = view.useResampler ? resampled[c][j - startOffset] : direct[c][index];
            const double added = source * level;
            out[c][j] = static_cast<float>(out[c][j] + added);
            scope[j] = static_cast<float>(scope[j] + added / channels);
        }
        position += step;
    }

    // A voice that ended has let go of its sample (resetVoice reported position 0).
    if (reportsPosition && active)
        sample->playPos.store(std::max(0, static_cast<int32_t>(position - releaseOffset)), std::memory_order_relaxed);
    startOffset = 0;
    releaseOffset = 0;
    if (releaseAt > 0)
        releaseAt = 0;  // a release asked for beyond this block begins with the next one
}

void Voice::releaseVoice(int32_t noteNumber, int32_t offset, bool force) {
    if (!active || noteNumber != note || !sample)
        return;
    const StripView view = readStrip();
    const bool holds = view.playMode == 2 || (view.playMode == 1 && !force);
    if (holds && !isLooping(view)) {
        releasePending = true;
        return;
    }
    // The release begins at its own frame of the block, so gated notes keep their
    // exact length whatever the block size.
    releaseOffset = offset;
    released = true;
    releaseAt = std::max(0, offset);
}

void Voice::resetVoice() {
    envelope.state = Envelope::kIdle;
    envelope.value = 0.0;
    active = false;
    released = false;
    // The resamplers let go of the sample's mip-maps: once its voice count reaches 0 a
    // retired sample may be deleted.
    for (rspl::ResamplerFlt& resampler : resamplers) {
        resampler.setPlaybackPos(0.0);
        resampler.clearBuffers();
        resampler.removeSample();
    }
    resamplerInUse = false;
    if (sample) {
        // Dropping the count is the voice's last touch of its sample: from then on a
        // retired sample may be deleted.
        const int32_t remaining = sample->voiceCount.load(std::memory_order_relaxed) - 1;
        if (remaining <= 0 || reportsPosition)
            sample->playPos.store(0, std::memory_order_relaxed);
        sample->voiceCount.store(std::max(0, remaining), std::memory_order_release);
    }
    flags = 0;
    releasePending = false;
    releaseAt = -1;
}

}  // namespace skinthunder
