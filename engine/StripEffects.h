#pragma once

#include <cstdint>
#include <memory>

namespace skinthunder {

class ParameterValues;

// One strip's instance of every effect, shared by the strip's three slots (two slots of
// the same type share that effect's state). Built once with the engine, so switching a
// slot's effect never allocates. The engine's slot dispatcher calls `process` per slot
// and block, `applyParameter` for the effect parameters, and `resetForSlotChange` when
// a slot changes to an effect that keeps a tail.
class StripEffects {
public:
    // What a slot reads besides its strip buffers.
    struct BlockContext {
        const ParameterValues& params;
        int32_t strip;
        int32_t outputChannels;
        double sampleRate;
        double tempo;
        bool stripIdle;  // the strip's sample plays in no voice, or the strip is muted
    };

    StripEffects();
    ~StripEffects();

    StripEffects(const StripEffects&) = delete;
    StripEffects& operator=(const StripEffects&) = delete;

    // Rate-dependent set-up for one strip; rateChanged also rebuilds the reverb network.
    void prepare(double sampleRate, bool rateChanged);

    // A slot switched to (or its bypass toggled on) an effect type: the chorus, the synth
    // reverb and the reverb start from silence, as a freshly inserted effect would.
    void resetForSlotChange(int32_t type, double sampleRate);

    // The effect parameters' side effects; `previous` is the value stored before. Returns
    // true when the change needs the strip's de-click crossfade (a new filter type).
    bool applyParameter(int32_t id, double value, double previous);

    // Hands every effect the values its parameters hold now, so an effect never keeps a
    // setting of its own that the parameters do not show (the filter type aside, which
    // only acts on changes).
    void syncParameters(const ParameterValues& params, int32_t strip);

    // Runs effect `type` on the strip's stereo buffers in place.
    void process(int32_t type, float* left, float* right, int32_t count, const BlockContext& context);

private:
    struct Instances;
    std::unique_ptr<Instances> fx;
};

}  // namespace skinthunder
