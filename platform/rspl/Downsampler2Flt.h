#pragma once

#include <vector>

namespace rspl {

// Halves the sample rate of a stream with an odd-length linear-phase FIR low-pass
// (normally the half-band filter of HalfBandFilter.h).
//
// Output m is sum_j coefs[j] * x[2m - j], where x is the input stream counted from the
// last clearBuffers() and x[n] = 0 for n < 0. Output m is therefore centred on input
// 2m - (nbrCoefs - 1) / 2: the delay is (nbrCoefs - 1) / 2 input samples. The state
// carries across calls, so a stream cut into blocks of any size gives the same output.
class Downsampler2Flt {
public:
    // Takes a copy of the coefficients; nbrCoefs must be odd and positive. Allocates,
    // so call it before streaming. Also clears the state.
    void setCoefs(const double* coefs, int nbrCoefs);
    void clearBuffers();
    // Writes nbrSpl outputs to dest from the next 2 * nbrSpl inputs of src.
    // No allocation; does nothing before setCoefs.
    void downsampleBlock(float* dest, const float* src, long nbrSpl);

    int getNbrCoefs() const { return nbrCoefs; }

private:
    static constexpr long kChunk = 64;  // outputs computed per pass over the work buffer

    // Outputs from..to of a chunk one at a time (the plain form).
    void outputsOneByOne(float* dest, long from, long to) const;

    int nbrCoefs = 0;
    std::vector<float> coefs;     // non-zero coefficients only (half-band zeros skipped)
    std::vector<int> tapOffsets;  // matching j of each stored coefficient
    std::vector<float> work;      // (nbrCoefs - 1) history values, then 2 * kChunk inputs
    // The work buffer's even and odd values apart: outputs m, m + 1, ... read one tap at
    // inputs two apart, which are neighbours in one of them. Per tap, which one and where
    // output 0's input lies in it.
    std::vector<float> evens;
    std::vector<float> odds;
    std::vector<int> tapParity;
    std::vector<int> tapBase;
};

}  // namespace rspl
