#pragma once

namespace skinthunder {

// A second-order IIR section in direct form I with double-precision coefficients and
// state, used by the four-band fuzz to split its eight-times oversampled signal into
// bands. Coefficients are normalised (a0 = 1): y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
// A new section passes its input through unchanged (b0 = 1, everything else 0).
class Biquad {
public:
    // Damping factor of the low- and high-pass designs: their alpha is
    // 0.5 sin(w) x 10^(-1 / (20 sqrt 2)), a resonance of about 0.7 dB at the corner.
    static constexpr double kShelfExponent = -0.03535533905932738;

    // Sets the five normalised coefficients directly; the state is left alone.
    void setCoefficients(double b0, double b1, double b2, double a1, double a2);

    // Pass-through (b0 = 1) and silence (all coefficients 0), the two degenerate designs
    // used when a corner falls outside the open range (0, Nyquist).
    void setPassThrough();
    void setSilence();

    // Low-pass with corner u given as a fraction of the Nyquist frequency. u >= 1 passes
    // everything, u <= 0 silences; in between it is the usual bilinear second-order
    // low-pass with the fixed damping above.
    void designLowPass(double u);

    // Constant-peak band-pass (0 dB at the centre) with centre u (fraction of Nyquist)
    // and quality q; a centre outside the open range (0, 1) silences the band.
    void designBandPass(double u, double q);

    // High-pass with corner u (fraction of Nyquist). u >= 1 silences, u <= 0 passes
    // everything; otherwise the mirror of the low-pass design with the same damping.
    void designHighPass(double u);

    // Clears the four state values; coefficients stay.
    void clear();

    // Filters count samples from input into output (separate arrays, double arithmetic),
    // then applies finishBlock.
    void process(const float* input, float* output, int count);

    // One sample through the section; callers running several sections side by side use
    // it and end each block with finishBlock.
    double tick(double x) {
        const double y = cb0 * x + cb1 * x1 + cb2 * x2 - ca1 * y1 - ca2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // End of a block of count outputs: when the input has ended in two exact zeros and
    // the last two outputs have decayed below the smallest normal float (2^-126) without
    // both being zero, the trailing outputs below 2^-126 are zeroed (from the end back)
    // and the output state cleared. A silent tail then ends in exact zeros instead of
    // creeping through the slow sub-normal range for ever.
    void finishBlock(float* output, int count);

    // The stored inputs x[n-1], x[n-2] (index 1, 2) and outputs y[n-1], y[n-2]; setState
    // replaces all four, for callers that run the recursion themselves.
    double inputState(int delay) const { return delay == 1 ? x1 : x2; }
    double outputState(int delay) const { return delay == 1 ? y1 : y2; }
    void setState(double input1, double input2, double output1, double output2) {
        x1 = input1;
        x2 = input2;
        y1 = output1;
        y2 = output2;
    }

    // The end of a block run by the caller: when the input has ended in two exact zeros
    // and both outputs have decayed below the smallest normal float (not both zero), the
    // output state is cleared.
    void endSilentTail();

    double b0() const { return cb0; }
    double b1() const { return cb1; }
    double b2() const { return cb2; }
    double a1() const { return ca1; }
    double a2() const { return ca2; }

    // True when an output state value is non-zero but below the smallest normal float.
    bool hasSubnormalState() const;

private:
    double cb0 = 1.0, cb1 = 0.0, cb2 = 0.0, ca1 = 0.0, ca2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

}  // namespace skinthunder
