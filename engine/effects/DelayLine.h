#pragma once

#include "engine/effects/EffectStorage.h"
#include "engine/effects/FadeTable.h"

namespace skinthunder {

// One channel of the delay: a ring of 131072 samples (about 3 s at 44100 Hz), written
// once and read once per sample. The read trails the write by the current length. The
// ring stores single-precision floats (512 KB): the values written come from the
// single-precision feedback filter, and their rounding to float stays about 140 dB below
// the signal, even summed over a long run of repeats.
//
// A length change does not move the read at once: the next read freezes the value it
// would have read, jumps to the new position and blends from the frozen value to the
// new signal over the 441-point FadeTable (10 ms at 44100 Hz), so time changes do not
// click. While that crossfade runs further changes wait; the latest target is picked up
// by the first read after it ends.
//
// The ring is reserved by the constructor and never again (EffectStorage: it takes memory
// only as far as it is written); read and write only index it with a mask.
class DelayLine {
public:
    static constexpr int kSize = 131072;
    static constexpr int kMask = kSize - 1;
    static constexpr int kInitialLength = 22050;

    // Reserves the ring of zeros; current and target length 22050, the read position
    // 22050 samples behind the write index.
    DelayLine();

    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // The owner is about to write the ring (before each block).
    void markWritten() { storage.markWritten(); }
    // Whether the ring has been written at all.
    bool written() const { return storage.written(); }
    // Main thread: see EffectStorage::populateIfUsed.
    void populateIfUsed() { storage.populateIfUsed(); }

    // The length (samples, 1..131071) that the next read without a running crossfade
    // moves to.
    void setTargetLength(int samples) { target = samples; }

    // The next delayed sample. Starts the read crossfade when the target length differs
    // from the current one and no crossfade runs (see above).
    double read() {
        while (readPosition > static_cast<double>(kMask))
            readPosition -= static_cast<double>(kSize);
        if (target != current && !fade.running()) {
            const float frozen = buffer[static_cast<int>(readPosition)];
            fade.start(frozen, frozen);
            current = target;
            readPosition = static_cast<double>((writeIndex + kSize - current) & kMask);
        }
        double y = buffer[static_cast<int>(readPosition)];
        if (fade.running()) {
            y = fade.blend(0, y);
            fade.advance();
        }
        readPosition += 1.0;
        return y;
    }

    // Stores x at the write index and advances it (the index wraps with the mask).
    void write(double x) {
        buffer[writeIndex] = static_cast<float>(x);
        writeIndex = (writeIndex + 1) & kMask;
    }

    // True when the next count reads are plain: no crossfade runs or would start, and
    // the read trails the write by at least count samples, so none of them reads a
    // sample the same count writes store.
    bool steadyFor(int count) const { return target == current && !fade.running() && current >= count; }

    // count reads and count writes, for a steady line (see steadyFor): readBlock gives
    // what count read() calls would, writeBlock stores what count write() calls would.
    void readBlock(double* out, int count) {
        while (readPosition > static_cast<double>(kMask))
            readPosition -= static_cast<double>(kSize);
        const int start = static_cast<int>(readPosition);
        for (int n = 0; n < count; ++n)
            out[n] = buffer[(start + n) & kMask];
        readPosition += static_cast<double>(count);
    }
    void writeBlock(const double* in, int count) {
        for (int n = 0; n < count; ++n)
            buffer[(writeIndex + n) & kMask] = static_cast<float>(in[n]);
        writeIndex = (writeIndex + count) & kMask;
    }

    int currentLength() const { return current; }
    int targetLength() const { return target; }
    bool crossfading() const { return fade.running(); }
    double position() const { return readPosition; }
    int writePosition() const { return writeIndex; }
    // The stored sample at a ring index (masked); for inspection.
    double at(int index) const { return buffer[index & kMask]; }

private:
    EffectStorage storage;
    float* buffer;
    int writeIndex = 0;
    double readPosition = static_cast<double>(kSize - kInitialLength);
    int current = kInitialLength;
    int target = kInitialLength;
    FadeTable fade;
};

}  // namespace skinthunder
