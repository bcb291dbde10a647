#pragma once

#include <cstdint>
#include <memory>

#include "engine/Envelope.h"
#include "engine/VoiceContext.h"
#include "platform/rspl/ResamplerFlt.h"

namespace rspl {
class InterpPack;
}

namespace skinthunder {

class Sample;

// Plays one strip's Sample after a note-on: reads it directly at its integer position
// or through the band-limited resampler, follows the strip's loop and end points and
// play mode, shapes it with the fixed envelope and the strip's mute/solo gate, and adds
// it into the strip's stereo buffer and scope buffer.
//
// A voice knows its sample and what each call hands it: the strip's settings
// (StripVoiceSettings) and where its output goes (VoiceOutput). Audio thread only
// (prepare aside).
//
// Rendering runs frame by frame wherever something changes (a start, a release, a loop
// wrap, the end, a gate still moving); in between, where the envelope holds and the gate
// has settled, whole stretches are added at one gain in single precision.
class Voice {
public:
    static constexpr int32_t kChunkSize = 32;  // frames produced per resampler call

    explicit Voice(const rspl::InterpPack& interpolators);
    ~Voice();

    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Rate and block size from the engine's prepare; allocates the render buffers
    // (main thread, never while rendering).
    void prepare(double sampleRate, int32_t maxBlockSize);

    // Binds the voice to a strip sample at note-on, before startVoice.
    void bindSample(Sample* stripSample);
    void startVoice(int32_t note, int32_t velocity, int32_t offset, const StripVoiceSettings& strip);
    // Renders the block into `output`; the caller has checked that the voice is active,
    // that its sample has frames and that the sample's bus is the one being rendered.
    void renderVoice(int32_t count, const StripVoiceSettings& strip, const VoiceOutput& output);
    void releaseVoice(int32_t note, int32_t offset, bool force, const StripVoiceSettings& strip);
    void resetVoice();

    bool isActive() const { return active; }
    const Sample* boundSample() const { return sample; }
    int32_t boundStrip() const;
    int32_t currentNote() const { return note; }
    double playPosition() const { return position; }
    int32_t envelopeState() const { return envelope.state; }
    double currentStep() const { return step; }
    bool reportsPlayPosition() const { return reportsPosition; }

    void setFlags(uint8_t value) { flags = value; }
    uint8_t noteFlags() const { return flags; }
    void setTune(double value);
    void setTuneRange(float value);
    void clearReportsPosition() { reportsPosition = false; }

private:
    struct Block;  // what one render call works with

    void updatePitch(const StripVoiceSettings& strip);
    int32_t resamplerPitch(const StripVoiceSettings& strip);
    // The transposition of Tune and TuneRange, as a ratio and in the resampler's units.
    void updateTranspose();
    void feedResampler(int32_t left, Block& block);
    bool renderFrame(int32_t j, Block& block);
    void prefetchNextBlock(int32_t count, const Block& block) const;
    int32_t renderSteady(int32_t j, int32_t limit, Block& block);
    bool isLooping(const StripVoiceSettings& strip) const { return strip.stripLoops && flags == 0; }

    uint8_t flags = 0;
    Sample* sample = nullptr;
    double position = 0.0;
    double step = 1.0;
    double velocityGain = 1.0;
    double rateRatio = 1.0;
    double tune = 0.5;
    float tuneRange = 1.0f;
    // Worked out when Tune or TuneRange change, not per block: 2^(semitones / 12), and
    // the same in 16.16 fixed-point octaves (5461 per semitone).
    double transposeRatio = 1.0;
    double transposePitch = 0.0;
    // The resampler pitch's two logarithms, kept for the rates and the pitch factor they
    // were worked out for.
    int32_t pitchRatesFor[2] = {0, 0};  // sample rate, engine rate
    double ratePitch = 0.0;
    float factorPitchFor = 1.0f;
    double factorPitch = 0.0;
    bool active = false;
    bool released = false;
    int32_t startOffset = 0;
    int32_t releaseOffset = 0;
    int32_t releaseAt = -1;  // frame of this block at which a requested release begins
    int32_t note = 0;
    Envelope envelope;
    int32_t engineRate = 44100;
    // One resampler reads both channels of a stereo sample in one pass.
    rspl::ResamplerFlt resampler;
    bool resamplerInUse = false;
    std::unique_ptr<float[]> renderBuffers[2];
    int32_t renderBufferSize = 0;
    int32_t writeOffset = 0;
    bool reportsPosition = false;
    bool releasePending = false;
};

}  // namespace skinthunder
