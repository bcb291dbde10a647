#include "engine/Voice.h"

#include <algorithm>
#include <cmath>

#include "engine/Sample.h"
#include "engine/BlockMath.h"

namespace skinthunder {

namespace {

constexpr int32_t kMinResamplerRate = 22050;

}  // namespace

// What one render call works with: the strip's settings, the sources and destinations,
// and the sample's points as they stand for the block.
struct Voice::Block {
    // Each member set once, from the sample, the output and the voice's render buffers.
    Block(const StripVoiceSettings& settings, bool loops, const Sample& sample, const VoiceOutput& output,
          int32_t outputChannels, float* const buffers[2])
        : strip(settings),
          looping(loops),
          stereo(sample.channels == 2),
          direct{sample.channel(0), stereo ? sample.channel(1) : sample.channel(0)},
          resampled{buffers[0], stereo ? buffers[1] : buffers[0]},
          sourceStart(0),
          out{output.left, output.right},
          scope(output.scope),
          channels(outputChannels),
          scopeWeight(output.channels == 2 ? 0.5f : 1.0f),
          gain(sample.gain),
          frames(sample.frames),
          end(sample.end.load(std::memory_order_relaxed)),
          loopStart(sample.loopStart.load(std::memory_order_relaxed)),
          loopEnd(sample.loopEnd.load(std::memory_order_relaxed)),
          pitch(0),
          freshBuffers(output.freshBuffers),
          freshScope(output.freshScope) {}

    const StripVoiceSettings& strip;
    bool looping;
    bool stereo;
    const float* direct[2];     // the sample's channels (a mono sample's twice)
    // Where the resampler's output of the stretch fed last is read (a mono sample's
    // first twice): the render buffers, or the level's own frames when the resampler
    // would only copy them. Render-buffer index i of the stretch is resampled[c][i - sourceStart].
    const float* resampled[2];
    int32_t sourceStart;
    float* out[2];
    float* scope;
    int32_t channels;   // output channels the voice writes: 1 or 2
    float scopeWeight;  // 1 / channels
    double gain;        // the sample's gain
    int32_t frames;
    int32_t end;
    int32_t loopStart;
    int32_t loopEnd;
    int32_t pitch;  // the resampler's, in 16.16 octaves
    bool freshBuffers;  // see VoiceOutput
    bool freshScope;
};

namespace {

// Zeros over frames [from, to) of the buffers of a fresh output the voice did not write
// there: all of them before and after its frames, and the ones it writes in no frame (the
// right buffer on a mono bus, every buffer on a bus of no channels).
void clearUnwritten(const VoiceOutput& output, int32_t channels, int32_t from, int32_t to) {
    if (from >= to)
        return;
    if (output.freshBuffers) {
        std::fill(output.left + from, output.left + to, 0.0f);
        std::fill(output.right + from, output.right + to, 0.0f);
    }
    if (output.freshScope && channels > 0)
        std::fill(output.scope + from, output.scope + to, 0.0f);
}

void clearNeverWritten(const VoiceOutput& output, int32_t channels, int32_t count) {
    if (output.freshBuffers && channels < 1)
        std::fill(output.left, output.left + count, 0.0f);
    if (output.freshBuffers && channels < 2)
        std::fill(output.right, output.right + count, 0.0f);
    if (output.freshScope && channels < 1)
        std::fill(output.scope, output.scope + count, 0.0f);
}

}  // namespace

Voice::Voice(const rspl::InterpPack& interpolators) {
    resampler.setInterp(interpolators);
    updateTranspose();
    block::wideFormsRun();  // answered here, on the main thread, before any voice renders
}

void Voice::setTune(double value) {
    tune = value;
    updateTranspose();
}

void Voice::setTuneRange(float value) {
    tuneRange = value;
    updateTranspose();
}

void Voice::updateTranspose() {
    const int range = static_cast<int>(tuneRange * 11.0f + 1.0f);
    transposeRatio = std::pow(2.0, range * 2.0 * (tune - 0.5) / 12.0);
    transposePitch = range * 2.0 * (tune - 0.5) * 5461.0;
}

Voice::~Voice() = default;

void Voice::prepare(double sampleRate, int32_t maxBlockSize) {
    engineRate = static_cast<int32_t>(sampleRate);
    envelope.setReleaseStage(engineRate * 0.01);
    const int32_t size = std::max(maxBlockSize, 1);
    for (auto& buffer : renderBuffers) {
        buffer.reset(new float[static_cast<size_t>(size)]);
        std::fill(buffer.get(), buffer.get() + size, 0.0f);
    }
    renderBufferSize = maxBlockSize;
}

int32_t Voice::boundStrip() const {
    return sample ? sample->strip : -1;
}

void Voice::bindSample(Sample* stripSample) {
    sample = stripSample;
    sample->voiceCount.fetch_add(1, std::memory_order_relaxed);
    rateRatio = static_cast<double>(sample->rate) / engineRate;
    resamplerInUse = false;
    // A sample's mip-maps always hold its own frames as level 0; the levels above are
    // there too unless the sample was loaded without them, and then the resampler reads
    // level 0 at every pitch.
    const bool stereo = sample->channels == 2;
    if (sample->frames != 0 && sample->mipMap(0).isReady() && (!stereo || sample->mipMap(1).isReady())) {
        if (stereo)
            resampler.setSample(sample->mipMap(0), sample->mipMap(1));
        else
            resampler.setSample(sample->mipMap(0));
        resampler.setPlaybackPos(0.0);
        resampler.clearBuffers();
        resamplerInUse = true;
    }
}

void Voice::startVoice(int32_t noteNumber, int32_t velocity, int32_t offset, const StripVoiceSettings& strip) {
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

    if (strip.gateTarget == 0.0)
        sample->muteGate.state = 0.0;  // muted, or not soloed while another strip is

    position = sample->start.load(std::memory_order_relaxed);
    if (strip.useResampler && resamplerInUse)
        resampler.setPlaybackPos(position);

    sample->outBus.store(strip.outBus, std::memory_order_relaxed);
    sample->playPos.store(static_cast<int32_t>(position), std::memory_order_relaxed);
    reportsPosition = true;
}

void Voice::updatePitch(const StripVoiceSettings& strip) {
    const double factor = strip.pitchFactor;
    const double transpose = strip.stretching ? 1.0 : transposeRatio;
    step = factor * rateRatio * transpose;
}

// The same pitch as the step, as the resampler takes it: 16.16 fixed-point octaves.
int32_t Voice::resamplerPitch(const StripVoiceSettings& strip) {
    const double transpose = strip.stretching ? 0.0 : transposePitch;
    if (sample->rate != pitchRatesFor[0] || engineRate != pitchRatesFor[1]) {
        pitchRatesFor[0] = sample->rate;
        pitchRatesFor[1] = engineRate;
        ratePitch = std::log2(static_cast<float>(sample->rate) / static_cast<float>(engineRate)) * 65536.0;
    }
    if (!(strip.pitchFactor == factorPitchFor)) {
        factorPitchFor = strip.pitchFactor;
        factorPitch = std::log2(strip.pitchFactor) * 65536.0;
    }
    const double pitch = ratePitch + factorPitch + transpose;
    return static_cast<int32_t>(std::clamp(pitch, -2147483647.0, 2147483647.0));
}

// Produces the next chunks of the block, from writeOffset on (`left` frames remain). The
// resampler works in chunks of kChunkSize frames: a looping voice checks its wrap at the
// start of every chunk, and a voice past its sample's frames plays zeros from the chunk
// on. Where neither can happen inside the chunks still to come (a voice that does not
// loop and whose later chunks all start within its frames, or one already past them) they
// are produced in one call: the same frames as chunk by chunk, with less work around them.
void Voice::feedResampler(int32_t left, Block& block) {
    if (left <= 0)
        return;
    const int32_t chunks = block.looping ? 1 : (left + kChunkSize - 1) / kChunkSize;
    const bool canRun = renderBuffers[0] && sample && resamplerInUse && engineRate >= kMinResamplerRate &&
                        sample->mipMap(0).isReady() && (!block.stereo || sample->mipMap(1).isReady());
    float* first = renderBuffers[0] ? renderBuffers[0].get() + writeOffset : nullptr;
    float* second = block.stereo && renderBuffers[1] ? renderBuffers[1].get() + writeOffset : nullptr;
    // Unless the frames are read in place (below), the stretch comes from the render buffers.
    block.resampled[0] = renderBuffers[0].get();
    block.resampled[1] = block.stereo ? renderBuffers[1].get() : renderBuffers[0].get();
    block.sourceStart = 0;
    if (!canRun) {
        // What the resampler cannot produce is silence, never the previous block's data.
        const int32_t n = std::min(left, chunks * kChunkSize);
        if (renderBuffers[0] && writeOffset + n <= renderBufferSize)
            for (auto& buffer : renderBuffers)
                std::fill(buffer.get() + writeOffset, buffer.get() + writeOffset + n, 0.0f);
        writeOffset += chunks * kChunkSize;
        return;
    }

    // The frames the resampler would copy as they stand (at the sample's own rate, from a
    // whole frame) are read where they are.
    const auto produce = [&](int32_t n) {
        const float* secondInPlace = nullptr;
        if (const float* firstInPlace = resampler.takeFramesInPlace(n, secondInPlace)) {
            block.resampled[0] = firstInPlace;
            block.resampled[1] = secondInPlace ? secondInPlace : firstInPlace;
            block.sourceStart = writeOffset;
        } else {
            resampler.interpolateBlock(first, second, n);
        }
    };

    resampler.setPitch(block.pitch);
    const double index = resampler.getPlaybackPos();
    if (block.looping) {
        if (index >= block.loopEnd)
            resampler.setPlaybackPos(block.loopStart);
        produce(std::min(left, kChunkSize));
        writeOffset += kChunkSize;
    } else if (index > block.frames) {
        const int32_t n = std::min(left, chunks * kChunkSize);
        std::fill(first, first + n, 0.0f);
        if (second)
            std::fill(second, second + n, 0.0f);
        writeOffset += chunks * kChunkSize;
    } else {
        // The chunks whose start still lies within the frames.
        int32_t within = chunks;
        while (within > 1 && resampler.getPlaybackPosAfter(static_cast<long>(within - 1) * kChunkSize) > block.frames)
            --within;
        produce(std::min(left, within * kChunkSize));
        writeOffset += within * kChunkSize;
    }
}

void Voice::renderVoice(int32_t count, const StripVoiceSettings& strip, const VoiceOutput& output) {
    const int32_t channels = std::clamp(output.channels, 0, 2);
    const bool fresh = output.freshBuffers || output.freshScope;
    if (fresh)
        clearNeverWritten(output, channels, count);
    if (!sample || !active) {
        if (fresh)
            clearUnwritten(output, channels, 0, count);
        return;
    }

    float* const buffers[2] = {renderBuffers[0].get(), renderBuffers[1].get()};
    Block block(strip, isLooping(strip), *sample, output, channels, buffers);
    if (!block.direct[0] || !block.direct[1] || !block.resampled[0]) {
        if (fresh)
            clearUnwritten(output, channels, 0, count);
        return;
    }
    updatePitch(strip);
    if (strip.useResampler)
        block.pitch = resamplerPitch(strip);

    writeOffset = 0;
    const int32_t first = std::min(startOffset, count);
    if (fresh)
        clearUnwritten(output, channels, 0, first);
    int32_t j = first;
    while (j < count) {
        // The direct read does not need the resampler's output, so it is not computed.
        if (strip.useResampler && j - startOffset == writeOffset)
            feedResampler(count - startOffset - writeOffset, block);
        const int32_t limit = strip.useResampler ? std::min(count, startOffset + writeOffset) : count;
        const int32_t done = renderSteady(j, limit, block);
        if (done > 0) {
            j += done;
            continue;
        }
        if (!renderFrame(j, block))
            break;
        ++j;
    }
    if (fresh)
        clearUnwritten(output, channels, j, count);

    // A voice that ended has let go of its sample (resetVoice reported position 0).
    if (reportsPosition && active)
        sample->playPos.store(std::max(0, static_cast<int32_t>(position - releaseOffset)), std::memory_order_relaxed);
    startOffset = 0;
    releaseOffset = 0;
    if (releaseAt > 0)
        releaseAt = 0;  // a release asked for beyond this block begins with the next one
    if (active)
        prefetchNextBlock(count, block);
}

// A voice streams through its sample, and two dozen voices are more streams than the
// processor follows on its own: the frames the next block of this length will read are
// asked for now, so that they arrive while the other voices and strips render. A hint
// only: nothing is read or written, and the result does not depend on it.
void Voice::prefetchNextBlock(int32_t count, const Block& block) const {
    constexpr int32_t kFloatsPerLine = 32;  // every other 64-byte line: the processor fetches lines in pairs
    if (!(step > 0.0 && step <= 2.0) || !(position >= 0.0 && position < block.frames))
        return;
    const auto first = static_cast<int32_t>(position);
    const int32_t last = std::min(block.frames, first + static_cast<int32_t>(count * step) + 1);
    for (int32_t c = 0; c < (block.stereo ? 2 : 1); ++c)
        for (int32_t i = first; i < last; i += kFloatsPerLine)
            __builtin_prefetch(block.direct[c] + i, 0, 3);
}

// One frame, every step of it: loop and end points, a release, the envelope and the
// gate. False when the voice has ended.
bool Voice::renderFrame(int32_t j, Block& block) {
    const StripVoiceSettings& strip = block.strip;
    if (block.looping) {
        if (position >= block.loopEnd) {
            position = position - block.loopEnd + block.loopStart;
            if (position >= block.loopEnd)
                position = block.loopStart;
            if (releasePending && (strip.playMode == 1 || strip.playMode == 2))
                releaseVoice(note, j, true, strip);
        }
        if (position < 0.0)
            position = block.loopStart;
    } else {
        if (position >= block.end)
            releaseVoice(note, j, true, strip);
        if (position >= block.frames) {
            resetVoice();
            return false;
        }
    }

    if (releaseAt >= 0 && j >= releaseAt) {
        releaseAt = -1;
        if (envelope.state != Envelope::kIdle)
            envelope.state = Envelope::kRelease;
    }
    if (!envelope.advance()) {
        resetVoice();
        return false;
    }

    Sample::MuteGate& gate = sample->muteGate;
    gate.state = strip.gateTarget * gate.weight + gate.state * gate.coefficient;
    const double level = velocityGain * block.gain * gate.state * envelope.value;
    const auto index = static_cast<int32_t>(position);
    for (int32_t c = 0; c < block.channels; ++c) {
        const float source =
            strip.useResampler ? block.resampled[c][j - startOffset - block.sourceStart] : block.direct[c][index];
        const double added = source * level;
        // A fresh destination counts as zero before its first addition.
        const float out = block.freshBuffers ? 0.0f : block.out[c][j];
        const float scope = block.freshScope && c == 0 ? 0.0f : block.scope[j];
        block.out[c][j] = static_cast<float>(out + added);
        block.scope[j] = static_cast<float>(scope + added / block.channels);
    }
    position += step;
    return true;
}

// Frames from j (before `limit`) in which nothing but the position moves: the envelope
// holds, the gate has settled, no release is due and the position stays short of the
// next loop wrap or end. They are added at one gain, in single precision. Returns how
// many frames it rendered (0 when frame j needs renderFrame).
int32_t Voice::renderSteady(int32_t j, int32_t limit, Block& block) {
    const StripVoiceSettings& strip = block.strip;
    if (envelope.state != Envelope::kSustain || limit <= j)
        return 0;
    if (releaseAt >= 0) {
        if (releaseAt <= j)
            return 0;
        limit = std::min(limit, releaseAt);
    }
    const Sample::MuteGate& gate = sample->muteGate;
    if (strip.gateTarget * gate.weight + gate.state * gate.coefficient != gate.state)
        return 0;  // the gate still moves

    // The first position at which a frame does more than play: a loop wrap, the end point
    // (in play mode 2 it only marks a pending release) or the last frame.
    const bool endOnlyMarks = !block.looping && strip.playMode == 2;
    const double boundary = block.looping ? block.loopEnd : endOnlyMarks ? block.frames : block.end;
    if (!(position < boundary) || position < 0.0)
        return 0;

    const auto gain = static_cast<float>(velocityGain * block.gain * gate.state * envelope.value);
    const int32_t most = limit - j;
    const int32_t offset = j - startOffset - block.sourceStart;  // into the resampler's output
    double last = position;                                       // the position of the last frame rendered
    int32_t n = 0;
    // A stretch of `frames` frames from frame `at` added at one gain: each channel into its
    // strip buffer and both into the scope, left then right, as frame by frame.
    const auto addAt = [&](int32_t at, const float* left, const float* right, int32_t frames) {
        const block::VoiceMix mix{block.out[0] + at, block.out[1] + at,  block.scope + at, gain,
                           block.scopeWeight, block.freshBuffers, block.freshScope};
        if (block.channels == 2)
            block::mixVoiceStereo(mix, left, right, frames);
        else if (block.channels == 1)
            block::mixVoiceMono(mix, left, frames);
    };
    const auto add = [&](const float* left, const float* right) { addAt(j, left, right, n); };
    // The position lies in 0 .. boundary here, so the whole-frame test needs no library call.
    if (step == 1.0 && position == static_cast<double>(static_cast<int64_t>(position))) {
        // Whole frames one by one: the run and the positions are known at once.
        n = static_cast<int32_t>(std::min<double>(most, boundary - position));
        const auto first = static_cast<int32_t>(position);
        if (strip.useResampler)
            add(block.resampled[0] + offset, block.resampled[1] + offset);
        else
            add(block.direct[0] + first, block.direct[1] + first);
        last = position + (n - 1);
        position += n;
    } else if (!strip.useResampler) {
        // The frames at the positions one step apart, gathered a piece at a time.
        constexpr int32_t kPiece = 64;
        float gathered[2][kPiece];
        while (n < most && position < boundary) {
            int32_t m = 0;
            for (; m < kPiece && n + m < most && position < boundary; ++m) {
                const auto index = static_cast<int32_t>(position);
                gathered[0][m] = block.direct[0][index];
                gathered[1][m] = block.direct[1][index];
                last = position;
                position += step;
            }
            addAt(j + n, gathered[0], gathered[1], m);
            n += m;
        }
    } else {
        for (; n < most && position < boundary; ++n) {
            last = position;
            position += step;
        }
        add(block.resampled[0] + offset, block.resampled[1] + offset);
    }
    if (endOnlyMarks && n > 0 && last >= block.end)
        releasePending = true;
    return n;
}

void Voice::releaseVoice(int32_t noteNumber, int32_t offset, bool force, const StripVoiceSettings& strip) {
    if (!active || noteNumber != note || !sample)
        return;
    const bool holds = strip.playMode == 2 || (strip.playMode == 1 && !force);
    if (holds && !isLooping(strip)) {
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
    // The resampler lets go of the sample's mip-maps: once its voice count reaches 0 a
    // retired sample may be deleted.
    resampler.setPlaybackPos(0.0);
    resampler.clearBuffers();
    resampler.removeSample();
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
