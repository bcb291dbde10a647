#pragma once

#include <cstdint>
#include <memory>

#include "engine/Envelope.h"
#include "platform/rspl/ResamplerFlt.h"

namespace rspl {
class InterpPack;
}

namespace skinthunder {

class SkinthunderSynth;
class Sample;

// Plays one strip's Sample after a note-on: reads it directly at its integer position
// or through the band-limited resampler, follows the strip's loop and end points and
// play mode, shapes it with the fixed envelope and the strip's mute/solo gate, and adds
// it into the strip's stereo buffer and scope buffer. Audio thread only (prepare aside).
class Voice {
public:
    static constexpr int32_t kChunkSize = 32;

    Voice(SkinthunderSynth& engine, const rspl::InterpPack& interpolators);
    ~Voice();

    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Rate and block size from the engine's prepare; allocates the render buffers
    // (main thread, never while rendering).
    void prepare(double sampleRate, int32_t maxBlockSize);

    // Binds the voice to a strip sample at note-on, before startVoice.
    void bindSample(Sample* strip);
    void startVoice(int32_t note, int32_t velocity, int32_t offset);
    void renderVoice(int32_t count, int32_t bus);
    void releaseVoice(int32_t note, int32_t offset, bool force);
    void resetVoice();
    void updatePitch();
    void feedResampler(int32_t n);
    float stripPitchFactor(int32_t strip) const;

    bool isActive() const { return active; }
    const Sample* boundSample() const { return sample; }
    int32_t currentNote() const { return note; }
    double playPosition() const { return position; }
    int32_t envelopeState() const { return envelope.state; }
    double currentStep() const { return step; }

    void setFlags(uint8_t value) { flags = value; }
    uint8_t noteFlags() const { return flags; }
    void setTune(double value) { tune = value; }
    void setTuneRange(float value) { tuneRange = value; }
    void setChannels(int32_t count) { channels = count; }
    void clearReportsPosition() { reportsPosition = false; }

private:
    struct StripView;  // the strip parameters one render call reads
    StripView readStrip() const;
    bool isLooping(const StripView& view) const;
    bool isStretching(int32_t strip) const;

    SkinthunderSynth& engine;
    uint8_t flags = 0;
    Sample* sample = nullptr;
    double position = 0.0;
    double step = 1.0;
    double velocityGain = 1.0;
    double rateRatio = 1.0;
    double tune = 0.5;
    float tuneRange = 1.0f;
    int32_t channels = 0;
    bool active = false;
    bool released = false;
    int32_t startOffset = 0;
    int32_t releaseOffset = 0;
    int32_t releaseAt = -1;  // frame of this block at which a requested release begins
    int32_t note = 0;
    Envelope envelope;
    int32_t engineRate = 44100;
    rspl::ResamplerFlt resamplers[2];
    bool resamplerInUse = false;
    std::unique_ptr<float[]> renderBuffers[2];
    int32_t renderBufferSize = 0;
    int32_t writeOffset = 0;
    bool reportsPosition = false;
    bool releasePending = false;

    friend class SkinthunderSynth;
};

}  // namespace skinthunder
