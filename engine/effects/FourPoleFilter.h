#pragma once

#include <cstdint>

namespace skinthunder {

// Four cascaded one-pole stages with resonance feedback from the last stage to the
// input. Each stage is y' = (in + previous in) x p - k x y, so the cascade is a
// four-pole low-pass whose high-pass companion is simply "input minus low-pass".
// The FILTER effect uses it for its high-pass response and the delay uses one per
// channel as the tone low-pass of its feedback path.
//
// A tiny noise (integers 0..32767 times 1e-14) is added to the input of every call.
// It is inaudible, but it keeps the stages away from denormal numbers when the input
// falls silent, so a silent filter costs no more than a busy one. The noise comes from
// a small linear congruential generator of the filter's own: the C library's rand()
// may lock and is not for the audio thread.
//
// All arithmetic is single precision. A default-constructed filter is all zero.
class FourPoleFilter {
public:
    static constexpr int kLowPass = 1;
    static constexpr int kHighPass = 2;
    // One sample. cutoff and resonance are normalised 0..1 (cutoff values outside are
    // held at 0 or 1); the coefficients are recomputed on every call, so both may change
    // per sample.
    //
    // At cutoff 1 (p = k = 1) every stage is y' = in + previous in - y: its zero at
    // Nyquist cancels its pole there, so the cascade is exactly the identity, but only
    // while each stage's output equals its previous input. Any difference (left over
    // when the cutoff reaches 1 while a signal plays, or accumulated from rounding)
    // would ring at Nyquist for ever, undamped; the delay's feedback filter sits at
    // cutoff 1 whenever its tone is above 0.513, and a tone move under a loud signal
    // left a permanent Nyquist tone of a fifth of full scale there. So at cutoff 1 the
    // stages are set to the identity result directly: the same output the formula gives
    // in exact arithmetic, without the undamped mode.
    // mode 1 returns the low-pass, mode 2 the high-pass (input minus low-pass), any
    // other mode returns 0 but still advances the state (the delay and the FILTER
    // rely on every call advancing it).
    float process(float x, float cutoff, float resonance, int mode) {
        if (cutoff < 0.0f)
            cutoff = 0.0f;
        const bool open = cutoff >= 1.0f;
        if (open)
            cutoff = 1.0f;
        const float q = 1.0f - cutoff;
        p = cutoff + 0.8f * cutoff * q;
        k = 2.0f * p - 1.0f;
        r = (1.0f + 0.5f * q * (5.6f * q * q + 1.0f - q)) * 0.89f * resonance;

        const float in = x + static_cast<float>(nextNoise()) * 1e-14f - r * y4;
        float n4;
        if (open) {
            y1 = y2 = y3 = n4 = in;
        } else {
            const float n1 = (in + previousInput) * p - k * y1;
            const float n2 = (n1 + y1) * p - k * y2;
            const float n3 = (n2 + y2) * p - k * y3;
            n4 = (n3 + y3) * p - k * y4;
            y1 = n1;
            y2 = n2;
            y3 = n3;
        }
        previousInput = in;
        y4 = n4;

        if (mode == kLowPass)
            return n4;
        if (mode == kHighPass)
            return in - n4;
        return 0.0f;
    }

    // Sets every field, the noise generator included, back to zero: the state of a new
    // filter. Used when the FILTER switches to its high-pass type, and to recover a
    // filter whose state went non-finite.
    void reset();

    // Everything a call reads and writes besides the coefficients, for callers that run
    // the same arithmetic over a block themselves (two filters side by side).
    struct State {
        float previousInput, y1, y2, y3, y4;
        std::uint32_t noiseSeed;
    };
    State snapshot() const { return {previousInput, y1, y2, y3, y4, noiseSeed}; }
    void restore(const State& s, float feedbackAmount, float poleValue, float stageValue) {
        previousInput = s.previousInput;
        y1 = s.y1;
        y2 = s.y2;
        y3 = s.y3;
        y4 = s.y4;
        noiseSeed = s.noiseSeed;
        r = feedbackAmount;
        p = poleValue;
        k = stageValue;
    }
    // The next draw of the noise generator, from and into `seed`.
    static int nextNoise(std::uint32_t& seed) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7fffu);
    }

    // The coefficients of the last call (for inspection and tests).
    float feedback() const { return r; }
    float pole() const { return p; }
    float stageFeedback() const { return k; }
    // Stage outputs 1..4 and the stored previous input (index 0).
    float state(int index) const;

private:
    // Integers 0..32767 from a 32-bit linear congruential generator.
    int nextNoise() { return nextNoise(noiseSeed); }

    float r = 0.0f;
    float p = 0.0f;
    float k = 0.0f;
    float previousInput = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
    float y3 = 0.0f;
    float y4 = 0.0f;
    std::uint32_t noiseSeed = 0;
};

}  // namespace skinthunder
