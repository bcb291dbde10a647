#pragma once

#include <cstdint>

namespace rspl {

class InterpPack;
class MipMapFlt;

// Plays one MipMapFlt at a pitch given in 16.16 fixed-point octaves.
//
// For a pitch of o octaves above the original the resampler reads level floor(o) of the
// mip-map (clamped to the last level) with a step s = 2^(o - floor(o)) in [1, 2) and an
// interpolation kernel whose cut-off is lowered to 1 / s (InterpPack::findKernel), so
// content above the output Nyquist is removed (what the filters' transition bands let
// through folds back only above 0.38 of the output rate, 16.8 kHz at 44.1 kHz); at or
// below the original pitch it reads level 0 with the full-band kernel, which removes
// the images. When a pitch change
// selects another level or kernel between blocks, the output crossfades linearly from
// the old reading to the new one over kFadeLen frames, so the switch does not click.
//
// The position is kept in 32.32 fixed point in frames of level 0, which keeps long runs
// exact up to the step's 2^-32 rounding and lets every level be read at the same
// position by shifting. Positions before the first frame or after the last read the
// zero padding of the mip-map (or, outside the padding, give zeros without reading), so
// any position is safe and plays silence outside the sample.
//
// The two channels of a stereo sample can be bound together (their mip-maps have the
// same lengths): both are then read in one pass, with the kernel rows fetched once, and
// each channel gets exactly what a resampler of its own would give.
//
// At a step of exactly one frame of the level read, with kernel 0 and a whole-frame
// position, the kernel is a unit impulse and the output is the level's frames as they
// stand: that case copies them instead of convolving.
//
// Real-time safe: no call allocates, locks or blocks. The InterpPack and the MipMapFlt
// are referenced, not copied. Only interpolateBlock reads the mip-map, so a bound
// mip-map must stay alive and unchanged while blocks are produced from it; binding
// another one (setSample) or removeSample never touches the previous one.
class ResamplerFlt {
public:
    void setInterp(const InterpPack& interp);
    // Binds a mip-map, which must be initialised (its level count is taken now); the
    // position returns to 0 and the crossfade state is cleared. A mip-map whose frames
    // have not all arrived plays silence until they have.
    void setSample(const MipMapFlt& spl);
    // Binds the two channels of a sample, read together; both must have the same level
    // count and lengths.
    void setSample(const MipMapFlt& first, const MipMapFlt& second);
    void removeSample();
    // 16.16 fixed-point octaves: 0 = original speed, 65536 = twice as fast, -65536 = half
    // speed. Effective range -16 .. +16 octaves (values beyond are clamped).
    void setPitch(int32_t pitch);
    int32_t getPitch() const { return pitch; }
    // Position in frames of the original sample (level 0); clamped to +/- 2^30 frames.
    void setPlaybackPos(double framePos);
    double getPlaybackPos() const;
    // The position nbrSpl output frames from now at the current pitch, as getPlaybackPos
    // would give it then.
    double getPlaybackPosAfter(long nbrSpl) const;
    // Writes nbrSpl output frames and advances the position by nbrSpl steps. Writes
    // zeros (and still advances) while no sample, no interpolator or an unfinished
    // mip-map is bound. With two channels bound this gives the first one.
    void interpolateBlock(float* dest, long nbrSpl);
    // Both bound channels in one pass; dest2 is left alone when only one is bound.
    void interpolateBlock(float* dest, float* dest2, long nbrSpl);
    // When the next nbrSpl frames are the frames of the level read, as they stand (the
    // copy case below, with no crossfade running and every one of them within the level's
    // readable storage), returns the first of them (and that of the second bound channel
    // in `second`, else null) and advances as interpolateBlock would; a caller reads them
    // in place instead of having them copied. Otherwise returns null and changes nothing.
    const float* takeFramesInPlace(long nbrSpl, const float*& second);
    // Ends any crossfade; keeps the pitch, the sample and the position.
    void clearBuffers();

    static constexpr long kFadeLen = 64;

private:
    struct Reading {
        int level = 0;
        int kernel = 0;
        bool operator==(const Reading& o) const { return level == o.level && kernel == o.kernel; }
        bool operator!=(const Reading& o) const { return !(*this == o); }
    };

    Reading computeReading() const;
    void updateReading();
    void render(float* dest, float* dest2, long nbrSpl);
    // One reading into dest (and dest2 for the second channel, when not null).
    void renderReading(const Reading& reading, float* dest, float* dest2, long nbrSpl) const;
    void advance(long nbrSpl);
    int64_t advanced(int64_t from, long nbrSpl) const;

    const InterpPack* interp = nullptr;
    const MipMapFlt* mipMap = nullptr;   // read only by interpolateBlock
    const MipMapFlt* mipMap2 = nullptr;  // the second channel, when bound together
    int nbrTables = 0;                   // of the bound mip-map, taken by setSample
    int32_t pitch = 0;
    int64_t pos = 0;                  // 32.32 fixed point, level-0 frames
    int64_t step = int64_t(1) << 32;  // 32.32 fixed point, level-0 frames per output frame
    Reading current;
    Reading fadeFrom;
    long fadePos = 0;  // frames of the crossfade already produced
    bool fading = false;
    bool rendered = false;  // output produced since binding or clearing
    float fadeBuffer[kFadeLen] = {};
    float fadeBuffer2[kFadeLen] = {};
};

}  // namespace rspl
