#pragma once

namespace skinthunder {

// One block of a strip's stereo signal and what the slot knows about it. An effect
// processes the two buffers in place.
struct EffectBlock {
    float* left = nullptr;
    float* right = nullptr;
    int count = 0;
    // Channels of the bus the strip is rendered to. Below 2, the effects that would
    // otherwise treat the channels apart (FILTER, DELAY) process the left channel only
    // and write its result to both buffers.
    int channels = 2;
    // The strip's sample plays in no voice, or the strip is muted.
    bool stripIdle = false;
    // The host tempo in BPM (120 when the host gives none).
    double tempo = 120.0;
};

// The shape the eleven slot effects share. A strip owns three instances of each (one for
// every slot that may hold it), built with the engine; its three slots dispatch to them
// through this interface, and the engine hands every effect parameter to every instance of
// its effect through setParameter, once per change.
//
// Threads: prepare runs on the main thread while no audio runs and may allocate;
// populateUsedStorage runs on the main thread at any time; the other calls run on the
// audio thread (or before audio starts) and never allocate, lock or wait.
class Effect {
public:
    virtual ~Effect() = default;

    // Rate-dependent set-up for the engine's sample rate and largest block. Parameter
    // values are kept.
    virtual void prepare(double sampleRate, int maxBlockSize) = 0;

    // A slot switched to this effect, or the bypass of a slot holding it changed. The
    // effects whose old tail must not come back (REVERB, SYNTHVERB, ST CHORUS) start from
    // silence; the others keep their state on purpose (a DELAY resumes its echoes).
    virtual void reset() = 0;

    // Parameter `index` of this effect (its parameters in id order, counted from 0) took
    // the normalised value. Returns true when the change must be de-clicked by the strip's
    // crossfade.
    virtual bool setParameter(int index, double value) = 0;

    // Processes one block in place.
    virtual void process(const EffectBlock& block) = 0;

    // Main thread, also while audio runs: the delay storage the effect has begun to use
    // becomes resident in full (see EffectStorage::populateIfUsed). Nothing the effect
    // computes changes. Effects without delay storage have nothing to do.
    virtual void populateUsedStorage() {}
};

}  // namespace skinthunder
